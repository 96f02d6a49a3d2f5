// "vor": craters that explosions leave, on the 8-pixel grid anywhere on the map; every
// type is loaded; types form 16 groups of 8 variants. Destroyed craters follow the
// remembered-records rule and are not written back.
#include "world/land/kinds/craters.h"

#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/land_registry.h"
#include "world/land/kinds/picture_kinds.h"
#include "world/land/remembered_records.h"
#include "world/players/sides.h"

namespace {

// Places craters on the map and tracks which sides still believe in them. An explosion picks a
// random loaded variant of its group, stores a record and draws it if the local side knows of it.
// A later shot or wipe just marks the record destroyed and hands it to the remembered-records
// code, which later sight events consult again. The variant counts come from loading, so nothing
// can be added before the graphics are in.
constexpr uint16_t CRATER_DESTROYED = 0x80;
constexpr uint32_t CRATER_LAND_BIT = 0x20;
constexpr int CRATER_GROUPS = 16, CRATER_VARIANTS = 8;

class LAND_VOR : public LAND_PICTURE_KIND {
 public:
  LAND_VOR() : LAND_PICTURE_KIND("vor", LAND_KIND_VOR, "vor.rs2", "vor.pl", LAND_GRID_EIGHT, false) {}

  bool wants_all() const override { return true; }
  int load_graphics() override {
    memset(counts, 0, sizeof counts);
    if (!LAND_PICTURE_KIND::load_graphics()) return 0;
    // Counting stops at the first missing variant: with variants 0, 1 and 3 loaded the count is 2,
    // and variant 3 is not picked for new craters.
    for (int g = 0; g < CRATER_GROUPS; ++g)
      while (counts[g] < CRATER_VARIANTS && records[g * CRATER_VARIANTS + counts[g]]) ++counts[g];
    return 1;
  }
  void unload() override {
    memset(counts, 0, sizeof counts);
    LAND_PICTURE_KIND::unload();
  }
  int describe_bytes(uint16_t code, uint8_t bytes[3]) override {
    if (code & CRATER_DESTROYED) return 0;
    return LAND_PICTURE_KIND::describe_bytes(code, bytes);
  }
  uint32_t layers() const { return 1u << (levels[1] & 7); }
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override {
    if ((record->code & CRATER_DESTROYED) || !shot || !shot->description) return -1;
    if (!(shot->description->land_mask & CRATER_LAND_BIT)) return -1;
    int px, py, sx, sy;
    point_of(x, y, record, &px, &py);
    shot_position(shot, &sx, &sy);
    // A type whose radius was left at 0 is out of reach of shots, since the distance must be below
    // the radius.
    if (math_octagonal(sx - px, sy - py) >= radius[record->code & LAND_TYPE_MASK]) return -1;
    record->code |= CRATER_DESTROYED;
    land_record_destroyed(x, y, record, layers());
    return -1;
  }
  void cell_wiped(int x, int y, MAP_OBJECT_RECORD* record, int) override {
    if (record->code & CRATER_DESTROYED) return;
    record->code |= CRATER_DESTROYED;
    land_record_destroyed(x, y, record, layers());
  }
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    if (land_record_seen(x, y, record, sides, (record->code & CRATER_DESTROYED) != 0, layers()) == LAND_RECORD_DRAW)
      draw_record(x, y, record);
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    if (land_known_sides(record) & g_game.local_side_bit) LAND_PICTURE_KIND::draw_record(x, y, record);
  }
  // Ranks a crater by knowledge: 16 while a side in play sees its cell, then 6 intact or 4
  // destroyed if known, and 3 or 0 if no side in play knows it.
  int class_value(int x, int y, MAP_OBJECT_RECORD* record) override {
    bool destroyed = record->code & CRATER_DESTROYED;
    if (!(land_known_sides(record) & g_sides_in_play)) return destroyed ? 0 : 3;
    if (land_sides_seeing(x, y) & g_sides_in_play) return 16;
    return destroyed ? 4 : 6;
  }
  int type_of(int object_index) override { return object_index >> 3; }
  int parse_object_line(const char* key, LINE_TOKENIZER* tokens, int type) override {
    if (strcmp(key, "radius") != 0) return 0;
    if (records[type]) radius[type] = tokens->int_value[0];
    return 1;
  }

  void add(int x, int y, int group) {
    if (group < 0 || group >= CRATER_GROUPS || counts[group] == 0) return;
    // Snaps to points 4 past a multiple of 8, so x from 12 to 19 gives 20. Results below zero are
    // refused before the shifts to cells.
    int sx = ((x + 4) & ~7) + 4, sy = ((y + 4) & ~7) + 4;
    if (sx < 0 || sy < 0) return;
    int cx = sx >> 5, cy = sy >> 5;
    if (!map_cell_on_map(cx, cy)) return;
    // Map files alone set bits 4-7: one per quarter, forbidding craters there.
    int q = ((cx >> 4) & 1) + 2 * ((cy >> 4) & 1);
    if (g_map.flags[map_cell_index(cx, cy)] & (1u << (4 + q))) return;
    // The random step comes after the refusals above, so moving it would change later draws.
    uint32_t state = random_sync_step();
    // Scales a 15-bit draw to 0..count-1: with 5 variants, 20000 gives 100000 >> 15 = 3, so group
    // 2 yields type 19.
    int type = group * CRATER_VARIANTS + ((counts[group] * (int)((state >> 16) & 0x7FFF)) >> 15);
    uint16_t added = put_record(sx, sy, make_code(type, 0, 0), land_sides_seeing(cx, cy));
    if (added != MAP_NO_RECORD) draw_record(cx, cy, map_object(added));
  }

  int32_t radius[LAND_TYPES] = {};
  int counts[CRATER_GROUPS] = {};
};

LAND_VOR g_vor;

}  // namespace

void add_crater(int x, int y, int group) { g_vor.add(x, y, group); }
