// "dom": houses, the 200-entry site table placed from the map file. A house is a record in
// its cell's chain, a block of cells in the building layer and a "house" unit that owns its
// health; the kind data give the pictures of four damage states, the footprint and the
// damage effects.
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/sysfile.h"
#include "engine/files/tokenizer.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/unit_desc.h"
#include "world/land/buildings/building_records.h"
#include "world/land/buildings/building_site_cells.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_sites_seam.h"
#include "world/land/clipped_records.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/buildings/houses.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/view/view_sprites.h"

namespace {

// Keeps the houses of a map in g_sites and their kind data in g_dom. Map records fill the table
// from the front, load_graphics reads the kinds they name, description lines complete them, and
// place_all stamps the cells and creates the units. A shot's impact here gives only the boom type,
// as the health belongs to the unit. A new damage state is set by set_house_damage_state and takes
// effect on sight, picture and sound in apply_house_damage_state, so the two go in that order.
constexpr int HOUSE_KINDS = 240, GRID = 14, GRID_BYTES = GRID * GRID, PLACES = 16, PLACE_BYTES = 9;
// Bridges hold 1 to 32, so houses run from 33 to 232 and still fit the layer's byte.
constexpr uint8_t SITE_BASE = 33;   // building layer value of site 0
constexpr uint32_t CELL_STOPS_SIGHT = 0x800;
// The 196 grid bytes from 518 end at 714, where the two depths of 4 bytes each begin; the open
// state follows at 722 with the two centre bytes, then the count of places.
constexpr size_t AT_TYPE = 514, AT_GRID = 518, AT_DEPTHS = 714, AT_OPEN = 722, AT_PLACES = 725;

HOUSE_SITE g_sites[HOUSE_SITES];

// A free entry is known by MAP_NO_RECORD, not by zeros, so the table has to be filled explicitly
// before its first use.
void clear_sites() {
  for (HOUSE_SITE& s : g_sites) s = HOUSE_SITE{nullptr, MAP_NO_RECORD, 0, 0, 0, 0, 0, 0};
}
// The range test also ends the loops that count up until a site is not used, when all 200 entries
// are taken.
bool site_used(int site) { return site >= 0 && site < HOUSE_SITES && g_sites[site].record != MAP_NO_RECORD; }

struct HOUSE_PLACE {
  uint8_t facing;
  int16_t x, y, x2, y2;
};

// The fields up to the pictures come from the kind's record, the rest from description lines. The
// pictures are pointers into the loaded record and are valid only while it is held.
struct HOUSE_KIND {
  bool has_data;
  int32_t type;
  uint8_t grid[GRID_BYTES];
  int16_t depth[2];
  // The damage state in which apply_state lets sight through the marked cells.
  uint8_t open_state;
  int8_t centre_x, centre_y;
  uint32_t place_count;
  HOUSE_PLACE places[PLACES];
  uint8_t destroyed_state;
  uint16_t values[3];
  const uint8_t* pictures[4][4];
  char name[32];
  int32_t unload_hp, unload_delay;
  ARMOUR_TABLE armour, protection;
  int32_t bonus_sight, bonus_shot_range, bonus_shot_dead_zone;
  int32_t select_type;
};

// The cast restores the sign: the bytes FF FF give -1.
int16_t i16_at(const uint8_t* p) { return (int16_t)(p[0] | p[1] << 8); }

class LAND_DOM : public LAND_BASE {
 public:
  LAND_DOM() : LAND_BASE("dom", LAND_KIND_DOM) {
    land_register_levels(LAND_KIND_DOM, levels);
    clear_sites();
    reset_descriptions();
  }
  void reset_descriptions() override {
    for (LAND_DESCDATA& d : damage) descdata_init(&d);
  }
  ~LAND_DOM() override { land_register_levels(LAND_KIND_DOM, nullptr); }

