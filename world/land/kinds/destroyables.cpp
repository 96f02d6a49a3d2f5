// Reading and drawing the paired-state pictures of trees and obstacles.
#include "world/land/kinds/destroyables.h"

#include "engine/module/error_report.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/view/view_sprites.h"

// Turns the record bytes of two-state land objects into picture pointers, and those pointers into
// view sprites. Reading checks offsets and codings first, so drawing can follow the pointers
// unchecked. Failures return this function's 0 directly.
int land_bad_record(const char* file, int type, const char* why) {
  report_error("LAND_BASE", "Bad record in %s, type %i: %s\n", file, type, why);
  return 0;
}

// The pointers stored in out lead into record, which must outlive them. A failure midway leaves
// the earlier ones set, so the caller has to discard the set.
int read_state_pictures(STATE_PICTURES* out, const char* file, int type, const uint8_t* record, size_t size,
                        size_t offsets, uint32_t draw_level) {
  for (const uint8_t*& p : out->picture) p = nullptr;
  if (size < offsets + 24) return land_bad_record(file, type, "record shorter than its fields");
  for (int k = 0; k < 6; ++k) {
    uint32_t at = land_u32(record + offsets + 4 * k);
    if (at == 0) continue;
    // Keeps size - at from wrapping below zero in the check that follows.
    if (at >= size) return land_bad_record(file, type, "picture offset past the record");
    uint32_t level = k < 2 ? 7 : k < 4 ? 6 : draw_level;
    if (!land_check_picture(file, type, record + at, size - at, level)) return 0;
    out->picture[k] = record + at;
  }
  return 1;
}

// State s selects pictures s, 4 + s and 2 + s, so any s above 1 would mix up the layers.
void draw_state_pictures(const STATE_PICTURES* p, int s, int px, int py, const uint16_t* colours, uint32_t owner,
                         uint32_t draw_level) {
  VIEW_SPRITE sprite;
  if (p->picture[s]) {
    land_sprite_at(&sprite, px, py, p->picture[s], colours, owner);
    add_view_sprite(7, &sprite);
  }
  if (p->picture[4 + s]) {
    land_sprite_at(&sprite, px, py, p->picture[4 + s], colours, owner);
    add_view_sprite((int)(draw_level & 7), &sprite);
  }
  if (p->picture[2 + s]) {
    land_sprite_at(&sprite, px, py, p->picture[2 + s], land_shadow_parameter(), owner);
    add_view_sprite(6, &sprite);
  }
}

// On false the outputs stay unset; test the result before reading them.
bool land_shot_facts(const SHOT_RECORD* shot, int* x, int* y, uint32_t* mask, int* range) {
  if (!shot || !shot->description) return false;
  shot_position(shot, x, y);
  *mask = shot->description->land_mask;
  *range = shot_hit_type(shot->description).range;
  return true;
}
