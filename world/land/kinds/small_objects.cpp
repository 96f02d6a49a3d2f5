// "lay": small destroyable objects on the half-cell grid anywhere on the map, an intact and
// (for a type with a radius) a destroyed picture, both on the draw level.
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "world/effects/effect_pools.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/land_registry.h"
#include "world/land/remembered_records.h"
#include "world/view/view_sprites.h"

namespace {

// Handles small objects that a shot can destroy, keeping two states in the record's code: what the
// object is, and what the local side has seen of it. impact_ground changes the first and, if the
// cell is in sight, the second; otherwise record_event brings the second up to date later. Drawing
// follows the seen state, while writing back follows the real one.
constexpr uint16_t LAY_DOWN = 0x80, LAY_SEEN_DOWN = 0x100;
constexpr uint32_t LAY_LAND_BIT = 0x200;

class LAND_LAY : public LAND_PICTURE_KIND {
 public:
  LAND_LAY() : LAND_PICTURE_KIND("lay", LAND_KIND_LAY, "lay.rs2", "lay.pl", LAND_GRID_HALF, false) {
    reset_descriptions();
    wanted_needs_record = true;
  }
  void reset_descriptions() override {
    // The init sets explosion_type to -1 and no explosion, so a type without description lines
    // answers a hit with -1.
    for (LAND_DESCDATA& d : damage) descdata_init(&d);
  }

  // u8 radius; u32 size and the intact picture; with a radius, u32 size and the destroyed one.
  int load_type(int type, uint8_t* data, size_t size) override {
    pictures[type][0] = pictures[type][1] = nullptr;
    radius[type] = size ? data[0] : 0;
    size_t at = 1;
    // A zero radius means that no second picture follows. With radius 12 and sizes 100 and 80, the
    // pictures start at bytes 5 and 109 and the record ends at 189.
    for (int k = 0; k < (radius[type] ? 2 : 1); ++k) {
      if (size - at < 4) return land_bad_record(rs2_name, type, "picture size past the record");
      uint32_t n = land_u32(data + at);
      at += 4;
      if (n > size - at) return land_bad_record(rs2_name, type, "picture past the record");
      if (!land_check_picture(rs2_name, type, data + at, n, levels[1])) return 0;
      // Points into the record's own block, so it is valid only until the base unload frees that
      // block.
      pictures[type][k] = data + at;
      at += n;
    }
    return 1;
  }
  void unload() override {
    memset(pictures, 0, sizeof pictures);
    LAND_PICTURE_KIND::unload();
  }
  uint16_t make_code(int a, int b, int) override {
    // Both bits are set together, so an object placed as destroyed is drawn that way without
    // waiting for an event.
    return (uint16_t)(index << 11 | (a & LAND_TYPE_MASK) | (b ? LAY_DOWN | LAY_SEEN_DOWN : 0));
  }
  int describe_bytes(uint16_t code, uint8_t bytes[3]) override {
    bytes[0] = (uint8_t)(code & LAND_TYPE_MASK);
    bytes[1] = (code & LAY_DOWN) ? 1 : 0;
    bytes[2] = 0;
    return 1;
  }
  void redraw(int x, int y, MAP_OBJECT_RECORD* record) {
    // The layer mask must name the layer draw_record adds to, or the old picture would stay under
    // the new one.
    remove_view_sprites(map_object_owner(map_object_index(record)), 1u << (levels[1] & 7));
    draw_record(x, y, record);
  }
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override {
    int sx, sy, range, px, py;
    uint32_t mask;
    if (!land_shot_facts(shot, &sx, &sy, &mask, &range)) return -1;
    int type = record->code & LAND_TYPE_MASK;
    point_of(x, y, record, &px, &py);
    // The comparison is strict: a shot exactly at the radius misses, and a type with radius 0
    // cannot be hit.
    if (math_octagonal(sx - px, sy - py) >= radius[type]) return -1;
    if (!(record->code & LAY_DOWN) && (mask & LAY_LAND_BIT)) {
      record->code |= LAY_DOWN;
      if (land_local_sees(x, y)) {
        record->code |= LAY_SEEN_DOWN;
        redraw(x, y, record);
      }
      const LAND_DESCDATA& r = damage[type * 2];
      // Fired outside the sight test because it may step the synchronised random generator, whose
      // steps must not depend on what the local side sees.
      explosion_spec_fire(&r.on_damage, px, py, shot->owner);
      if (r.on_damage_sound.scheme) sound_play_at(r.on_damage_sound.scheme, px, py, r.on_damage_sound.volume,
                                                  r.on_damage_sound.repeat_ms);
      return r.explosion_type;
    }
    // Each type has two entries, intact then destroyed: type 3 uses 6 and 7. A hit that does not
    // destroy takes on_hit from the entry of the current state.
    const LAND_DESCDATA& r = damage[type * 2 + ((record->code & LAY_DOWN) ? 1 : 0)];
    explosion_spec_fire(&r.on_hit, px, py, shot->owner);
    play_sound_ref_at(&r.on_hit_sound, px, py);
    return r.explosion_type;
  }
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    if (!(sides & g_game.local_side_bit)) return;
    // The negations turn the two different bits into comparable truth values; when they agree, the
    // picture is already right.
    if (!(record->code & LAY_DOWN) == !(record->code & LAY_SEEN_DOWN)) return;
    record->code ^= LAY_SEEN_DOWN;
    redraw(x, y, record);
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    int type = record->code & LAND_TYPE_MASK, px, py;
    const uint8_t* picture = pictures[type][(record->code & LAY_SEEN_DOWN) ? 1 : 0];
    if (!picture) return;
    point_of(x, y, record, &px, &py);
    VIEW_SPRITE sprite;
    land_sprite_at(&sprite, px, py, picture, colours, map_object_owner(map_object_index(record)));
    add_view_sprite((int)(levels[1] & 7), &sprite);
  }
  int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int type) override {
    // Lines for a type that is not loaded are accepted and ignored, so the graphics must be loaded
    // before the object lines. Otherwise the first value goes to the intact entry and the next to
    // the destroyed one.
    return records[type] ? descdata_apply_line(2, &damage[type * 2], key, tokens) : 1;
  }

  const uint8_t* pictures[LAND_TYPES][2] = {};
  int32_t radius[LAND_TYPES] = {};
  LAND_DESCDATA damage[LAND_TYPES * 2];
};

LAND_LAY g_lay;

}  // namespace
