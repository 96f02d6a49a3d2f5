// "ponton": one-cell floating bridge sections at cell corners in the map's interior, six
// groups of eight variants; sunk, they follow the remembered-records rule and the cell is
// water again.
#include "world/land/buildings/pontoons.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "game/game_state.h"
#include "world/effects/effect_pools.h"
#include "world/land/clipped_records.h"
#include "world/land/kinds/destroyables.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/land/remembered_records.h"
#include "world/view/view_sprites.h"

namespace {

// Runs the pontoon land kind: pictures are loaded and counted per group, records come from map
// data or from build, and a close enough hit can sink them. A record's code holds the kind from
// bit 11 up, the sunk mark in bit 7 and the picture type below it. Cell flags go along with the
// record: build swaps the blocked quarters for CELL_PONTOON, and cell_wiped swaps them back before
// it wipes the cell. Graphics must be loaded before build, which picks a variant by the counts
// made there.
constexpr uint16_t PONTOON_SUNK = 0x80;
constexpr uint32_t PONTOON_LAND_BIT = 0x800;
constexpr int PONTOON_LOADED = 48, PONTOON_GROUPS = 6, PONTOON_VARIANTS = 8;

class LAND_PONTON : public LAND_BASE {
 public:
  LAND_PONTON() : LAND_BASE("ponton", LAND_KIND_PONTON) {
    land_register_levels(LAND_KIND_PONTON, levels);
    reset_descriptions();
  }
  void reset_descriptions() override { descdata_init(&damage); }
  // The registry was given a pointer to this object's levels, so it is taken back before they go.
  ~LAND_PONTON() override { land_register_levels(LAND_KIND_PONTON, nullptr); }

