// "most": bridges, the 32-entry site table placed from the map file. A bridge marks its
// cells in the building layer, opens or blocks the roadway quarters by its damage state,
// wears down under bridge shots and comes back under engineers' repair.
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/sysfile.h"
#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "world/effects/effect_pools.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/buildings/building_records.h"
#include "world/land/buildings/building_site_cells.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/clipped_records.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/view/view_sprites.h"

namespace {

// Keeps the bridges of a map in g_sites, filled from the front so that the first kind of -1 ends
// the walks over the table. Map records are placed first, since load_graphics loads just the kinds
// the sites name; the object lines of a kind count only once its record is loaded, and place_all
// needs both the grids and the hit points. After that, shots and repair steps move a site between
// states 0 and 3, and each move rewrites the roadway bits in g_map.flags. The picture follows
// seen_state, which catches up when the local side sees the site.
constexpr int BRIDGE_KINDS = 64, GRID = 22, GRID_BYTES = GRID * GRID;
constexpr uint32_t BRIDGE_LAND_BIT = 0x100, BRIDGE_OWNER = BRIDGE_SPRITE_OWNER;
// The colours take 512 bytes and the type 4, so the grid starts at 516; its 484 bytes put the
// picture block at 1000.
constexpr size_t RECORD_GRID = 516, RECORD_BLOCK = 516 + GRID_BYTES;

BRIDGE_SITE g_sites[BRIDGE_SITES];

bool site_used(int site) { return site >= 0 && site < BRIDGE_SITES && g_sites[site].kind >= 0; }

class LAND_MOST : public LAND_BASE {
 public:
  LAND_MOST() : LAND_BASE("most", LAND_KIND_MOST) {
    land_register_levels(LAND_KIND_MOST, levels);
    // The kind must be set to -1 here: a zeroed entry would have kind 0 and count as a bridge in
    // use.
    for (BRIDGE_SITE& s : g_sites) s = BRIDGE_SITE{0, 0, 0, 0, 0, -1, 0};
    reset_descriptions();
  }
  void reset_descriptions() override {
    for (LAND_DESCDATA& d : damage) descdata_init(&d);
  }
  ~LAND_MOST() override { land_register_levels(LAND_KIND_MOST, nullptr); }

