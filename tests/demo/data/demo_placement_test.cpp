// The demo mission loaded as the game loads it (mission units, then the real placement
// and the map step): every start unit on its cell's chain, standing with an empty ring, the
// occupancy words agreeing with the recount, and the same units, layers and generator
// state from a second load; then its support groups called in at its entry points take
// the spots left free.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "tests/demo/session_fixture.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/support_groups.h"

namespace {

using namespace session_fixture;

// A placed unit as the comparison of two loads sees it.
struct PLACED {
  UNIT_ID id;
  int16_t cell_x, cell_y, offset_x, offset_y, health;
  uint8_t sight_phase;
  uint32_t cooldowns[5];
  bool operator==(const PLACED& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

std::vector<PLACED> placed() {
  std::vector<PLACED> list;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    PLACED p{};
    p.id = u->id, p.cell_x = u->cell_x, p.cell_y = u->cell_y, p.offset_x = u->offset_x, p.offset_y = u->offset_y;
    p.health = u->health, p.sight_phase = u->sight_phase;
    for (int k = 0; k < 5; ++k) p.cooldowns[k] = u->sound_cooldowns[k];
    list.push_back(p);
  }
  return list;
}

bool on_chain(const UNIT* unit) {
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(unit->cell_x, unit->cell_y)]); u; u = u->next_on_cell)
    if (u == unit) return true;
  return false;
}

bool is_house(const UNIT* u) { return (u->description->flags & HOUSE_DESC_CLASS_BIT) != 0; }

class DemoPlacement : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_EQ(reports(), 0u) << last_report();
  }
  void reload() {
    KorModule_Done();
    copy_mission();
    load();
  }
};

TEST_F(DemoPlacement, StartUnitsStandOnTheirCellsAndTheWordsAgreeWithTheRecount) {
  const std::vector<uint8_t> mapunits = read_bytes(demo_.path() / DEMO_MISSION_64 / "mis_mapunits");
  load();
  int units = 0, immobile = 0;
  std::map<int, std::vector<int>> rifle_quarters;   // by cell
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (is_house(u)) continue;
    ++units;
    SCOPED_TRACE(u->description->name);
    EXPECT_TRUE(on_chain(u));
    EXPECT_EQ(u->action, ACTION_STAND);
    EXPECT_EQ(unit_orders_waiting(&u->orders), 0);
    EXPECT_GE(u->health, 1);
    if (u->description->flags & ARMOUR_DESC_CLASS_BIT) {
      const MOVING_UNIT* m = static_cast<const MOVING_UNIT*>(u);
      immobile += m->immobile;
      EXPECT_EQ(m->footprint.mode, m->immobile ? 1 : 0);
      EXPECT_EQ(m->footprint.marked, 1);
    }
    if (const SPOT* s = u->occupancy_spot()) {
      EXPECT_EQ(s->marked, 1);
      EXPECT_EQ(s->quarter, static_cast<SMALL_UNIT*>(u)->quarter);
      if (!std::strcmp(u->description->name, "rifle"))
        rifle_quarters[u->cell_x + 256 * u->cell_y].push_back(s->quarter);
    }
    int capacity = 0;
    uint8_t* count = nullptr;
    if (UNIT_SNAPSHOT* places = u->passenger_places(&capacity, &count)) {
      for (int k = 0; k < *count; ++k) EXPECT_GE(places[k].health, 1);
    }
  }
  EXPECT_EQ(units, int(demo_fixture::u32_at(mapunits, 0))) << "every start unit was loaded";
  EXPECT_EQ(immobile, 2) << "the damaged SU-85 and T-34";
  bool shared = false;
  for (const auto& [cell, quarters] : rifle_quarters)
    if (quarters.size() == 2 && quarters[0] != quarters[1]) shared = true;
  EXPECT_TRUE(shared) << "two riflemen on one cell";
  EXPECT_EQ(occupancy_recount(), 1);

  // A second load from the same seed: the same units, layers and generator state.
  const std::vector<PLACED> first = placed();
  const std::vector<uint32_t> words(g_map.occupancy, g_map.occupancy + MAP_CELLS);
  const std::vector<uint16_t> heads(g_map.unit_ids, g_map.unit_ids + MAP_CELLS);
  const std::vector<uint8_t> plans(g_map.planning, g_map.planning + MAP_CELLS);
  const uint32_t state = random_sync_state();
  reload();
  EXPECT_TRUE(placed() == first);
  EXPECT_TRUE(std::equal(words.begin(), words.end(), g_map.occupancy));
  EXPECT_TRUE(std::equal(heads.begin(), heads.end(), g_map.unit_ids));
  EXPECT_TRUE(std::equal(plans.begin(), plans.end(), g_map.planning));
  EXPECT_EQ(random_sync_state(), state);
  EXPECT_EQ(occupancy_recount(), 1);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The quarters a unit's mark takes on its cell: a large unit all four, a small one its own.
std::vector<int> quarters_of(UNIT* u) {
  if (const SPOT* s = u->occupancy_spot()) return {s->quarter};
  return {0, 1, 2, 3};
}

