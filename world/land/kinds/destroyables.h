// What trees, obstacles and "lay" objects share: two damage records per type, the six
// pictures of a state pair, the shadow parameter, and the reads of their record files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/land/land_descdata.h"
#include "world/land/kinds/picture_kinds.h"

struct SHOT_RECORD;

// The shadow layer takes the shadow flag in place of a colour table.
inline const uint16_t* land_shadow_parameter() { return reinterpret_cast<const uint16_t*>(uintptr_t(1)); }
inline uint32_t land_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Six pictures of a type: [0, 1] the depth-layer pictures of states 0 and 1 (layer 7),
// [2, 3] their shadows (layer 6), [4, 5] the draw-level pictures of states 0 and 1.
struct STATE_PICTURES {
  const uint8_t* picture[6];
};
// Reads the six u32 offsets at offsets (relative to the record's start, 0 none), each
// picture checked in its layer's coding; 0 when one lies outside the record or is bad
// (reported under LAND_BASE with the file and type).
int read_state_pictures(STATE_PICTURES* out, const char* file, int type, const uint8_t* record, size_t size,
                        size_t offsets, uint32_t draw_level);
// Adds the pictures of state s (0 or 1) at map point (px, py) with the owner.
void draw_state_pictures(const STATE_PICTURES* p, int s, int px, int py, const uint16_t* colours, uint32_t owner,
                         uint32_t draw_level);
// The shot's point, its destroy-land mask and its hit type's range; false without a description.
bool land_shot_facts(const SHOT_RECORD* shot, int* x, int* y, uint32_t* mask, int* range);
// A bad record of a kind's file, reported under LAND_BASE; 0.
int land_bad_record(const char* file, int type, const char* why);