  int load_graphics() override {
    // A second load starts by releasing the first, so neither records nor colour tables are
    // registered or held twice.
    free_graphics();
    uint8_t want[BRIDGE_KINDS] = {};
    for (int s = 0; s < BRIDGE_SITES && g_sites[s].kind >= 0; ++s) want[g_sites[s].kind] = 1;
    const auto read = [this](int k, const uint8_t* r, size_t size) { return read_kind(k, r, size); };
    if (!load_building_records("most.rs2", BRIDGE_KINDS, want, records, colours, registered, read)) return fail();
    return 1;
  }
  int read_kind(int k, const uint8_t* r, size_t size) {
    // The 40 bytes are the ten picture offsets, so a record has at least 1040 bytes before one of
    // them is read.
    if (size < RECORD_BLOCK + 40) return land_bad_record("most.rs2", k, "record shorter than its fields");
    types[k] = (int32_t)land_u32(r + 512);
    // The grid is copied, and place_all later writes marks into the copy. The pictures are not:
    // they stay pointers into the record, which must live as long as they are drawn.
    memcpy(grids[k], r + RECORD_GRID, GRID_BYTES);
    const uint8_t* block = r + RECORD_BLOCK;
    size_t block_size = size - RECORD_BLOCK;
    for (int p = 0; p < 10; ++p) {
      uint32_t at = land_u32(block + 4 * p);
      pictures[k][p] = nullptr;
      if (at == 0) continue;
      if (at >= block_size) return land_bad_record("most.rs2", k, "picture offset past the record");
      // Odd pictures are shadows and are checked for layer 6, even ones for the layer of the
      // "level" key, the same layers draw_bridge puts them in.
      if (!land_check_picture("most.rs2", k, block + at, block_size - at, (p & 1) ? 6 : levels[1])) return 0;
      pictures[k][p] = block + at;
    }
    return 1;
  }
  int fail(int = 0) {
    free_graphics();
    return 0;
  }
  // The session's end: the sites go with the graphics, so the next map starts empty.
  void unload() override {
    free_graphics();
    for (BRIDGE_SITE& s : g_sites) s = BRIDGE_SITE{0, 0, 0, 0, 0, -1, 0};
  }
  // Works on a partly loaded set as well: just the colour tables marked registered are given back,
  // and the cleared pointers and marks make a second call harmless.
  void free_graphics() {
    for (int k = 0; k < BRIDGE_KINDS; ++k) {
      mem_free(records[k]);
      records[k] = nullptr;
      if (registered[k]) pal_unregister(colours[k]);
      registered[k] = false;
    }
    // The pictures point into the records freed above, so they must go with them.
    memset(pictures, 0, sizeof pictures);
  }
  // A bridge has no record in a cell's chain. It lives in g_sites alone, which is why the record
  // methods of this class do nothing or give MAP_NO_RECORD.
  uint16_t make_code(int, int, int) override { return MAP_NO_RECORD; }
  int describe_record(int, int, MAP_OBJECT_RECORD*, uint8_t*) override { return 0; }
  uint16_t put_record(int, int, uint16_t, uint32_t) override { return MAP_NO_RECORD; }
  uint16_t place_file_record(const uint8_t f[8], uint32_t) override {
    // Clearing the low five bits moves the point to its cell's corner: 100 becomes 96. The cell
    // and grid sums below count from that corner.
    int x = (int16_t)(f[0] | f[1] << 8) & ~31, y = (int16_t)(f[2] | f[3] << 8) & ~31;
    int site = 0;
    while (site < BRIDGE_SITES && g_sites[site].kind >= 0) ++site;
    // Outside the interior, a kind or state no bridge has, or a full table: kept as read.
    if (!land_point_interior(x, y) || f[5] >= BRIDGE_KINDS || f[6] > 3 || site == BRIDGE_SITES) {
      write_clipped_record(f);
      return MAP_NO_RECORD;
    }
    // The hit points stay 0 until place_all fills them from the kind data. The last reaction
    // starts at the highest tick value, so a reaction in tick 0 is not taken for a repeat.
    g_sites[site] = BRIDGE_SITE{(int16_t)x, (int16_t)y, 0, f[6], f[6], (int8_t)f[5], 0xFFFFFFFFu};
    return MAP_NO_RECORD;
  }
  int impact_ground(int, int, MAP_OBJECT_RECORD*, SHOT_RECORD*) override { return -1; }
  void cell_wiped(int, int, MAP_OBJECT_RECORD*, int) override {}
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int, int, MAP_OBJECT_RECORD*, uint32_t) override {}
  int type_of(int k) override { return k >= 0 && k < BRIDGE_KINDS && records[k] ? types[k] : -1; }
  void index_range(int* low, int* high) override {
    *low = 0;
    *high = BRIDGE_KINDS;
  }
  void draw_record(int, int, MAP_OBJECT_RECORD*) override {}
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    return strcmp(key, "level") == 0 && land_parse_level(tokens, &levels[1]);
  }
  int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int k) override {
    // Lines for a kind that is not loaded are accepted and dropped. Each kind has four damage
    // records in a row, one per state: kind 5 owns 20 to 23.
    return records[k] ? descdata_apply_line(4, &damage[k * 4], key, tokens) : 1;
  }

  const LAND_DESCDATA& state_record(const BRIDGE_SITE& s, int state) const { return damage[s.kind * 4 + (state & 3)]; }
  // The hit points of a state, as the 16-bit site field holds them: a state has at least one.
  int full_hp(const BRIDGE_SITE& s, int state) const {
    const int hp = state_record(s, state).hp;
    return hp < 1 ? 1 : hp > LAND_HP_MAX ? LAND_HP_MAX : hp;
  }
  // Two grid entries span one cell, so the 22 columns cover 11 cells, from 5 left of the site to 5
  // right. With s.x = 320 the site cell is 10, and columns 0 and 21 fall on cells 5 and 15.
  int cell_x(int c, const BRIDGE_SITE& s) const { return (s.x >> 5) + c / 2 - 5; }
  int cell_y(int r, const BRIDGE_SITE& s) const { return (s.y >> 5) + r / 2 - 5; }

  // Stores the roadway quarter of grid entry (r, c) for the site's state; 1 when it changed.
  bool set_quarter(const BRIDGE_SITE& s, int r, int c) {
    const uint8_t e = grids[s.kind][r * GRID + c];
    const int x = cell_x(c, s), y = cell_y(r, s);
    if (!(e & 0x01) || !map_cell_on_map(x, y)) return false;
    // The low bits of column and row pick one of the cell's four quarters: r = 3, c = 5 gives 1 +
    // 2 = 3, hence flag bit 8.
    const uint32_t bit = 1u << ((c & 1) + 2 * (r & 1));
    uint32_t& flags = g_map.flags[map_cell_index(x, y)];
    // Bits 0x10 to 0x80 of the entry stand for states 0 to 3. If the state's bit is set the
    // quarter is open and its map flag is cleared, otherwise the flag is set.
    const uint32_t value = (e & (0x10 << s.state)) ? 0 : bit;
    if ((flags & bit) == value) return false;
    flags = (flags & ~bit) | value;
    return true;
  }
  // Stores the roadway quarters of the site's state; changed quarters wipe their cells.
  void set_quarters(int site, bool wipe, int player) {
    const BRIDGE_SITE& s = g_sites[site];
    // In the condition below set_quarter comes before wipe, so the flags are stored even when
    // nothing is to be wiped.
    for (int r = 0; r < GRID; ++r)
      for (int c = 0; c < GRID; ++c)
        if (set_quarter(s, r, c) && wipe) wipe_cell(cell_x(c, s), cell_y(r, s), 3, 1, player);
  }
  // The layer value is the site plus one, because 0 in the layer means no building.
  BUILDING_SITE_CELLS cells(int site) const {
    return BUILDING_SITE_CELLS{g_sites[site].x >> 5, g_sites[site].y >> 5, site + 1};
  }
  void show(int site) {
    show_building_site(&g_sites[site].seen_state, g_sites[site].state, BRIDGE_OWNER + (uint32_t)site,
                       1u << (levels[1] & 7) | 1u << 6, [&] { draw_bridge(site); });
  }

  // One pass over the grid: each entry's quarter is set before its square marks the even
  // entry of its group, so the marks of a kind open quarters only for its later sites.
  void place_all() {
    for (int site = 0; site < BRIDGE_SITES && g_sites[site].kind >= 0; ++site) {
      BRIDGE_SITE& s = g_sites[site];
      // Without its record a kind has no grid to stamp, so the site stays in the table but marks
      // no cells.
      if (!records[s.kind]) continue;
      uint8_t* grid = grids[s.kind];
      for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c) {
          set_quarter(s, r, c);
          int x = cell_x(c, s), y = cell_y(r, s);
          if (!map_cell_on_map(x, y) || !(grid[r * GRID + c] & 0x04)) continue;
          g_map.buildings[map_cell_index(x, y)] = (uint8_t)(site + 1);
          // The mark lands on the top left entry of the 2 x 2 group: (3, 5) marks (2, 4). 0x80 is
          // the bit set_quarter tests in state 3, so it takes effect once a bridge of this kind is
          // destroyed.
          grid[(r & ~1) * GRID + (c & ~1)] |= 0x80;
        }
      // The map file holds a state but no hit points, so a bridge starts with the full points of
      // its state.
      s.hp = (int16_t)full_hp(s, s.state);
    }
  }
  int impact(int site, SHOT_RECORD* shot) {
    BRIDGE_SITE& s = g_sites[site];
    int sx, sy, range;
    uint32_t mask;
    if (!records[s.kind] || !land_shot_facts(shot, &sx, &sy, &mask, &range)) return -1;
    // An entry is 16 pixels wide and the grid starts 160 pixels, five cells, before the site. A
    // shot 20 pixels right of it gives 180 >> 4 = 11. Points before the grid come out negative and
    // are turned away below.
    int r = (sy - s.y + 160) >> 4, c = (sx - s.x + 160) >> 4;
    if (r < 0 || c < 0 || r >= GRID || c >= GRID || !(grids[s.kind][r * GRID + c] & 0x04)) return -1;
    const BUILDING_SITE_CELLS site_cells = cells(site);
    if (mask & BRIDGE_LAND_BIT) {
      // In int: a hit past the 16-bit hp must not wrap it positive.
      const int hp = s.hp - (int)shot->damage;
      s.hp = (int16_t)(hp < 1 ? 0 : hp);
      // One shot moves the bridge by one state at most, and damage beyond the remaining points is
      // lost: 10 points hit for 500 give the next state with its full points.
      if (hp < 1) {
        // State 3 is the last. The points are held at 1 and the shot goes on to the plain hit
        // reaction below.
        if (s.state == 3) {
          s.hp = 1;
        } else {
          ++s.state;
          s.hp = (int16_t)full_hp(s, s.state);
          // The state must be raised before this call, as set_quarter reads it from the site to
          // choose the bits.
          set_quarters(site, true, shot->owner);
          // If the local side sees none of the cells, seen_state keeps the old picture until
          // bridge_seen reports a look at the site.
          if (site_cells.local_sees()) show(site);
          const LAND_DESCDATA& d = state_record(s, s.state);
          site_cells.react(&s.last_reaction, d.on_damage, d.on_damage_sound, s.x, s.y, shot->owner);
          return d.explosion_type;
        }
      }
    }
    const LAND_DESCDATA& d = state_record(s, s.state);
    site_cells.react(&s.last_reaction, d.on_hit, d.on_hit_sound, s.x, s.y, shot->owner);
    return d.explosion_type;
  }
  int repair(int site) {
    BRIDGE_SITE& s = g_sites[site];
    // One step adds one point. In states 0 and 1 the points rise to full and the step that gets
    // there returns 0, so state 1 never goes back to 0. In states 2 and 3 they rise to twice the
    // full value: with m = 100 the step that would make 200 takes the bridge one state back, at
    // half that state's points.
    const int m = full_hp(s, s.state), hp = s.hp + 1;
    if (s.state <= 1) {
      s.hp = (int16_t)(hp < m ? hp : m);
      return hp < m;
    }
    // Twice the hp may lie past the 16-bit field: the step back comes at its top then.
    const int back = 2 * m < LAND_HP_MAX ? 2 * m : LAND_HP_MAX;
    if (hp < back) {
      s.hp = (int16_t)hp;
      return 1;
    }
    --s.state;
    s.hp = (int16_t)(full_hp(s, s.state) / 2);
    // Repair changes the quarters without wiping their cells, unlike a shot that breaks the
    // bridge.
    set_quarters(site, false, 0);
    if (cells(site).local_sees()) show(site);
    return 1;
  }
  void draw_bridge(int site) {
    const BRIDGE_SITE& s = g_sites[site];
    if (!records[s.kind]) return;
    const uint8_t* const* p = pictures[s.kind];
    // The picture is chosen by the state last seen, not the true one, so damage out of sight does
    // not show.
    int seen = s.seen_state & 3;
    VIEW_SPRITE sprite;
    auto add = [&](const uint8_t* picture, int layer, const uint16_t* palette) {
      if (!picture) return;
      memset(&sprite, 0, sizeof sprite);
      // Map points are turned into the slanted view: x - y across and half of x + y down. A site
      // at (320, 128) lies at (192, 224) before the camera is taken off.
      sprite.x = (int16_t)(s.x - s.y - g_field_view.camera_x);
      sprite.y = (int16_t)((s.x + s.y) / 2 - g_field_view.camera_y);
      sprite.depth = sprite.y;
      sprite.owner = BRIDGE_OWNER + (uint32_t)site;
      sprite.picture = reinterpret_cast<const RLE_SPRITE*>(picture);
      sprite.palette = palette;
      add_view_sprite(layer, &sprite);
    };
    // Pictures 0 and 1 are the part common to the states and its shadow. Each state adds a pair of
    // its own: seen state 2 takes pictures 6 and 7.
    add(p[0], (int)(levels[1] & 7), colours[s.kind]);
    add(p[2 + 2 * seen], (int)(levels[1] & 7), colours[s.kind]);
    add(p[1], 6, land_shadow_parameter());
    add(p[3 + 2 * seen], 6, land_shadow_parameter());
  }

  uint32_t levels[3] = {};
  // These blocks are owned here and released by free_graphics; the entries of pictures point into
  // them.
  uint8_t* records[BRIDGE_KINDS] = {};
  bool registered[BRIDGE_KINDS] = {};
  uint16_t colours[BRIDGE_KINDS][256] = {};
  int32_t types[BRIDGE_KINDS] = {};
  uint8_t grids[BRIDGE_KINDS][GRID_BYTES] = {};
  const uint8_t* pictures[BRIDGE_KINDS][10] = {};
  LAND_DESCDATA damage[BRIDGE_KINDS * 4];
};

