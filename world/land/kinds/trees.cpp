// "tree": trees on the half-cell grid of the map's interior; a shot that knocks one down
// frees its square and may open the cell to fire and sight ("stolbnum").
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "game/game_state.h"
#include "world/effects/effect_pools.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/land_registry.h"
#include "engine/sound/sound_channels.h"
#include "world/land/remembered_records.h"
#include "world/view/view_sprites.h"

namespace {

// Handles trees that shots can fell, with separate bits for the real state and for the state the
// local side has seen. A felling shot changes the real state and the map at once, through
// knock_down, but the picture changes only when the local side sees the cell, either then or in a
// later record_event. Each type's pictures, type number and radius come from its file record, and
// its effects from the description lines.
constexpr uint16_t TREE_DOWN = 0x80, TREE_SEEN_DOWN = 0x100;
constexpr uint32_t TREE_LAND_BIT = 0x8;
constexpr size_t TREE_OFFSETS = 5;   // u32 type, u8 radius, then six offsets

class LAND_TREE : public LAND_PICTURE_KIND {
 public:
  LAND_TREE() : LAND_PICTURE_KIND("tree", LAND_KIND_TREE, "tree.rs2", "tree.pl", LAND_GRID_HALF, true) {
    reset_descriptions();
  }
  void reset_descriptions() override {
    for (LAND_DESCDATA& d : damage) descdata_init(&d);
  }

  int load_type(int type, uint8_t* data, size_t size) override {
    if (!read_state_pictures(&pictures[type], rs2_name, type, data, size, TREE_OFFSETS, levels[1])) return 0;
    // The leading fields are taken over after read_state_pictures has accepted the record, so a
    // rejected one leaves them unchanged.
    types[type] = (int32_t)land_u32(data);
    radius[type] = data[4];
    return 1;
  }
  void unload() override {
    memset(pictures, 0, sizeof pictures);
    LAND_PICTURE_KIND::unload();
  }
  uint16_t make_code(int a, int b, int) override {
    return (uint16_t)(index << 11 | (a & LAND_TYPE_MASK) | (b ? TREE_DOWN | TREE_SEEN_DOWN : 0));
  }
  int describe_bytes(uint16_t code, uint8_t bytes[3]) override {
    bytes[0] = (uint8_t)(code & LAND_TYPE_MASK);
    bytes[1] = (code & TREE_DOWN) ? 1 : 0;
    bytes[2] = 0;
    return 1;
  }
  // Covers the shadow and indexed layers besides the draw level, since a tree's pictures may be
  // spread over them. Level 3 gives 0xC8.
  uint32_t layers() const { return 1u << (levels[1] & 7) | 1u << 6 | 1u << 7; }
  void redraw(int x, int y, MAP_OBJECT_RECORD* record) {
    remove_view_sprites(map_object_owner(map_object_index(record)), layers());
    draw_record(x, y, record);
  }

  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override {
    int sx, sy, range, px, py;
    uint32_t mask;
    if (!land_shot_facts(shot, &sx, &sy, &mask, &range)) return -1;
    int type = record->code & LAND_TYPE_MASK;
    point_of(x, y, record, &px, &py);
    int d = math_octagonal(sx - px, sy - py);
    if (d >= radius[type]) return -1;
    // The radius decides whether the shot touches the tree, the shot's own range whether it can
    // fell it. With radius 20 and range 10, a shot at distance 15 only sets off the hit effect,
    // one at 10 can fell the tree, and one at 20 misses.
    if (d <= range && !(record->code & TREE_DOWN) && (mask & TREE_LAND_BIT)) {
      // Must come before knock_down, whose count of standing trees has to leave this one out.
      record->code |= TREE_DOWN;
      knock_down(x, y, px, py);
      if (land_local_sees(x, y)) {
        record->code |= TREE_SEEN_DOWN;
        redraw(x, y, record);
      }
      const LAND_DESCDATA& r = damage[type * 2];
      explosion_spec_fire(&r.on_damage, px, py, shot->owner);
      if (r.on_damage_sound.scheme) sound_play_at(r.on_damage_sound.scheme, px, py, r.on_damage_sound.volume,
                                                  r.on_damage_sound.repeat_ms);
      return r.explosion_type;
    }
    // A tree already down, or a shot without the felling bit or the range, ends here with the hit
    // effect of the current state.
    const LAND_DESCDATA& r = damage[type * 2 + ((record->code & TREE_DOWN) ? 1 : 0)];
    explosion_spec_fire(&r.on_hit, px, py, shot->owner);
    play_sound_ref_at(&r.on_hit_sound, px, py);
    return r.explosion_type;
  }
  // Frees the tree's square; the cell stops fire and sight while "stolbnum" trees stand.
  void knock_down(int x, int y, int px, int py) {
    // Bit 4 of each coordinate picks the 16-pixel quarter of the cell: point (72, 88) gives 0 and
    // 1, so bit 2 is cleared.
    g_map.flags[map_cell_index(x, y)] &= ~(1u << (((px >> 4) & 1) + 2 * ((py >> 4) & 1)));
    int standing = 0;
    for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();)
      if (map_object_kind(r->code) == (int)index && !(r->code & TREE_DOWN)) ++standing;
    // With stolbnum 2 and three trees, the first fall leaves two and the cell stays blocked; the
    // second leaves one and opens it.
    set_cell_block_flag(x, y, standing >= stolbnum ? 1 : 0);
  }
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    if (!(sides & g_game.local_side_bit)) return;
    bool down = record->code & TREE_DOWN, seen = record->code & TREE_SEEN_DOWN;
    if (down == seen) return;
    // The bits differ here, so flipping the seen bit makes it equal to the real one.
    record->code ^= TREE_SEEN_DOWN;
    redraw(x, y, record);
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    int type = record->code & LAND_TYPE_MASK, px, py;
    if (!records[type]) return;
    point_of(x, y, record, &px, &py);
    draw_state_pictures(&pictures[type], (record->code & TREE_SEEN_DOWN) ? 1 : 0, px, py, colours,
                        map_object_owner(map_object_index(record)), levels[1]);
  }
  // Answers the type number from the file record, not the index passed in; -1 stands for an index
  // out of range or not loaded.
  int type_of(int t) override { return t >= 0 && t < LAND_TYPES && records[t] ? types[t] : -1; }
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    if (strcmp(key, "stolbnum") == 0) {
      stolbnum = tokens->int_value[0];
      return 1;
    }
    // Passes other keys on to the base, without which "level" would no longer be read.
    return LAND_PICTURE_KIND::parse_kind_key(key, tokens);
  }
  int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int type) override {
    return records[type] ? descdata_apply_line(2, &damage[type * 2], key, tokens) : 1;
  }

  STATE_PICTURES pictures[LAND_TYPES] = {};
  int32_t types[LAND_TYPES] = {};
  int32_t radius[LAND_TYPES] = {};
  LAND_DESCDATA damage[LAND_TYPES * 2];
  // Until the key is read, a falling tree opens its cell unless 255 others still stand there.
  int32_t stolbnum = 255;
};

LAND_TREE g_tree;

}  // namespace