TEST_F(DemoPlacement, ArrivingReinforcementsTakeTheSpotsLeftFree) {
  load();
  std::set<UNIT_ID> known;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) known.insert(u->id);
  // The armour and the infantry through the west border at once, the artillery through
  // the inner entry point, a single cell: its manned gun is pushed off into its zone, and
  // the van waits until the cell is left free.
  ASSERT_EQ(add_reinforcement(0, g_support_groups[0], 0, 1, 0), 1);
  ASSERT_EQ(add_reinforcement(0, g_support_groups[2], 0, 1, 0), 1);
  ASSERT_EQ(add_reinforcement(0, g_support_groups[1], 4, 1, 0), 1);
  const int expected = g_support_groups[0]->unit_count + g_support_groups[1]->unit_count +
                       g_support_groups[2]->unit_count;
  int arrived = 0;
  std::set<std::pair<int, int>> entry_cells;
  UNIT* gun = nullptr;
  UNIT* van = nullptr;
  int gun_left = -1, van_came = -1;
  auto tick = [&](int t) {
    update_units();
    ++g_game.game_tick;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (known.count(u->id)) continue;
      known.insert(u->id);
      ++arrived;
      SCOPED_TRACE(std::string(u->description->name) + " at tick " + std::to_string(t));
      // Arrivals come last in the tick: the spot was free when nothing but the newcomer's
      // own mark is on its quarters.
      for (int q : quarters_of(u)) EXPECT_EQ(occupancy_count(u->cell_x, u->cell_y, q), 1u) << "quarter " << q;
      EXPECT_TRUE(on_chain(u));
      EXPECT_EQ(unit_orders_waiting(&u->orders), 1) << "sent into its zone";
      entry_cells.insert({u->cell_x, u->cell_y});
      if (!std::strcmp(u->description->name, "atg")) gun = u;
      if (!std::strcmp(u->description->name, "van")) van = u, van_came = t;
    }
    if (gun && gun_left < 0 && (gun->cell_x != g_entry_points[4].border_x || gun->cell_y != g_entry_points[4].border_y))
      gun_left = t;
    ASSERT_EQ(occupancy_recount(), 1) << "tick " << t;
  };
  for (int t = 0; t < 400 && g_reinforcements; ++t) tick(t);
  EXPECT_GT(entry_cells.size(), 4u) << "the border's spots one after another";
  EXPECT_EQ(g_reinforcements, nullptr);
  EXPECT_EQ(arrived, expected);
  ASSERT_NE(gun, nullptr);
  ASSERT_NE(van, nullptr);
  EXPECT_GE(gun_left, 0) << "the crew pushes the gun off the entry cell";
  EXPECT_GE(van_came, gun_left);
  EXPECT_EQ(van->cell_x, g_entry_points[4].border_x);
  EXPECT_EQ(van->cell_y, g_entry_points[4].border_y);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The large mission: its companies of three players start alongside the small mission's
// units, each on its cell's chain with the words agreeing with the recount; its walls close
// their cells to every vehicle.
TEST_F(DemoPlacement, TheLargeMissionsCompaniesStandOnTheMap) {
  fs::remove_all(demo_.path() / "XCHNG" / "TOGAME");
  fs::create_directories(demo_.path() / "XCHNG" / "TOGAME");
  for (const auto& entry : fs::directory_iterator(demo_.path() / DEMO_MISSION_256))
    fs::copy_file(entry.path(), demo_.path() / "XCHNG" / "TOGAME" / entry.path().filename());
  load();
  ASSERT_EQ(g_map.width, 256);
  int per_owner[13] = {};
  int units = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (is_house(u)) continue;
    ++units;
    ++per_owner[u->owner];
    EXPECT_TRUE(on_chain(u)) << u->description->name;
    EXPECT_EQ(u->action, ACTION_STAND);
  }
  const std::vector<uint8_t> mapunits = read_bytes(demo_.path() / DEMO_MISSION_256 / "mis_mapunits");
  EXPECT_EQ(units, int(demo_fixture::u32_at(mapunits, 0)));
  for (int owner = 0; owner < 3; ++owner) EXPECT_GT(per_owner[owner], DEMO_COMPANY_UNITS) << owner;
  EXPECT_EQ(occupancy_recount(), 1);
  // A tank of the first player steps onto the rough patch, not into the wall north of it
  // (both stop wheels and feet).
  LARGE_UNIT* tank = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == 0 && !std::strcmp(u->description->name, "t34")) tank = static_cast<LARGE_UNIT*>(u);
  ASSERT_NE(tank, nullptr);
  EXPECT_TRUE(g_map.flags[map_cell_index(100, 122)] & CELL_IMPASSABLE);
  EXPECT_EQ(unit_can_step(tank, 99, 122, 100, 122, 0), 1) << "tracks cross bit 14";
  EXPECT_EQ(unit_can_step(tank, 80, 41, 80, 40, 6), 0) << "the wall's tree blocks its quarter";
  EXPECT_NE(g_map.flags[map_cell_index(80, 40)] & CELL_BLOCKED_QUARTERS, 0u);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
