// "zabor": fences of posts and half-pieces at cell centres in the map's interior. Any unit
// entering the cell, or a shot near enough, breaks them; a broken post frees its cell and
// breaks the pieces leading to it; a broken piece is gone, remembered until seen.
#include "world/land/kinds/fences.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "world/effects/effect_pools.h"
#include "world/land/clipped_records.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/land/remembered_records.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

namespace {

// Keeps fence posts and pieces as map records whose code packs type, shape, variant and damage,
// and draws them from one block of 128 pictures. Shots, units and outside callers all end in
// break_fence, which treats posts and pieces differently. The true broken bit and the one the
// local player has seen are separate: drawing follows the seen bit, and sight events bring it up
// to date. Loading fills the picture pointers that drawing relies on, so the draw level must be
// set before it.
constexpr uint32_t FENCE_LAND_BIT = 0x400;
// These sit above the type (bits 0-1), shape (bits 2-4) and variant (bits 5-7); the kind starts at
// bit 11.
constexpr uint16_t FENCE_BROKEN = 0x100, FENCE_SEEN_BROKEN = 0x200, FENCE_GONE = 0x400;
constexpr int FENCE_POST = 4, FENCE_TYPES = 3, FENCE_PICTURES = 128, FENCE_INDICES = 120;

int fence_type(uint16_t code) { return code & 3; }
int fence_shape(uint16_t code) { return (code >> 2) & 7; }
int fence_variant(uint16_t code) { return (code >> 5) & 7; }

// The picture index of a code with broken bit b.
int picture_index(uint16_t code, int b) {
  int t = fence_type(code), v = fence_variant(code);
  if (fence_shape(code) == FENCE_POST) return 40 * t + 24 + 8 * b + v;
  return 40 * t + 8 * v + 4 * b + fence_shape(code);
}
// Whether a picture index shows a broken object.
int index_broken(int i) {
  int r = i % 40;
  return r >= 24 ? (r - 24) >> 3 : (r >> 2) & 1;
}

class LAND_ZABOR : public LAND_BASE {
 public:
  LAND_ZABOR() : LAND_BASE("zabor", LAND_KIND_ZABOR) {
    land_register_levels(LAND_KIND_ZABOR, levels);
    for (SOUND_REF& s : crack) sound_ref_init(&s);
  }
  // Withdraws the pointer to levels, which is a member and ends with this object.
  ~LAND_ZABOR() override { land_register_levels(LAND_KIND_ZABOR, nullptr); }