  int load_graphics() override {
    free_graphics();
    uint8_t want[HOUSE_KINDS] = {};
    for (int s = 0; site_used(s); ++s) want[g_sites[s].kind] = 1;
    const auto read = [this](int k, const uint8_t* r, size_t size) { return read_kind(k, r, size); };
    if (!load_building_records("houses.rs2", HOUSE_KINDS, want, records, colours, registered, read)) return fail();
    return 1;
  }
  // The record's fields from offset 514 on, in the file's order; pictures point into it.
  int read_kind(int k, const uint8_t* r, size_t size) {
    HOUSE_KIND& h = kinds[k];
    // The reset also drops the name, armour and bonuses set by description lines, so those lines
    // have to be read after the graphics.
    h = HOUSE_KIND{};
    h.select_type = -1;
    if (size < AT_PLACES + 4) return land_bad_record("houses.rs2", k, "record shorter than its fields");
    // Such a kind is no error: loading goes on, has_data stays false, and the other methods pass
    // over it.
    if (land_u32(r + AT_DEPTHS) == 65535) return 1;   // a kind without data
    h.type = (int32_t)land_u32(r + AT_TYPE);
    memcpy(h.grid, r + AT_GRID, GRID_BYTES);
    h.depth[0] = i16_at(r + AT_DEPTHS);
    h.depth[1] = i16_at(r + AT_DEPTHS + 4);
    h.open_state = r[AT_OPEN];
    h.centre_x = (int8_t)r[AT_OPEN + 1];
    h.centre_y = (int8_t)r[AT_OPEN + 2];
    uint32_t n = land_u32(r + AT_PLACES);
    size_t at = AT_PLACES + 4;
    // Dividing the bytes left, rather than multiplying n, keeps a huge count from overflowing the
    // test. A record of 750 bytes has 21 left after the count, room for two places.
    if (n > (size - at) / PLACE_BYTES) return land_bad_record("houses.rs2", k, "places past the record");
    h.place_count = n < PLACES ? n : PLACES;
    for (uint32_t p = 0; p < h.place_count; ++p) {
      const uint8_t* q = r + at + p * PLACE_BYTES;
      h.places[p] = HOUSE_PLACE{q[0], i16_at(q + 1), i16_at(q + 3), i16_at(q + 5), i16_at(q + 7)};
    }
    // The step uses the count in the file, not the one kept: with 20 places 16 are stored, but all
    // 180 bytes must be passed to reach the next field.
    at += (size_t)n * PLACE_BYTES;
    if (size - at < 7) return land_bad_record("houses.rs2", k, "record shorter than its fields");
    h.destroyed_state = r[at];
    // The house unit indexes the hp of states 0 .. 3 with it.
    if (h.destroyed_state < 1 || h.destroyed_state > 4) return land_bad_record("houses.rs2", k, "bad destroyed state");
    for (int v = 0; v < 3; ++v) h.values[v] = (uint16_t)(r[at + 1 + 2 * v] | r[at + 2 + 2 * v] << 8);
    at += 7;
    // Each of the 16 pictures has its length in front, and 0 means none. The tests keep at from
    // passing size, so size - at cannot wrap below zero.
    for (int state = 0; state < 4; ++state)
      for (int p = 0; p < 4; ++p) {
        if (size - at < 4) return land_bad_record("houses.rs2", k, "picture past the record");
        uint32_t n_bytes = land_u32(r + at);
        at += 4;
        if (n_bytes > size - at) return land_bad_record("houses.rs2", k, "picture past the record");
        h.pictures[state][p] = nullptr;
        if (n_bytes != 0) {
          // These are the layers draw_record uses: 7 for the first two pictures, the "level" layer
          // for the third, 6 for the shadow.
          uint32_t level = p < 2 ? 7 : p == 2 ? levels[1] : 6;
          if (!land_check_picture("houses.rs2", k, r + at, n_bytes, level)) return 0;
          h.pictures[state][p] = r + at;
        }
        at += n_bytes;
      }
    // Set last, so a kind whose record failed halfway is not taken for a complete one.
    h.has_data = true;
    return 1;
  }
  int fail(int = 0) {
    free_graphics();
    return 0;
  }
  // The session's end: the sites go with the graphics, so the next map starts empty.
  void unload() override {
    free_graphics();
    clear_sites();
  }
  void free_graphics() {
    for (int k = 0; k < HOUSE_KINDS; ++k) {
      mem_free(records[k]);
      records[k] = nullptr;
      if (registered[k]) pal_unregister(colours[k]);
      registered[k] = false;
      HOUSE_KIND& h = kinds[k];
      h.has_data = false;
      // The pictures pointed into the record just freed.
      memset(h.pictures, 0, sizeof h.pictures);
      h.type = -1;
    }
  }
  // The land kind sits above bit 11 and the site in the low eight bits, which hold all 200 sites.
  // draw_record and describe_record take the site back out with 0xFF.
  uint16_t make_code(int site, int, int) override { return (uint16_t)(LAND_KIND_DOM << 11 | (site & 0xFF)); }
  int describe_record(int, int, MAP_OBJECT_RECORD* record, uint8_t out[8]) override {
    int site = record->code & 0xFF;
    if (!site_used(site)) return 0;
    const HOUSE_SITE& s = g_sites[site];
    // The same eight bytes that place_file_record reads, with the present state in place of the
    // one first loaded.
    const uint8_t bytes[8] = {uint8_t(s.x), uint8_t(s.x >> 8), uint8_t(s.y), uint8_t(s.y >> 8), uint8_t(LAND_KIND_DOM),
                              uint8_t(s.kind), s.state, 0};
    memcpy(out, bytes, 8);
    return 1;
  }
  uint16_t put_record(int, int, uint16_t, uint32_t) override { return MAP_NO_RECORD; }
  uint16_t place_file_record(const uint8_t f[8], uint32_t sides) override {
    int x = (int16_t)(f[0] | f[1] << 8) & ~31, y = (int16_t)(f[2] | f[3] << 8) & ~31;
    int site = 0;
    while (site_used(site)) ++site;
    // Outside the interior, a kind no house has or a full table: kept as read.
    uint16_t added = MAP_NO_RECORD;
    // The map object is added before the entry is filled, so if no object can be had the site
    // stays free and the record is kept like the other refused ones.
    if (land_point_interior(x, y) && f[5] < HOUSE_KINDS && site < HOUSE_SITES)
      added = add_map_object(x, y, make_code(site, 0, 0), sides);
    if (added == MAP_NO_RECORD) {
      write_clipped_record(f);
      return MAP_NO_RECORD;
    }
    // The unit stays null until place_all. Byte 6 is taken without a range test, so a state past 3
    // can occur and the methods below allow for it.
    g_sites[site] = HOUSE_SITE{nullptr, added, (int16_t)x, (int16_t)y, f[5], f[6], f[6], 0};
    return added;
  }
  int impact_ground(int, int, MAP_OBJECT_RECORD*, SHOT_RECORD*) override { return -1; }
  void cell_wiped(int, int, MAP_OBJECT_RECORD*, int) override {}
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int, int, MAP_OBJECT_RECORD*, uint32_t) override {}
  int type_of(int k) override { return k >= 0 && k < HOUSE_KINDS && kinds[k].has_data ? kinds[k].type : -1; }
  void index_range(int* low, int* high) override {
    *low = 0;
    *high = HOUSE_KINDS;
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    int site = record->code & 0xFF;
    if (!site_used(site)) return;
    const HOUSE_SITE& s = g_sites[site];
    const HOUSE_KIND& h = kinds[s.kind];
    // The seen state indexes four rows of pictures, so a house with a state past 3 is not drawn.
    if (!h.has_data || s.seen_state > 3) return;
    const uint8_t* const* p = h.pictures[s.seen_state];
    // The slanted view again, from cells instead of pixels: cell (10, 4) lies at (192, 224) before
    // the camera is taken off.
    const int sx = (x - y) * 32 - g_field_view.camera_x, sy = (x + y) * 16 - g_field_view.camera_y;
    // The sprites belong to the map object, and show names the same owner when it removes them.
    const uint32_t owner = map_object_owner(map_object_index(record));
    auto add = [&](const uint8_t* picture, int layer, int depth, const uint16_t* palette) {
      if (!picture) return;
      VIEW_SPRITE sprite;
      memset(&sprite, 0, sizeof sprite);
      sprite.x = (int16_t)sx;
      sprite.y = (int16_t)sy;
      sprite.depth = (int16_t)depth;
      sprite.owner = owner;
      sprite.picture = reinterpret_cast<const RLE_SPRITE*>(picture);
      sprite.palette = palette;
      add_view_sprite(layer, &sprite);
    };
    // The two upper pictures have depths of their own, so that other sprites can be sorted between
    // them.
    add(p[0], 7, sy + h.depth[0], colours[s.kind]);
    add(p[1], 7, sy + h.depth[1], colours[s.kind]);
    add(p[2], (int)(levels[1] & 7), sy, colours[s.kind]);
    add(p[3], 6, sy, land_shadow_parameter());
  }
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    return strcmp(key, "level") == 0 && land_parse_level(tokens, &levels[1]);
  }
  int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int k) override {
    // Lines for a kind without data are accepted and dropped.
    if (k < 0 || k >= HOUSE_KINDS || !kinds[k].has_data) return 1;
    HOUSE_KIND& h = kinds[k];
    if (!strcmp(key, "name")) {
      // At most 31 characters are kept, which leaves room for the closing zero.
      const size_t n = strnlen(tokens->raw_text[0], sizeof h.name - 1);
      memcpy(h.name, tokens->raw_text[0], n);
      h.name[n] = 0;
      return 1;
    }
    if (!strcmp(key, "armor")) return parse_armor(0, tokens, h.armour);
    if (!strcmp(key, "protection")) return parse_armor(0, tokens, h.protection);
    if (!strcmp(key, "seltype")) {
      int t = parse_select_unit_type(tokens->lower_text[0]);
      if (t == -1) return 0;
      h.select_type = t;
      return 1;
    }
    const struct {
      const char* key;
      int32_t* value;
    } integers[] = {{"unloadhp", &h.unload_hp},
                    {"unloaddelay", &h.unload_delay},
                    {"bonus_sight", &h.bonus_sight},
                    {"bonus_shotrange", &h.bonus_shot_range},
                    {"bonus_shotdeadzone", &h.bonus_shot_dead_zone}};
    for (const auto& i : integers)
      if (!strcmp(key, i.key)) {
        *i.value = tokens->int_value[0];
        return 1;
      }
    // A key not handled above goes to the four damage records of the kind.
    return descdata_apply_line(4, &damage[k * 4], key, tokens);
  }

  // The damage record of the site's state; null for a state past 3 (such a house has none).
  const LAND_DESCDATA* state_record(const HOUSE_SITE& s, int state) const {
    return state >= 0 && state <= 3 ? &damage[s.kind * 4 + state] : nullptr;
  }
  int hp(const HOUSE_SITE& s, int state) const { return damage[s.kind * 4 + state].hp; }
  // The walk over cells reaches 5 to each side and a house only 3, so it covers the whole
  // footprint; the layer value keeps other buildings out.
  BUILDING_SITE_CELLS cells(int site) const {
    return BUILDING_SITE_CELLS{g_sites[site].x >> 5, g_sites[site].y >> 5, site + SITE_BASE};
  }
  void show(int site) {
    HOUSE_SITE& s = g_sites[site];
    MAP_OBJECT_RECORD* record = map_object(s.record);
    // With no map object there is nothing to draw, but the seen state still follows, or each later
    // look would find a change again.
    if (!record) {
      s.seen_state = s.state;
      return;
    }
    show_building_site(&s.seen_state, s.state, map_object_owner(s.record), 1u << (levels[1] & 7) | 1u << 6 | 1u << 7,
                       [&] { draw_record(s.x >> 5, s.y >> 5, record); });
  }

  void place_all() {
    DESC* house = nullptr;
    bool looked = false;
    for (int site = 0; site_used(site); ++site) {
      HOUSE_SITE& s = g_sites[site];
      const HOUSE_KIND& h = kinds[s.kind];
      if (h.has_data)
        for (int r = 0; r < GRID; ++r)
          for (int c = 0; c < GRID; ++c) {
            // The 14 entries cover 7 cells, from 3 before the site to 3 after it. One entry with
            // 0x40 is enough to give its cell to the house.
            int x = (s.x >> 5) + c / 2 - 3, y = (s.y >> 5) + r / 2 - 3;
            if ((h.grid[r * GRID + c] & 0x40) && map_cell_on_map(x, y))
              g_map.buildings[map_cell_index(x, y)] = (uint8_t)(site + SITE_BASE);
          }
      // The description is searched for once, at the first house, whether or not it is found.
      if (!looked) {
        looked = true;
        if (!find_desc(&g_units, "house", &house, 0, 0)) house = nullptr;
      }
      // Without it the cells are still stamped and the house is drawn, but it has no unit and
      // counts as destroyed.
      if (!house) continue;
      // The unit's health field is 16-bit: the sum is held at its top.
      int64_t health = 0;
      // Health is the sum of the points of the present state and those after it: with 100, 80, 60
      // and 40, a house placed in state 1 gets 180. A state past 3 adds nothing.
      for (int state = s.state; state <= 3; ++state) health += hp(s, state);
      if (health > LAND_HP_MAX) health = LAND_HP_MAX;
      s.unit = create_unit(static_cast<UNIT_DESC*>(house), UNIT_OWNER_NOBODY);
      if (!s.unit) continue;
      // The placement carries the site index along with the position, which ties the unit to its
      // house.
      PLACEMENT_RECORD placement{99, 0, (uint16_t)health, 0, {0, 0}, s.x, s.y, site};
      place(s.unit, &placement);
    }
  }
  int impact(int site, SHOT_RECORD* shot) {
    const HOUSE_SITE& s = g_sites[site];
    const LAND_DESCDATA* d = state_record(s, s.state);
    int sx, sy, range;
    uint32_t mask;
    if (!kinds[s.kind].has_data || !d || !land_shot_facts(shot, &sx, &sy, &mask, &range)) return -1;
    // The grid starts 96 pixels, three cells, before the site, with 16 pixels per entry: a shot 20
    // pixels right of it gives 116 >> 4 = 7.
    int r = (sy - s.y + 96) >> 4, c = (sx - s.x + 96) >> 4;
    if (r < 0 || c < 0 || r >= GRID || c >= GRID || !(kinds[s.kind].grid[r * GRID + c] & 0x40)) return -1;
    return d->explosion_type;
  }
  int damage_level(int site, int health) const {
    const HOUSE_SITE& s = g_sites[site];
    // The limits add up from the last state, the reverse of the sum in place_all. With points of
    // 100, 80, 60 and 40, health up to 40 is state 3, up to 100 state 2, up to 180 state 1, and
    // more is state 0.
    int limit = hp(s, 3);
    if (health <= limit) return 3;
    limit += hp(s, 2);
    if (health <= limit) return 2;
    limit += hp(s, 1);
    return health <= limit ? 1 : 0;
  }
  int info(int site, HOUSE_KIND_INFO* out) const {
    const HOUSE_SITE& s = g_sites[site];
    if (s.kind >= HOUSE_KINDS || !kinds[s.kind].has_data) return 0;
    const HOUSE_KIND& h = kinds[s.kind];
    // Filled as a local and copied at the end, so the caller's struct is untouched when 0 is
    // returned.
    HOUSE_KIND_INFO i{};
    i.site_x = s.x;
    i.site_y = s.y;
    i.places = (int32_t)h.place_count;
    i.entry_dx = h.centre_x;
    i.entry_dy = h.centre_y;
    for (uint32_t p = 0; p < h.place_count; ++p)
      i.place[p] = HOUSE_PLACE_INFO{h.places[p].facing, h.places[p].x, h.places[p].y, h.places[p].x2, h.places[p].y2};
    i.destroyed_state = h.destroyed_state;
    for (int state = 0; state < 4; ++state) i.hp[state] = hp(s, state);
    i.unload_hp = h.unload_hp;
    i.unload_delay = h.unload_delay;
    // The armour, protection and name are handed out as pointers into kinds, so they show whatever
    // a later load writes there.
    i.armour = &h.armour;
    i.protection = &h.protection;
    i.bonus_sight = h.bonus_sight;
    i.bonus_shot_range = h.bonus_shot_range;
    i.bonus_shot_dead_zone = h.bonus_shot_dead_zone;
    i.select_type = h.select_type;
    i.name = h.name;
    *out = i;
    return 1;
  }
  void apply_state(int site, int player) {
    HOUSE_SITE& s = g_sites[site];
    const HOUSE_KIND& h = kinds[s.kind];
    // Only the exact open state clears the flags, so a house that skips it keeps blocking sight.
    // The loops visit the top left entry of each cell, where the 0x04 mark counts.
    if (h.has_data && s.state == h.open_state)
      for (int r = 0; r < GRID; r += 2)
        for (int c = 0; c < GRID; c += 2) {
          int x = (s.x >> 5) + c / 2 - 3, y = (s.y >> 5) + r / 2 - 3;
          if ((h.grid[r * GRID + c] & 0x04) && land_point_interior(x * 32, y * 32))
            g_map.flags[map_cell_index(x, y)] &= ~CELL_STOPS_SIGHT;
        }
    const BUILDING_SITE_CELLS site_cells = cells(site);
    // A change out of sight leaves seen_state alone, and house_seen repaints the house later.
    if (site_cells.local_sees()) show(site);
    // Null for a state past 3, in which case there is no explosion or sound.
    const LAND_DESCDATA* d = state_record(s, s.state);
    if (d) site_cells.react(&s.last_reaction, d->on_damage, d->on_damage_sound, s.x, s.y, player);
  }

  uint32_t levels[3] = {};
  uint8_t* records[HOUSE_KINDS] = {};
  bool registered[HOUSE_KINDS] = {};
  uint16_t colours[HOUSE_KINDS][256] = {};
  // Kept apart from the records because the description lines write here too; free_graphics clears
  // only has_data, the type and the pictures.
  HOUSE_KIND kinds[HOUSE_KINDS] = {};
  LAND_DESCDATA damage[HOUSE_KINDS * 4];
};