LAND_MOST g_most;

}  // namespace

int bridge_site_used(int site) { return site_used(site); }
int bridge_impact(int site, SHOT_RECORD* shot) { return site_used(site) ? g_most.impact(site, shot) : -1; }
void bridge_seen(int site, int, int, uint32_t sides) {
  if (site_used(site) && (sides & g_game.local_side_bit) && g_sites[site].state != g_sites[site].seen_state)
    g_most.show(site);
}
int bridge_needs_repair(int site) {
  if (!site_used(site)) return 0;
  const BRIDGE_SITE& s = g_sites[site];
  // This matches repair: states 2 and 3 need work whatever their points, while state 1 is finished
  // at full points.
  return s.state > 1 || s.hp < g_most.full_hp(s, s.state);
}
int bridge_repair_step(int site) { return site_used(site) ? g_most.repair(site) : 0; }
int bridge_site_state(int site, int32_t* hp, int32_t* state) {
  if (!site_used(site)) return 0;
  *hp = g_sites[site].hp;
  *state = g_sites[site].state;
  return 1;
}
int bridge_destroyed(int site) { return site_used(site) ? g_sites[site].state == 3 : 1; }
void place_bridges() { g_most.place_all(); }
void draw_bridges() {
  for (int site = 0; site < BRIDGE_SITES && g_sites[site].kind >= 0; ++site) g_most.draw_bridge(site);
}
int write_bridge_records(SYSFILE* file) {
  for (int site = 0; site < BRIDGE_SITES && g_sites[site].kind >= 0; ++site) {
    const BRIDGE_SITE& s = g_sites[site];
    // The bytes lie as place_file_record reads them, low byte first, with the present state in
    // byte 6. Hit points are not written, so a bridge read back has the full points of its state.
    const uint8_t out[8] = {uint8_t(s.x), uint8_t(s.x >> 8), uint8_t(s.y), uint8_t(s.y >> 8), uint8_t(LAND_KIND_MOST),
                            uint8_t(s.kind), s.state, 0};
    if (sysfile_write(file, out, 8) != 8) return 0;
  }
  return 1;
}

BRIDGE_SITE* bridge_site_record(int site) { return site >= 0 && site < BRIDGE_SITES ? &g_sites[site] : nullptr; }
