// "stand": obstacles on the half-cell grid of the map's interior that block a footprint of
// squares while standing; shots knock them down, engineers build and clear them, and a
// removed one stays a record until every side in play knows it is gone.
#include "world/land/kinds/obstacles.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/module/memory.h"
#include "engine/sound/sound_channels.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/pictures/palette.h"
#include "game/game_state.h"
#include "world/effects/effect_pools.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/land_registry.h"
#include "world/land/remembered_records.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

namespace {

// Manages obstacles that stand, lie knocked down or are removed, as states 0, 1 and 2 in the
// record's code. Beside the state sits the one last shown to the local player, and refresh
// reconciles the two. Shots, wipes and clearing change the state, free the blocked squares and
// reset the known sides to those seeing the cell; sight events add sides until a removed record
// can go. Loading depends on the map, since the types placed there decide which records are read.
constexpr uint32_t STAND_LAND_BIT = 0x10;
// The state takes bits 7-8 and the seen state bits 9-10, so knocked down and seen adds 0x80 +
// 0x200 = 0x280 to the code.
constexpr int STATE_SHIFT = 7, SEEN_SHIFT = 9;
constexpr int STAND_TABLES = 8;
constexpr size_t STAND_FOOTPRINT = 9, STAND_OFFSETS = 9 + 196;

int state_of(uint16_t code) { return (code >> STATE_SHIFT) & 3; }
int seen_of(uint16_t code) { return (code >> SEEN_SHIFT) & 3; }
uint16_t with_state(uint16_t code, int s) { return (uint16_t)((code & ~(3u << STATE_SHIFT)) | (s & 3) << STATE_SHIFT); }
uint16_t with_seen(uint16_t code, int s) { return (uint16_t)((code & ~(3u << SEEN_SHIFT)) | (s & 3) << SEEN_SHIFT); }

class LAND_STAND : public LAND_PICTURE_KIND {
 public:
  LAND_STAND() : LAND_PICTURE_KIND("stand", LAND_KIND_STAND, "stand.rs2", "stand.pl", LAND_GRID_HALF, true) {
    reset_descriptions();
  }
  void reset_descriptions() override {
    for (LAND_DESCDATA& d : damage) descdata_init(&d);
  }

  // Eight tables of 256 colours, each its own entry of the registry.
  int load_graphics() override {
    unload();
    for (int k = 0; k < STAND_TABLES; ++k) {
      if (!pal_register_range(PAL_KIND_TERRAIN, pl_name, 512u * k, tables[k])) {
        unload();
        return 0;
      }
      // Counts the tables obtained so far, so a failure at the fourth makes unload release exactly
      // the first three.
      registered = k + 1;
    }
    return load_records();
  }
  // The base's record loading, with the colour table already registered.
  int load_records() {
    uint8_t want[LAND_TYPES];
    // Works on a copy, so types found on the map do not become lasting preload requests.
    for (int t = 0; t < LAND_TYPES; ++t) want[t] = wanted[t];
    for (int y = 0; y < g_map.height; ++y)
      for (int x = 0; x < g_map.width; ++x)
        for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();)
          if (map_object_kind(r->code) == (int)index) want[r->code & LAND_TYPE_MASK] = 1;
    VFS_OPEN_FILE file;
    if (!file_open_checked(rs2_name, &file.handle, 0) || !rs2_load_records(&file.handle, records, want, LAND_TYPES)) {
      unload();
      return 0;
    }
    for (int t = 0; t < LAND_TYPES; ++t)
      if (records[t] && !load_type(t, records[t], mem_size(records[t]))) {
        unload();
        return 0;
      }
    return 1;
  }
  // The pictures are checked for levels[1], so the draw level must be set before loading. The
  // stored pointers lead into data, which has to stay allocated.
  int load_type(int type, uint8_t* data, size_t size) override {
    if (!read_state_pictures(&pictures[type], rs2_name, type, data, size, STAND_OFFSETS, levels[1])) return 0;
    uint32_t table = land_u32(data);
    if (table >= STAND_TABLES) return land_bad_record(rs2_name, type, "colour table past the eighth");
    tables_of[type] = (int32_t)table;
    footprint_flag[type] = land_u32(data + 4) != 0;
    radius[type] = data[8];
    memcpy(footprints[type], data + STAND_FOOTPRINT, 196);
    return 1;
  }
  void unload() override {
    // These pointers lead into the records and must not outlast them.
    memset(pictures, 0, sizeof pictures);
    for (int k = 0; k < registered; ++k) pal_unregister(tables[k]);
    registered = 0;
    LAND_PICTURE_KIND::unload();
  }

