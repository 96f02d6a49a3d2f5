// The option controls of the in-game menu: sliders 50-58 and check buttons 59-63 read
// their values from the user settings and store and apply each change at once.
#pragma once
#include <cstdint>

#include "interface/widgets/scroller.h"

enum : int32_t {
  OPTION_TICK = 50, OPTION_EDGE_SCROLL = 51, OPTION_KEY_SCROLL = 52, OPTION_MUSIC_VOLUME = 53,
  OPTION_EFFECTS_VOLUME = 54, OPTION_INTERFACE_VOLUME = 55, OPTION_MAP_BRIGHTNESS = 56,
  OPTION_INTERFACE_BRIGHTNESS = 57, OPTION_MESSAGE_TIME = 58, OPTION_MUSIC_ORDER = 59, OPTION_REVERSE_STEREO = 60,
};
constexpr int32_t CD_TRACKS_MAX = 32;   // the track mask holds one bit per track

// A slider's set-up record {max, value, report delay}, the value clamped to 0..max.
void menu_read_options(int32_t id, MN_SLIDER_SETTINGS* out);
// Stores and applies a slider report; flag is the slider's report flag.
void menu_write_option(int32_t id, int32_t v, int32_t flag);
int32_t menu_read_check(int32_t id);
void menu_write_check(int32_t id, int32_t v);
// CD tracks the sound page offers: setting text 79 (default 10), 0..CD_TRACKS_MAX.
int32_t cd_track_count();
