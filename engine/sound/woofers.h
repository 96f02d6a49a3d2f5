// Ambient sound: the mission's fixed emitters ("woofers") and the per-tick step that keeps
// one channel per scheme following its loudest source.
#pragma once
#include <cstdint>
#include "engine/sound/sound_ref.h"

constexpr uint32_t WOOFERS_MAX = 256;
constexpr uint32_t AMBIENT_MAX_SOURCES = 256;
constexpr uint32_t AMBIENT_WARMUP_READY = 150;   // new ambient sounds wait below this

// One emitter whose scheme exists.
struct WOOFER {
  SOUND_REF ref;            // scheme, volume; repeat interval drawn anew every tick
  int16_t x, y;             // map pixels
  int16_t range;            // the largest distance value at which it is heard
  int16_t min_interval;     // ms
  int16_t interval_spread;  // ms: maximum minus minimum
};

// A scheme heard in this tick and its loudest source.
struct AMBIENT_SOURCE {
  SOUND_SCHEME* scheme;
  uint32_t source_kind;
  void* source;
  uint32_t repeat_ms;
  float attenuation;
  float pan;
  float priority;           // volume x attenuation; -1 once used in this tick
  int16_t x, y;             // the source's point
};

extern WOOFER* g_woofers;
extern uint32_t g_woofer_count;
// Holds back new ambient sounds after moments with fewer than two channels to spare.
extern uint32_t g_ambient_warmup;

// Reads "XCHNG\TOGAME\mis_woofers"; emitters with unknown schemes are dropped. 0 after a
// report under "SOUND_WOOFERS" when the file is missing or does not hold its count.
int woofers_load();
void woofers_free();
// Every frame with a sound device: silences ambient channels while paused, and on frames
// with a world tick gathers the sources, lets ambient channels follow them and starts new ones.
void ambient_tick(int tick_flag);