  uint16_t make_code(int a, int b, int) override {
    uint16_t code = (uint16_t)(index << 11 | (a & LAND_TYPE_MASK));
    // Sets both fields, so an obstacle loaded as fallen is drawn fallen without waiting for a
    // refresh.
    return b ? with_seen(with_state(code, 1), 1) : code;
  }
  int describe_bytes(uint16_t code, uint8_t bytes[3]) override {
    // A removed obstacle yields no bytes, even while its record waits for sides to learn of it.
    if (state_of(code) == 2) return 0;
    bytes[0] = (uint8_t)(code & LAND_TYPE_MASK);
    bytes[1] = (uint8_t)state_of(code);
    bytes[2] = 0;
    return 1;
  }

  // Clears the blocking bits of the half cells marked in the type's 14 x 14 table, whose column 6,
  // row 6 is the obstacle's own. For point (104, 72), itself half cell (6, 4), row 6 column 7
  // gives (7, 4): cell (3, 2), bit 1.
  void free_footprint(int px, int py, int type) {
    if (!footprint_flag[type]) return;
    int hx = px >> 4, hy = py >> 4;
    for (int r = 0; r < 14; ++r)
      for (int c = 0; c < 14; ++c) {
        if (!(footprints[type][r * 14 + c] & 0x01)) continue;
        int sx = hx + c - 6, sy = hy + r - 6;
        // Negative values are dropped before the shift, and squares beyond the map are skipped.
        if (sx < 0 || sy < 0 || !map_cell_on_map(sx >> 1, sy >> 1)) continue;
        g_map.flags[map_cell_index(sx >> 1, sy >> 1)] &= ~(1u << ((sx & 1) + 2 * (sy & 1)));
      }
  }
  // The picture is updated before the record can go, because the sprites' owner number comes from
  // the record's index. After a call in state 2 the record may no longer exist.
  void refresh(int x, int y, MAP_OBJECT_RECORD* record) {
    if ((land_known_sides(record) & g_game.local_side_bit) && seen_of(record->code) != state_of(record->code)) {
      record->code = with_seen(record->code, state_of(record->code));
      remove_view_sprites(map_object_owner(map_object_index(record)), 1u << (levels[1] & 7) | 1u << 6 | 1u << 7);
      draw_record(x, y, record);
    }
    // With sides 0111 in play and 0011 knowing, 0100 remains and the record stays.
    if ((g_sides_in_play & ~land_known_sides(record)) == 0 && state_of(record->code) == 2)
      remove_map_object(x, y, record);
  }
  void take_away(int x, int y, MAP_OBJECT_RECORD* record) {
    int px, py;
    point_of(x, y, record, &px, &py);
    // Freed from state 0 alone, as knocking it down has already cleared the squares. The test must
    // come before the new state is written.
    if (state_of(record->code) == 0) free_footprint(px, py, record->code & LAND_TYPE_MASK);
    record->code = with_state(record->code, 2);
    // Replaces the set rather than adding to it: sides not watching now still believe the old
    // state.
    land_set_known_sides(record, land_sides_seeing(x, y));
    refresh(x, y, record);
  }

