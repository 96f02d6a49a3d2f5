// The demo's unit and plane types read as a session reads them: every description loads,
// finishes and reads its hot points, and one unit of each class with objects and one
// plane are made, all without a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/demo/demo_fixture.h"
#include "engine/files/data_paths.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "game/game_state.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/map/map_state.h"

// The palette registry's test hook (back to its state at module load), declared here so
// that the tests need no more of the registry's test interface.
void pal_test_reset();

namespace {

using namespace demo_fixture;

class DemoUnits : public DemoModuleTest {};

TEST_F(DemoUnits, EveryTypeLoadsAndMakesItsObjects) {
  ASSERT_EQ(datapath_init(), 1) << last_report();
  pal_test_reset();
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  KEYWORD_DESC_LIST* const order[] = {&g_animat, &g_explosions, &g_shots, &g_units, &g_avia};
  for (KEYWORD_DESC_LIST* list : order) {
    ASSERT_EQ(load_desc_collection(list), 1) << list->name << ": " << last_report();
    if (list == &g_shots) {
      ASSERT_EQ(resolve_explosion_shots(&g_explosions), 1) << last_report();
    }
  }
  ASSERT_EQ(load_animations(), 1) << last_report();
  for (KEYWORD_DESC_LIST* list : order)
    ASSERT_EQ(load_collection_graphics(list), 1) << list->name << ": " << last_report();
  ASSERT_EQ(pal_reload_all(-1), 1) << last_report();

  int types = 0;
  for (DESC* d = g_units.first; d; d = d->next) ++types;
  EXPECT_EQ(types, 19);
  const char* const with_objects[] = {"rifle", "jumper", "t34",   "t34cmd", "carrier",  "flakv", "su85", "van",
                                      "engineer", "jeep", "katya", "atg",   "howitzer", "flak",  "mg",   "crate",
                                      "house", "shells"};
  for (const char* name : with_objects) {
    UNIT* unit = create_unit_by_name(name, 1);
    ASSERT_NE(unit, nullptr) << name << ": " << last_report();
    EXPECT_TRUE(unit->description->graphics_loaded || !strcmp(name, "crate") || !strcmp(name, "shells")) << name;
  }
  EXPECT_EQ(create_unit_by_name("crew", 1), nullptr) << "the crew soldier makes no object";
  DESC* found = nullptr;
  ASSERT_EQ(find_desc(&g_units, "carrier", &found, 0, 1), 1);
  const TANK_DESC* carrier = static_cast<TANK_DESC*>(found);
  ASSERT_EQ(find_desc(&g_units, "t34", &found, 0, 1), 1);
  EXPECT_EQ(carrier->graphics.sprites[5], static_cast<TANK_DESC*>(found)->graphics.sprites[5]) << "shared by !t34";
  EXPECT_NE(g_soldier_colours, nullptr);

  ASSERT_EQ(find_desc(&g_avia, "dakota", &found, 0, 1), 1);
  PLANE_DESC* dakota = static_cast<PLANE_DESC*>(found);
  EXPECT_NE(dakota->para, nullptr);
  PLANE* plane = load_plane(dakota, nullptr, 0);
  ASSERT_NE(plane, nullptr) << last_report();
  EXPECT_EQ(plane->health, 200);
  mem_free(plane);

  // The units placed and run for 500 ticks, then unloaded: every class's tick and the
  // table's walks on the demo's own descriptions.
  // The map is an earlier test's: its cells may still name that session's unit ids.
  std::fill_n(g_map.unit_ids, MAP_CELLS, 0);
  int32_t n = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit, ++n) {
    const PLACEMENT_RECORD record{1, 0, 50, 0, {1, 1}, 200 + 40 * n, 300, n & 31};
    EXPECT_EQ(u->place(&record), 1);
    u->put_on_map();
  }
  for (uint32_t tick = 0; tick < 500; ++tick) {
    g_game.game_tick = tick;
    update_units();
  }
  g_game.game_tick = 0;
  // A house placed without a site of the map is dead from the start.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    EXPECT_EQ(u->is_alive(), !dynamic_cast<HOUSE_UNIT*>(u)) << u->description->name;
  free_units();
  EXPECT_EQ(g_unit_table.first, nullptr);
  for (int i = 4; i >= 0; --i) free_collection_graphics(order[i]);
  EXPECT_EQ(g_soldier_colours, nullptr);
  for (int i = 4; i >= 0; --i) free_desc_collection(order[i]);
  free_animations();
  pal_unregister_all();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
