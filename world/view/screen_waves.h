// Screen waves: short wave animations started at random points of seen open water.
#pragma once
#include <cstdint>

#include "world/descriptions/animat_desc.h"

constexpr int WAVE_GROUND_TYPES = 16;
// Points tried per ticked frame for one ground type, at most: the count drives a loop of
// every such frame.
constexpr int32_t WAVE_TRIES_MAX = 1024;

// Per ground type: the wave animation and how many points are tried per ticked frame.
struct SCREEN_WAVES {
  ANIM_REF refs[WAVE_GROUND_TYPES];
  int32_t tries[WAVE_GROUND_TYPES];
};
extern SCREEN_WAVES g_screen_waves;

// Clears the sixteen references and try counts.
void init_wave_table();
// Reads "misc\waves" ("wave <ground type> <tries> <animation reference>"), the table
// cleared first; a later line for a ground type replaces an earlier one. 0 after a report
// for a missing file or a bad line (a try count outside 0 .. WAVE_TRIES_MAX is one).
int load_screen_waves();
// Every frame in which a game tick ran: tries the points of every ground type with the
// local generator and starts the waves that land on seen open water.
void update_screen_waves();
