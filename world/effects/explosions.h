// Setting off an explosion: crater, sound, animations and fragments.
#pragma once

#include <cstdint>

class EXPL_DESC;
struct SOUND_SCHEME;

// At a map pixel point, height in screen pixels; group goes to the animations, owner is
// credited with the fragments. Nothing within 56 pixels of the map's edge.
void explode_at(EXPL_DESC* explosion, int x, int y, int height, int group, int owner);

// Test seam of the crater and sound steps: a test sets the doubles it needs; a step left
// null goes to add_crater and sound_play_at. Null restores both.
struct EXPLOSION_STEP_DOUBLES {
  void (*crater)(int x, int y, int group);
  void (*sound)(SOUND_SCHEME* scheme, int x, int y, float volume, uint32_t repeat_ms);
};
void set_explosion_step_doubles(const EXPLOSION_STEP_DOUBLES* doubles);