  int load_graphics() override {
    // A reload first gives back the earlier pictures and colours; the failure exits below use the
    // same call, so a failed load leaves nothing half loaded.
    unload();
    if (!pal_register(PAL_KIND_TERRAIN, "pont.pl", colours)) return 0;
    registered = true;
    uint8_t want[PONTOON_LOADED];
    memset(want, 1, sizeof want);
    VFS_OPEN_FILE file;
    if (!file_open_checked("pont.rs2", &file.handle, 0) || !rs2_load_records(&file.handle, pictures, want, PONTOON_LOADED)) {
      unload();
      return 0;
    }
    // A missing picture passes; one that is present must fit the size of its own memory block.
    for (int t = 0; t < PONTOON_LOADED; ++t)
      if (pictures[t] && !land_check_picture("pont.rs2", t, pictures[t], mem_size(pictures[t]), levels[1])) {
        unload();
        return 0;
      }
    // Counts the unbroken run from a group's first variant: with variants 0, 1 and 3 present the
    // count is 2, and build never picks variant 3.
    for (int g = 0; g < PONTOON_GROUPS; ++g)
      while (counts[g] < PONTOON_VARIANTS && pictures[g * PONTOON_VARIANTS + counts[g]]) ++counts[g];
    return 1;
  }
  void unload() override {
    for (uint8_t*& p : pictures) {
      mem_free(p);
      p = nullptr;
    }
    memset(counts, 0, sizeof counts);
    // Only a registration that succeeded is undone, so unload can run twice or after a failed
    // pal_register.
    if (registered) pal_unregister(colours);
    registered = false;
  }
  uint16_t make_code(int a, int, int) override { return (uint16_t)(LAND_KIND_PONTON << 11 | (a & 0x7F)); }
  int describe_record(int x, int y, MAP_OBJECT_RECORD* record, uint8_t out[8]) override {
    if (record->code & PONTOON_SUNK) return 0;
    const int px = x * 32, py = y * 32;
    const uint8_t bytes[8] = {uint8_t(px), uint8_t(px >> 8), uint8_t(py), uint8_t(py >> 8), uint8_t(LAND_KIND_PONTON),
                              uint8_t(record->code & 0x7F), 0, 0};
    memcpy(out, bytes, 8);
    return 1;
  }
  uint16_t put_record(int x, int y, uint16_t code, uint32_t sides) override {
    // Rounds pixels down to the cell corner: 70 becomes 64.
    return add_map_object(x & ~31, y & ~31, code, sides);
  }
  uint16_t place_file_record(const uint8_t f[8], uint32_t sides) override {
    // The coordinates are signed 16-bit, low byte first: F0 FF is -16, which rounds down to -32.
    int px = (int16_t)(f[0] | f[1] << 8) & ~31, py = (int16_t)(f[2] | f[3] << 8) & ~31;
    uint16_t added = land_point_interior(px, py) ? add_map_object(px, py, make_code(f[5], 0, 0), sides) : MAP_NO_RECORD;
    // A record outside the interior or refused by add_map_object goes to the clipped file, so it
    // is not dropped.
    if (added == MAP_NO_RECORD) write_clipped_record(f);
    return added;
  }
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* record, SHOT_RECORD* shot) override {
    int sx, sy, range;
    uint32_t mask;
    if ((record->code & PONTOON_SUNK) || !land_shot_facts(shot, &sx, &sy, &mask, &range)) return -1;
    const int cx = x * 32 + 16, cy = y * 32 + 16;
    // Distance runs from the cell's centre, and the radius itself already misses: with 16, a
    // distance of 15 hits.
    if (math_octagonal(sx - cx, sy - cy) >= radius) return -1;
    // Only shots whose mask has this bit sink the pontoon; others just show the hit effect.
    if (mask & PONTOON_LAND_BIT) {
      cell_wiped(x, y, record, shot->owner);
      explosion_spec_fire(&damage.on_damage, cx, cy, shot->owner);
    } else {
      explosion_spec_fire(&damage.on_hit, cx, cy, shot->owner);
    }
    return damage.explosion_type;
  }
  void cell_wiped(int x, int y, MAP_OBJECT_RECORD* record, int player) override {
    if (record->code & PONTOON_SUNK) return;   // the wipe below reaches it again
    record->code |= PONTOON_SUNK;
    land_record_destroyed(x, y, record, 1u << (levels[1] & 7));
    uint32_t& flags = g_map.flags[map_cell_index(x, y)];
    // Without the pontoon flag the cell's passability is left alone and nothing is wiped.
    if (!(flags & CELL_PONTOON)) return;
    flags = (flags & ~CELL_PONTOON) | CELL_BLOCKED_QUARTERS;
    wipe_cell(x, y, 15, 1, player);
  }
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    if (land_record_seen(x, y, record, sides, (record->code & PONTOON_SUNK) != 0, 1u << (levels[1] & 7)) ==
        LAND_RECORD_DRAW)
      draw_record(x, y, record);
  }
  int type_of(int t) override { return t >> 3; }
  void index_range(int* low, int* high) override {
    *low = 0;
    *high = 128;
  }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    int type = record->code & 0x7F;
    // The code has room for types up to 127, but only the first 48 can have pictures.
    if (!(land_known_sides(record) & g_game.local_side_bit) || type >= PONTOON_LOADED || !pictures[type]) return;
    VIEW_SPRITE sprite;
    land_sprite_at(&sprite, x * 32, y * 32, pictures[type], colours, map_object_owner(map_object_index(record)));
    add_view_sprite((int)(levels[1] & 7), &sprite);
  }
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    if (strcmp(key, "level") == 0) return land_parse_level(tokens, &levels[1]);
    if (strcmp(key, "radius") == 0) {
      radius = (uint8_t)tokens->int_value[0];
      return 1;
    }
    return descdata_parse_key(&damage, 0, key, tokens) != -1;
  }

  int build(int x, int y) {
    if (!map_cell_on_map(x, y)) return 0;
    int code = (int)((g_map.flags[map_cell_index(x, y)] & CELL_CROSSING_MASK) >> CELL_CROSSING_SHIFT);
    // Crossing codes 1 to 6 stand for groups 0 to 5. Leaving here, before random_sync_step, keeps
    // the shared generator untouched for cells without a crossing.
    if (code < 1 || code > PONTOON_GROUPS) return 0;
    int group = code - 1;
    uint32_t state = random_sync_step();
    // Scales a 15-bit random value to the group's count: with 8 variants, 20000 gives 160000 >> 15
    // = 4, so group 2 yields type 20.
    int type = group * PONTOON_VARIANTS + ((counts[group] * (int)((state >> 16) & 0x7FFF)) >> 15);
    uint16_t added = put_record(x * 32, y * 32, make_code(type, 0, 0), land_sides_seeing(x, y));
    // The flags change only after the record exists, so a refused record leaves the cell blocked.
    if (added == MAP_NO_RECORD) return 0;
    draw_record(x, y, map_object(added));
    uint32_t& flags = g_map.flags[map_cell_index(x, y)];
    flags = (flags & ~CELL_BLOCKED_QUARTERS) | CELL_PONTOON;
    return 1;
  }

  uint32_t levels[3] = {};
  uint16_t colours[256] = {};
  bool registered = false;
  uint8_t radius = 16;
  // One entry for each value of the 7-bit type, so a masked code cannot index past the end.
  uint8_t* pictures[128] = {};
  int counts[PONTOON_GROUPS] = {};
  LAND_DESCDATA damage;
};

LAND_PONTON g_ponton;

}  // namespace

int build_pontoon_at(int x, int y) { return g_ponton.build(x, y); }
