// Entry functions of the mission-file fuzzers: the start units of mis_mapunits and the
// support groups of mis_support read from a buffer, with a names table and descriptions
// of the unit classes that carry crews and passengers, on a 64-cell map. The corpus
// replay test in tests/world calls the same functions.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/file_inputs.h"
#include "units/unit_occupancy.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/map/mission_units.h"
#include "world/players/support_groups.h"

namespace mission_inputs {

using file_inputs::FEED_RESULT;
using file_inputs::read_reported;

// The type names the seeds index (tools/fuzz_corpus writes them in this order); index 8
// names no description.
inline const char* const kNames[] = {"tank", "rifle", "gun", "crew", "van", "jeep", "mg", "crate", "gone"};
constexpr uint32_t kNameCount = 9;

class FUZZ_DESC : public UNIT_DESC {
 public:
  FUZZ_DESC(const char* name, const char* keyword, uint32_t bits, int capacity)
      : UNIT_DESC(name), keyword_(keyword), capacity_(capacity) {
    flags |= bits;
    health = 30000;
    ammo1 = 3;
    ammo2 = 60000;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return keyword_ ? unit_object_create(keyword_, display_name) : nullptr; }
  int load_graphics() override { return 1; }
  int capacity() override { return capacity_; }
  int may_take(UNIT_DESC* other) override { return capacity_ && other && (other->flags & SOLDIER_DESC_CLASS_BIT); }

 private:
  const char* keyword_;
  int capacity_;
};

// The descriptions in the units collection and the map, for one feed.
struct WORLD {
  static constexpr uint32_t VEHICLE = VEHICLE_DESC_CLASS_BIT | ENGINE_DESC_CLASS_BIT;
  FUZZ_DESC descs[8] = {
      {"tank", "tank", VEHICLE | TANK_DESC_CLASS_BIT, 0},
      {"rifle", "guner", SOLDIER_DESC_CLASS_BIT | GUNER_DESC_CLASS_BIT, 0},
      {"gun", "atg", TOWGUN_DESC_CLASS_BIT | ATG_DESC_CLASS_BIT, 2},
      {"crew", nullptr, SOLDIER_DESC_CLASS_BIT | ART_DESC_CLASS_BIT, 0},
      {"van", "furg", VEHICLE | FURG_DESC_CLASS_BIT, 10},
      {"jeep", "jeep", VEHICLE | JEEP_DESC_CLASS_BIT, 200},   // more than the class holds
      {"mg", "machine", MACHINE_DESC_CLASS_BIT, 1},
      {"crate", "crate", CRATE_DESC_CLASS_BIT, 0},
  };
  uint8_t names[kNameCount * UNIT_NAME_FIELD] = {};
  DESC* saved = nullptr;

  WORLD() {
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 64;
    occupancy_clear_counts();
    saved = g_units.first;
    for (FUZZ_DESC& d : descs) {
      d.next = g_units.first;
      g_units.first = &d;
    }
    for (uint32_t i = 0; i < kNameCount; ++i) std::strncpy(reinterpret_cast<char*>(names + 16 * i), kNames[i], 16);
  }
  ~WORLD() {
    free_units();
    g_units.first = saved;
  }
  UNIT_NAMES table() const { return UNIT_NAMES{names, kNameCount}; }
};

// mis_mapunits: read, every unit in the interior with its crews and passengers within
// their places; a refused file reported; the units put on the map mark exactly their
// count, and deleted leave the occupancy and unit-id layers empty.
inline FEED_RESULT feed_mapunits(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  WORLD world;
  result = read_reported([&] { return read_mission_units_bytes(world.table(), data, size) == 1; },
                         "a refused unit file was not reported");
  for (UNIT* u = g_unit_table.first; u && !result.broken; u = u->next_unit) {
    if (u->description->flags & (VEHICLE_DESC_CLASS_BIT | TOWGUN_DESC_CLASS_BIT | SOLDIER_DESC_CLASS_BIT |
                                 MACHINE_DESC_CLASS_BIT | CRATE_DESC_CLASS_BIT)) {
      if (!map_cell_interior(u->cell_x, u->cell_y)) result.broken = "a start unit off the interior";
    }
    if (u->owner > 12 || u->health < 1) result.broken = "a start unit of no player or without health";
    int capacity = 0;
    uint8_t* count = nullptr;
    UNIT_SNAPSHOT* places = u->passenger_places(&capacity, &count);
    if (places && *count > capacity) result.broken = "more passengers than places";
    for (int i = 0; places && i < *count && !result.broken; ++i)
      if (!(places[i].description->flags & SOLDIER_DESC_CLASS_BIT)) result.broken = "a passenger the carrier cannot serve";
  }
  if (result.broken) return result;
  // On the map, their marks agree with a fresh count; deleted, they leave no mark.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->put_on_map();
  if (!occupancy_recount()) result.broken = "the occupancy of the placed start units is not their count";
  while (g_unit_table.first) delete_unit(g_unit_table.first);
  for (uint32_t i = 0; i < MAP_CELLS && !result.broken; ++i) {
    if (g_map.occupancy[i]) result.broken = "an occupancy mark outlived its unit";
    else if (g_map.unit_ids[i]) result.broken = "a unit id outlived its unit";
  }
  return result;
}

// mis_support: read, every entry point's count within 0 .. 128 and on the map, every
// group in the table; a refused file reported; everything freed.
inline FEED_RESULT feed_support(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  WORLD world;
  result = read_reported([&] { return read_support_bytes(world.table(), data, size) == 1; },
                         "a refused support file was not reported");
  for (const ENTRY_POINT& e : g_entry_points) {
    if (e.count < 0 || e.count > 128) result.broken = "an entry point's count out of range";
    if (e.count && !map_cell_on_map(e.border_x, e.border_y)) result.broken = "a usable entry point off the map";
  }
  if (result.accepted)
    for (const SUPPORT_GROUP* g : g_support_groups)
      if (!g || g->references != 1) result.broken = "a file group missing or with a stray reference";
  free_support_groups();
  if (!result.broken && (g_all_support_groups || g_support_groups[0])) result.broken = "a group survived the freeing";
  return result;
}

}  // namespace mission_inputs
