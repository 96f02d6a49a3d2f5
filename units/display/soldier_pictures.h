// The soldier pictures every class that shows soldiers draws with: a frame of one of a
// soldier kind's 80 animation sets and the shared soldier palettes.
#pragma once
#include <cstdint>

class UNIT_DESC;
struct RLE_SPRITE;

constexpr int SOLDIER_SET_COUNT = 80;   // heading + 8 x (animation x 2 + posture)

// The frame count of a set; 0 for a set index outside 0 .. 79, a kind that is no soldier
// kind or a set without frames.
int soldier_set_frames(const UNIT_DESC* kind, int set);
// The frame a phase (0 .. 255) shows: (frames x phase) >> 8.
int soldier_phase_frame(const UNIT_DESC* kind, int set, int phase);
// Frame f of a set, null where the set or the frame does not exist.
const RLE_SPRITE* soldier_frame(const UNIT_DESC* kind, int set, int frame);
// Soldier palette camouflage x 2 + highlight of the block every soldier shares; null while
// no soldier graphics are loaded.
const uint16_t* soldier_palette(int camouflage, int highlight);
