// "unit": the remains of destroyed units, records at cell corners pointing into a ring of
// 1024 entries, drawn by the dead unit's description, never written back and the first
// records the pool gives up.
#include <cstring>

#include "engine/files/tokenizer.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "world/descriptions/unit_desc.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/land/remembered_records.h"
#include "world/map/land_unit.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

// Keeps what is left of destroyed units in a ring of entries, each tied to a map record whose code
// holds the entry's number. The entry gives the exact point, the variant and the description that
// draws it; the record gives the cell and which sides know of it. leave_remains fills an entry,
// places its record and draws it. A null description marks an entry as free, and removal_notice
// sets it when the record goes.
REMAINS_ENTRY g_remains[REMAINS_RING_SIZE] = {};
// The entry used last; the next search starts one past it.
uint32_t g_remains_position = 0;

namespace {

// Eleven bits reach 2047, beyond the end of the ring, so a number taken from a code is
// range-checked before use.
constexpr uint16_t REMAINS_INDEX_MASK = 0x7FF;

REMAINS_ENTRY* entry_of(uint16_t code) {
  uint32_t i = code & REMAINS_INDEX_MASK;
  return i < (uint32_t)REMAINS_RING_SIZE && g_remains[i].description ? &g_remains[i] : nullptr;
}

class LAND_UNIT : public LAND_BASE {
 public:
  LAND_UNIT() : LAND_BASE("unit", LAND_KIND_UNIT) { land_register_levels(LAND_KIND_UNIT, levels); }
  ~LAND_UNIT() override { land_register_levels(LAND_KIND_UNIT, nullptr); }

  int load_graphics() override { return 1; }
  void unload() override {}
  uint16_t make_code(int a, int, int) override { return (uint16_t)(LAND_KIND_UNIT << 11 | (a & REMAINS_INDEX_MASK)); }
  int describe_record(int, int, MAP_OBJECT_RECORD*, uint8_t*) override { return 0; }
  uint16_t put_record(int x, int y, uint16_t code, uint32_t sides) override {
    if (x < 0 || y < 0 || !map_cell_on_map(x >> 5, y >> 5)) return MAP_NO_RECORD;
    // The record keeps just the cell corner; drawing takes the exact point from the ring entry.
    return add_map_object(x & ~31, y & ~31, code, sides);
  }
  // Remains in the map file are dropped, not clipped.
  uint16_t place_file_record(const uint8_t*, uint32_t) override { return MAP_NO_RECORD; }
  int impact_ground(int, int, MAP_OBJECT_RECORD*, SHOT_RECORD*) override { return -1; }
  void cell_wiped(int x, int y, MAP_OBJECT_RECORD* record, int) override { remove_map_object(x, y, record); }
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides) override {
    if (land_record_seen(x, y, record, sides, false, 0) == LAND_RECORD_DRAW) draw_record(x, y, record);
  }
  int type_of(int) override { return 0; }
  void index_range(int* low, int* high) override { *low = *high = 0; }
  void draw_record(int, int, MAP_OBJECT_RECORD* record) override {
    REMAINS_ENTRY* e = entry_of(record->code);
    // Needs both a live entry and a local side that knows of the record, so unseen remains are not
    // given away.
    if (!e || !(land_known_sides(record) & g_game.local_side_bit)) return;
    VIEW_SPRITE request;
    memset(&request, 0, sizeof request);
    request.x = (int16_t)(e->x - e->y - g_field_view.camera_x);
    request.y = (int16_t)((e->x + e->y) / 2 - g_field_view.camera_y);
    request.depth = request.y;
    request.owner = map_object_owner(map_object_index(record));
    e->description->draw_remains(&request, e->variant, (int)(levels[1] & 7));
  }
  void removal_notice(int, int, MAP_OBJECT_RECORD* record) override {
    uint32_t i = record->code & REMAINS_INDEX_MASK;
    // Frees the entry for leave_remains and makes entry_of answer null for its number.
    if (i < (uint32_t)REMAINS_RING_SIZE) g_remains[i].description = nullptr;
  }
  int class_value(int x, int y, MAP_OBJECT_RECORD* record) override {
    // Gives 2 when no side in play knows of the remains, 5 when one does but none sees the cell
    // now, and 16 when one sees it.
    if (!(land_known_sides(record) & g_sides_in_play)) return 2;
    return (land_sides_seeing(x, y) & g_sides_in_play) ? 16 : 5;
  }
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    if (strcmp(key, "level") != 0) return 0;
    levels[1] = (uint32_t)tokens->int_value[0];
    return 1;
  }

  uint32_t levels[3] = {};
};

LAND_UNIT g_unit;

}  // namespace

void leave_remains(UNIT_DESC* description, int x, int y, uint32_t variant, uint32_t sides) {
  if (!description) return;
  uint32_t start = (g_remains_position + 1) % REMAINS_RING_SIZE, at = start;
  // Stops at the first free entry, or back at the start after a full turn. After entry 1023 the
  // search wraps to 0.
  while (g_remains[at].description) {
    at = (at + 1) % REMAINS_RING_SIZE;
    if (at == start) break;
  }
  g_remains_position = at;
  REMAINS_ENTRY& e = g_remains[at];
  // A full ring: the oldest remains give way (the removal notice frees the entry).
  if (e.description && e.record) {
    uint16_t index = map_object_index(e.record);
    if (index != MAP_NO_RECORD) remove_map_object(e.x >> 5, e.y >> 5, e.record);
  }
  e.description = description;
  // Cleared until the new record exists, so the entry does not keep the pointer of the record it
  // had before.
  e.record = nullptr;
  e.x = (int16_t)x, e.y = (int16_t)y;
  e.variant = (uint16_t)variant;
  uint16_t added = g_unit.put_record(x, y, g_unit.make_code((int)at, 0, 0), sides);
  if (added == MAP_NO_RECORD) {
    // Without a record no removal notice would come, so the entry is freed here.
    e.description = nullptr;
    return;
  }
  // Kept so that a full ring can later remove this record from the map.
  e.record = map_object(added);
  g_unit.draw_record(x >> 5, y >> 5, e.record);
}
