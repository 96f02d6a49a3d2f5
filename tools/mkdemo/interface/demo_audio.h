// Synthesized sound of the demo: the sound bank's samples and schemes, and short
// music loops for the CD stand-in as WAV files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The scheme names the demo data uses.
extern const char* const DEMO_SCHEMES[];
extern const int DEMO_SCHEME_COUNT;

// "rus" and "hdr" of the sound folder.
bool demo_sound_bank(std::vector<uint8_t>& data, std::vector<uint8_t>& head, std::string& error);
// The disc holds a file for every music track the playlist can ask for: music track t
// is CD track t + 2 (track 1 is the data track, which has no file).
constexpr int DEMO_MUSIC_TRACKS = 32;
constexpr int DEMO_MUSIC_FIRST_CD_TRACK = 2;
// The music tracks by file name ("track02.wav" to "track33.wav"): 16-bit mono PCM loops.
std::map<std::string, std::vector<uint8_t>> demo_music();
// A RIFF WAVE file of 16-bit mono PCM samples.
std::vector<uint8_t> demo_wav(const std::vector<int16_t>& samples, uint32_t rate);