LAND_DOM g_dom;

}  // namespace

int house_site_used(int site) { return site_used(site); }
int house_impact(int site, SHOT_RECORD* shot) { return site_used(site) ? g_dom.impact(site, shot) : -1; }
// Repaints only when a side in the mask is the local one and the state has changed since it last
// looked.
void house_seen(int site, int, int, uint32_t sides) {
  if (site_used(site) && (sides & g_game.local_side_bit) && g_sites[site].state != g_sites[site].seen_state)
    g_dom.show(site);
}
int house_destroyed(int site) {
  if (!site_used(site) || !g_sites[site].unit) return 1;
  return (g_sites[site].unit->flags & UNIT_FLAG_DEAD) != 0;
}
// Tests the range but not whether the site is in use, so a unit stored by set_house_site_unit is
// found on a free entry too.
UNIT* house_site_unit(int site) { return site >= 0 && site < HOUSE_SITES ? g_sites[site].unit : nullptr; }
void set_house_site_unit(int site, UNIT* unit) {
  if (site >= 0 && site < HOUSE_SITES) g_sites[site].unit = unit;
}
void place_houses() { g_dom.place_all(); }

int get_house_damage_level(int site, int health) { return site_used(site) ? g_dom.damage_level(site, health) : 0; }
// Stores the state and nothing else. Other states are ignored, so indexing the damage records by a
// state set here stays within the four.
void set_house_damage_state(int site, int state) {
  if (site_used(site) && state >= 0 && state <= 3) g_sites[site].state = (uint8_t)state;
}
void apply_house_damage_state(int site, int changed, int player) {
  if (changed && site_used(site)) g_dom.apply_state(site, player);
}
int collect_house_cell_bits(int site) {
  if (!site_used(site)) return 0;
  int bits = 0;
  // The low four flag bits are the quarters of a cell, the same ones bridges set; the result has a
  // bit when at least one cell of the house has it.
  g_dom.cells(site).each([&](int x, int y) { bits |= (int)(g_map.flags[map_cell_index(x, y)] & 0xF); });
  return bits;
}
int collect_house_fog_bits(int site) {
  if (!site_used(site)) return 0;
  int bits = 0;
  g_dom.cells(site).each([&](int x, int y) { bits |= (int)(g_map.fog[map_cell_index(x, y)] & 0xF); });
  return bits;
}
int house_kind_info(int site, HOUSE_KIND_INFO* info) { return site_used(site) ? g_dom.info(site, info) : 0; }
int house_state(int site) { return site_used(site) ? g_sites[site].state : -1; }
int house_seen_state(int site) { return site_used(site) ? g_sites[site].seen_state : -1; }
uint32_t house_last_reaction(int site) { return site_used(site) ? g_sites[site].last_reaction : 0; }

// Free entries are returned as well; only a site outside the table gives null.
HOUSE_SITE* house_site_record(int site) { return site >= 0 && site < HOUSE_SITES ? &g_sites[site] : nullptr; }
