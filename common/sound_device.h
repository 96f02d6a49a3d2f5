// The launcher's sound device and its channel slots, shared with the game module.
#pragma once
#include <cstdint>
#include "platform/sound/sound.h"

struct SOUND_SAMPLE;   // the game module's sample record

struct SOUND_DEVICE_SLOT {
  SOUND_SAMPLE* sample;        // null: slot free
  int32_t volume;              // hundredths of a decibel
  int32_t pan;
  int32_t cutoff_volume;       // the slot stops when its volume falls below this
  plat_sound_buffer* buffer;   // the duplicated buffer playing here
  uint32_t start_tick;         // ms, written when a sample starts in the slot
};

struct SOUND_DEVICE {
  plat_sound* sound;           // null while closed
  plat_sound_buffer* primary;
  int32_t error_code;          // 1 not created, 2 cooperative level refused, 3 no primary; 4+ module
  int32_t last_result;
  int32_t slot_count;
  SOUND_DEVICE_SLOT* slots;
  int32_t reverse_pan;
  int32_t master_volume;
  int32_t master_floor;
};