  // Returns -1 when the shot does not touch the obstacle, otherwise the explosion type from its
  // damage record. With radius 20 and range 10, a shot at distance 15 merely hits, while one at 8
  // with the right mask bit knocks it down.
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override {
    int sx, sy, range, px, py;
    uint32_t mask;
    if (state_of(record->code) == 2 || !land_shot_facts(shot, &sx, &sy, &mask, &range)) return -1;
    int type = record->code & LAND_TYPE_MASK;
    point_of(x, y, record, &px, &py);
    int d = math_octagonal(sx - px, sy - py);
    if (d >= radius[type]) return -1;
    bool local_knows = false;
    if (d <= range && state_of(record->code) == 0 && (mask & STAND_LAND_BIT)) {
      record->code = with_state(record->code, 1);
      free_footprint(px, py, type);
      land_set_known_sides(record, land_sides_seeing(x, y));
      // The state is 1 here, so refresh cannot remove the record and reading it below is valid.
      refresh(x, y, record);
      const LAND_DESCDATA& r = damage[type * 2];
      explosion_spec_fire(&r.on_damage, px, py, shot->owner);
      // Read after the known sides were replaced, so an unflagged sound plays just when the local
      // side sees the fall.
      local_knows = land_known_sides(record) & g_game.local_side_bit;
      if (r.on_damage_sound.flag || local_knows) play(&r.on_damage_sound, px, py);
      return r.explosion_type;
    }
    // Two damage records per type: type 5 uses entry 10 standing and 11 fallen.
    const LAND_DESCDATA& r = damage[type * 2 + (state_of(record->code) ? 1 : 0)];
    explosion_spec_fire(&r.on_hit, px, py, shot->owner);
    local_knows = land_known_sides(record) & g_game.local_side_bit;
    if (r.on_hit_sound.flag || local_knows) play(&r.on_hit_sound, px, py);
    return r.explosion_type;
  }
  static void play(const SOUND_REF* ref, int px, int py);
  void cell_wiped(int x, int y, MAP_OBJECT_RECORD* record, int) override {
    // Repeating it on a removed obstacle would reset the known sides and delay the record's
    // removal.
    if (state_of(record->code) != 2) take_away(x, y, record);
  }
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    land_set_known_sides(record, land_known_sides(record) | (sides & 0xF));
    refresh(x, y, record);
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    int type = record->code & LAND_TYPE_MASK, s = seen_of(record->code), px, py;
    // A removal the local side has seen draws nothing; types without a loaded record are skipped
    // too.
    if (s == 2 || s == 3 || !records[type]) return;
    point_of(x, y, record, &px, &py);
    draw_state_pictures(&pictures[type], s, px, py, tables[tables_of[type]], map_object_owner(map_object_index(record)),
                        levels[1]);
  }
  // Groups types by colour table, with -1 for a type that is not loaded.
  int type_of(int t) override { return t >= 0 && t < LAND_TYPES && records[t] ? tables_of[t] : -1; }
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    if (strcmp(key, "preload") != 0) return LAND_PICTURE_KIND::parse_kind_key(key, tokens);
    // The whole list is checked before any type is marked, so a bad number leaves the requests
    // unchanged.
    for (int i = 0; i < tokens->count; ++i)
      if (tokens->int_value[i] < 0 || tokens->int_value[i] >= LAND_TYPES) return 0;
    for (int i = 0; i < tokens->count; ++i) wanted[tokens->int_value[i]] = 1;
    return 1;
  }
  int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int type) override {
    // Lines for types not loaded are accepted and dropped, so their values do not survive to a
    // later load.
    return records[type] ? descdata_apply_line(2, &damage[type * 2], key, tokens) : 1;
  }

  // The record of kind 4 on the half cell of (x, y) not removed and of a listed type.
  MAP_OBJECT_RECORD* find(int x, int y, int n, const int32_t* types) {
    int cx = x >> 5, cy = y >> 5;
    // Half-cell centres lie at 8 and 24 pixels, steps 1 and 3 of 8: x = 40 gives 1, x = 56 gives
    // 3.
    int step_x = (x & 16) ? 3 : 1, step_y = (y & 16) ? 3 : 1;
    for (CELL_RECORD_WALK walk(cx, cy); MAP_OBJECT_RECORD* r = walk.next();) {
      if (map_object_kind(r->code) != (int)index || state_of(r->code) == 2) continue;
      if (((r->position >> 4) & 3) != step_x || ((r->position >> 6) & 3) != step_y) continue;
      for (int k = 0; k < n; ++k)
        if ((types[k] & (int32_t)LAND_TYPE_MASK) == (r->code & (int)LAND_TYPE_MASK)) return r;
    }
    return nullptr;
  }

  STATE_PICTURES pictures[LAND_TYPES] = {};
  uint16_t tables[STAND_TABLES][256] = {};
  int registered = 0;
  int32_t tables_of[LAND_TYPES] = {};
  bool footprint_flag[LAND_TYPES] = {};
  int32_t radius[LAND_TYPES] = {};
  uint8_t footprints[LAND_TYPES][196] = {};
  LAND_DESCDATA damage[LAND_TYPES * 2];
};

void LAND_STAND::play(const SOUND_REF* ref, int px, int py) {
  // A reference without a scheme is silent.
  if (ref->scheme) sound_play_at(ref->scheme, px, py, ref->volume, ref->repeat_ms);
}

LAND_STAND g_stand;

}  // namespace

void place_random_stand_object(int x, int y, int n, const int32_t* types) {
  if (n < 1 || !types || x < 0 || y < 0 || !map_cell_interior(x >> 5, y >> 5)) return;
  // The step is spent even if no record can be added, so the random sequence does not depend on
  // that.
  uint32_t state = random_sync_step();
  int type = types[(int)((state >> 16) & 0x7FFF) % n] & (int)LAND_TYPE_MASK;
  int cx = x >> 5, cy = y >> 5;
  uint16_t added = g_stand.put_record(x, y, g_stand.make_code(type, 0, 0), land_sides_seeing(cx, cy));
  if (added == MAP_NO_RECORD) return;
  g_stand.draw_record(cx, cy, map_object(added));
  // Blocks the single half cell under the point: (56, 40) lies in cell (1, 1) and sets bit 1.
  g_map.flags[map_cell_index(cx, cy)] |= 1u << (((x >> 4) & 1) + 2 * ((y >> 4) & 1));
}

int clear_stand_object(int x, int y, int n, const int32_t* types) {
  if (n < 1 || !types || x < 0 || y < 0 || !map_cell_interior(x >> 5, y >> 5)) return 0;
  MAP_OBJECT_RECORD* r = g_stand.find(x, y, n, types);
  if (!r) return 0;
  // The record may be gone after this call, so r must not be used again.
  g_stand.take_away(x >> 5, y >> 5, r);
  return 1;
}