  int load_graphics() override {
    unload();
    if (!pal_register(PAL_KIND_TERRAIN, "zabor.pl", colours)) return 0;
    // Set at once, so that a failure further down also unregisters the palette.
    registered = true;
    uint32_t count = 0;
    block = rs2_load("zabor.rs2", &count);
    if (!block) return fail();
    if (count < FENCE_PICTURES) {
      report_error("LAND_BASE", "Bad record file zabor.rs2: %u records, 128 wanted\n", count);
      return fail();
    }
    for (int i = 0; i < FENCE_PICTURES; ++i) {
      uint8_t* r = rs2_record(block, i);
      uint32_t size = rs2_record_size(block, i);
      // A record is a u32 main-picture size, that picture, then the shadow in the remaining bytes:
      // size 100 with 60 stored leaves 36 for the shadow. Testing size < 4 first keeps size - 4
      // from wrapping.
      if (size < 4 || land_u32(r) > size - 4) return fail(land_bad_record("zabor.rs2", i, "picture past the record"));
      uint32_t n = land_u32(r);
      main[i] = r + 4;
      shadow[i] = r + 4 + n;
      if (i >= FENCE_INDICES) continue;   // never drawn
      if (!land_check_picture("zabor.rs2", i, main[i], n, index_broken(i) ? levels[1] : 7) ||
          !land_check_picture("zabor.rs2", i, shadow[i], size - 4 - n, 6))
        return fail();
    }
    return 1;
  }
  // The ignored argument lets a caller report the bad record and clean up in one return statement.
  int fail(int = 0) {
    unload();
    return 0;
  }
  // The picture pointers lead into block, so they are cleared along with it; a null block also
  // stops draw_record.
  void unload() override {
    mem_free(block);
    block = nullptr;
    memset(main, 0, sizeof main);
    memset(shadow, 0, sizeof shadow);
    if (registered) pal_unregister(colours);
    registered = false;
  }
  // Reverses describe_record: a is the picture index, b the type, c twice the shape plus the
  // broken bit. For posts the low three bits of a are the variant, since the rest of the index is
  // a multiple of 8. A piece read as broken gets both bits, so it is drawn broken from the start.
  uint16_t make_code(int a, int b, int c) override {
    int shape = (c >> 1) & 7;
    int variant = shape == FENCE_POST ? a & 7 : ((a % 40) >> 3) & 7;
    return (uint16_t)(LAND_KIND_ZABOR << 11 | (b & 3) | shape << 2 | variant << 5 |
                      ((c & 1) ? FENCE_BROKEN | FENCE_SEEN_BROKEN : 0));
  }
  int describe_record(int x, int y, MAP_OBJECT_RECORD* record, uint8_t out[8]) override {
    int px = x * 32 + 16, py = y * 32 + 16, b = (record->code & FENCE_BROKEN) ? 1 : 0;
    const uint8_t bytes[8] = {uint8_t(px), uint8_t(px >> 8), uint8_t(py), uint8_t(py >> 8), uint8_t(LAND_KIND_ZABOR),
                              uint8_t(picture_index(record->code, b)), uint8_t(fence_type(record->code)),
                              uint8_t(fence_shape(record->code) * 2 + b)};
    memcpy(out, bytes, 8);
    return 1;
  }
  // Moves any point to its cell's centre: x = 100 becomes 96 + 16 = 112.
  uint16_t put_record(int x, int y, uint16_t code, uint32_t sides) override {
    return add_map_object((x & ~31) + 16, (y & ~31) + 16, code, sides);
  }
  uint16_t place_file_record(const uint8_t f[8], uint32_t sides) override {
    int px = ((int16_t)(f[0] | f[1] << 8) & ~31) + 16, py = ((int16_t)(f[2] | f[3] << 8) & ~31) + 16;
    // A type of 3 or a shape past the post names no picture: kept as read.
    bool fits = land_point_interior(px, py) && (f[6] & 3) != 3 && ((f[7] >> 1) & 7) <= FENCE_POST;
    uint16_t added = fits ? add_map_object(px, py, make_code(f[5], f[6], f[7]), sides) : MAP_NO_RECORD;
    // Also reached when adding the record fails, so the eight original bytes are kept in either
    // case.
    if (added == MAP_NO_RECORD) write_clipped_record(f);
    return added;
  }
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override {
    int sx, sy, range;
    uint32_t mask;
    if (!land_shot_facts(shot, &sx, &sy, &mask, &range) || !(mask & FENCE_LAND_BIT)) return -1;
    // Distance runs from the cell centre and must be below the range, so a range of 0 breaks
    // nothing.
    if (math_octagonal(sx - (x * 32 + 16), sy - (y * 32 + 16)) < range) break_fence(x, y, record);
    return -1;
  }
  void cell_wiped(int, int, MAP_OBJECT_RECORD*, int) override {}
  void cell_entered(int x, int y, MAP_OBJECT_RECORD* record, UNIT*) override { break_fence(x, y, record); }
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    if (!valid(record->code)) return;
    if (!(record->code & FENCE_GONE)) {
      bool broken = record->code & FENCE_BROKEN, seen = record->code & FENCE_SEEN_BROKEN;
      // The bits differ after a break the local player did not watch; flipping the seen bit then
      // brings it level with the true one.
      if ((sides & g_game.local_side_bit) && broken != seen) {
        record->code ^= FENCE_SEEN_BROKEN;
        redraw(x, y, record);
      }
      return;
    }
    land_record_seen(x, y, record, sides, true, layers());
  }
  int type_of(int object_index) override { return object_index / 40; }
  void index_range(int* low, int* high) override {
    *low = 0;
    *high = FENCE_INDICES;
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    if (!block || !valid(record->code) || !(land_known_sides(record) & g_game.local_side_bit)) return;
    // Uses the seen bit, so a fence broken out of sight keeps its intact picture.
    int b = (record->code & FENCE_SEEN_BROKEN) ? 1 : 0, i = picture_index(record->code, b);
    uint32_t owner = map_object_owner(map_object_index(record));
    VIEW_SPRITE sprite;
    land_sprite_at(&sprite, x * 32 + 16, y * 32 + 16, main[i], colours, owner);
    add_view_sprite(b ? (int)(levels[1] & 7) : 7, &sprite);
    land_sprite_at(&sprite, x * 32 + 16, y * 32 + 16, shadow[i], land_shadow_parameter(), owner);
    add_view_sprite(6, &sprite);
  }
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    return strcmp(key, "level") == 0 && land_parse_level(tokens, &levels[1]);
  }
  int apply_default(const char* key, LINE_TOKENIZER* tokens) override {
    // Stops at the first refusal, leaving the types already handled changed.
    for (int t = 0; t < FENCE_TYPES; ++t)
      if (!apply_type(key, tokens, t)) return 0;
    return 1;
  }
  // A type outside 0..2 changes nothing.
  int apply_type(const char* key, LINE_TOKENIZER* tokens, int type) override {
    bool known = type >= 0 && type < FENCE_TYPES;
    if (strcmp(key, "destroyobjs") == 0) {
      if (known) destroyobjs[type] = tokens->int_value[0];
      return 1;
    }
    if (strcmp(key, "cracksound") == 0) {
      SOUND_REF parsed;
      sound_ref_init(&parsed);
      // Parsed into a local first, so a bad line leaves the old sound in place and is refused even
      // for an unknown type.
      if (sound_ref_parse(&parsed, 0, tokens, 0.3f, 0, 0) < 0) return 0;
      if (known) crack[type] = parsed;
      return 1;
    }
    return 0;
  }

  // Guards the array accesses: a broken post of type 3, variant 7 would ask for picture 159 of
  // 128, and type 3 lies past the crack sounds.
  static bool valid(uint16_t code) { return fence_type(code) != 3 && fence_shape(code) <= FENCE_POST; }
  // Covers the intact and broken layers as well as the shadow, so redraw removes the old picture
  // whichever state it showed.
  uint32_t layers() const { return 1u << (levels[1] & 7) | 1u << 6 | 1u << 7; }
  void redraw(int x, int y, MAP_OBJECT_RECORD* record) {
    remove_view_sprites(map_object_owner(map_object_index(record)), layers());
    draw_record(x, y, record);
  }
  // Sets the broken bit; a watched break shows at once with its crack.
  void crack_piece(int x, int y, MAP_OBJECT_RECORD* record) {
    record->code |= FENCE_BROKEN;
    // Unwatched, the break stays silent and undrawn; record_event shows it once the local side
    // sees the cell.
    if (!land_local_sees(x, y)) return;
    record->code |= FENCE_SEEN_BROKEN;
    redraw(x, y, record);
    const SOUND_REF& s = crack[fence_type(record->code)];
    if (s.scheme) sound_play_at(s.scheme, x * 32 + 16, y * 32 + 16, s.volume, s.repeat_ms);
  }
  void break_fence(int x, int y, MAP_OBJECT_RECORD* record) {
    if (!valid(record->code)) return;
    if (fence_shape(record->code) == FENCE_POST) {
      // Keeps a second hit from repeating the crack and breaking the neighbours again.
      if (record->code & FENCE_BROKEN) return;
      crack_piece(x, y, record);
      g_map.flags[map_cell_index(x, y)] &= ~CELL_IMPASSABLE;
      // The shape tells which way a piece leads: 0 to the right, 1 down, 2 left, 3 up. The
      // right-hand neighbour must therefore have shape 2 to meet this post.
      break_adjoining_piece(x + 1, y, 2);
      break_adjoining_piece(x, y + 1, 3);
      break_adjoining_piece(x - 1, y, 0);
      break_adjoining_piece(x, y - 1, 1);
      return;
    }
    // A piece merely cracked by its post can still be taken away here; one already gone is not
    // reported twice.
    if (record->code & FENCE_GONE) return;
    record->code |= FENCE_GONE;
    land_record_destroyed(x, y, record, layers());
  }
  void break_adjoining_piece(int x, int y, int shape) {
    // Posts at the map's edge have neighbours off the map.
    if (!map_cell_on_map(x, y)) return;
    for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) {
      if (map_object_kind(r->code) != LAND_KIND_ZABOR || fence_shape(r->code) != shape || !valid(r->code)) continue;
      crack_piece(x, y, r);
      return;
    }
  }

  uint32_t levels[3] = {};
  uint16_t colours[256] = {};
  bool registered = false;
  void* block = nullptr;
  const uint8_t* main[FENCE_PICTURES] = {};
  const uint8_t* shadow[FENCE_PICTURES] = {};
  int32_t destroyobjs[FENCE_TYPES] = {};
  SOUND_REF crack[FENCE_TYPES];
};

LAND_ZABOR g_zabor;

}  // namespace

void break_fence(int x, int y, MAP_OBJECT_RECORD* record) { g_zabor.break_fence(x, y, record); }
