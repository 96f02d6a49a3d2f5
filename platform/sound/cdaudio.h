// The CD-audio stand-in: multimedia command strings on a "cdaudio" device whose disc is a
// folder of "trackNN.wav" files, played through the sound device's output.
#pragma once
#include <cstdint>
#include "platform/display/window.h"

// Results of plat_cd_command: 0 success, otherwise why it failed.
enum : uint32_t {
  CD_OK = 0,
  CD_ERROR_UNKNOWN_COMMAND = 1,   // not a command the device understands
  CD_ERROR_BAD_DEVICE = 2,        // a device or alias that is not open
  CD_ERROR_ALIAS_IN_USE = 3,      // open with an alias already open
  CD_ERROR_BAD_ARGUMENT = 4,      // a missing or malformed word
  CD_ERROR_NOT_READY = 5,         // no disc: the folder holds no tracks
  CD_ERROR_OUT_OF_RANGE = 6,      // a position past the disc or its track
  CD_ERROR_NOT_AUDIO = 7,         // a track without its file (like a data track)
  CD_ERROR_BAD_TRACK = 8,         // a track file that is not PCM wave data it can play
};

// Sends one command and copies the reply (at most reply_size - 1 characters, terminated)
// into reply, which may be null. Understood, with an optional trailing "wait" or
// "notify" (the notify window is not used):
//   open cdaudio [shareable] [alias NAME]   set NAME time format tmsf
//   play NAME [from P] [to P]   stop NAME   pause NAME   resume NAME   close NAME
//   status NAME mode ("playing", "stopped", "paused" or "not ready")
//   status NAME position ("TT:MM:SS:FF", frames of 1/75 s)   status NAME number of tracks
// Positions are tmsf words: track + minutes x 256 + seconds x 65536 + frames x 16777216.
// The disc has tracks 1 to N, N the highest NN with a file; "to" past track N is out of
// range. A play ends at its "to" position or at the end of its first track, whichever
// comes first (it never runs on into the next file). Safe from any thread.
uint32_t plat_cd_command(const char* command, char* reply, uint32_t reply_size, plat_hwnd notify);

// Adds the playing music, scaled by the CD line volume, into out (interleaved 16-bit,
// channels 1 or 2, at rate frames per second) and advances it; a play that reaches its
// end stops. The sound device calls this from its mix.
void plat_cdaudio_mix(int16_t* out, int frames, int channels, uint32_t rate);

// The disc folder is the environment variable TOLVAR_CDAUDIO, read when the device opens;
// without it, the folder "music" beside this profile file (or in the current directory
// when none was given).
void plat_cdaudio_set_profile(const char* profile_path);

