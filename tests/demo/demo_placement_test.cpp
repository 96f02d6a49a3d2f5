// The demo mission's start units placed through the real placement: every one on its
// cell's chain, standing with an empty ring, the occupancy words agreeing with the recount,
// and the same units, layers and generator state from the same seed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "engine/files/data_paths.h"
#include "engine/maths/random.h"
#include "engine/pictures/palette.h"
#include "game/session.h"
#include "tools/mkdemo/demo_mission.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/support_groups.h"

// The palette registry outlives a single test, so SetUp resets it before any graphics are loaded.
void pal_test_reset();

namespace {

using namespace demo_fixture;

// A placed unit as the comparison of two runs sees it.
struct PLACED {
  // Sight phase and sound cooldowns are kept beside position and health, so that a difference in
  // them between two runs shows too.
  UNIT_ID id;
  int16_t cell_x, cell_y, offset_x, offset_y, health;
  uint8_t sight_phase;
  uint32_t cooldowns[5];
  bool operator==(const PLACED& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

// Loads the descriptions, animations and graphics for each test and keeps the encoded mission
// files in memory, where place_start_units can parse them as often as a test asks.
class DemoPlacement : public DemoModuleTest {
 protected:
  void SetUp() override {
    DemoModuleTest::SetUp();
    ASSERT_EQ(datapath_init(), 1) << last_report();
    pal_test_reset();
    ASSERT_EQ(load_name_tables(), 1) << last_report();
    for (KEYWORD_DESC_LIST* list : kOrder) {
      ASSERT_EQ(load_desc_collection(list), 1) << list->name << ": " << last_report();
      // Explosions come before shots in kOrder, so their references to shots can be resolved only
      // once the shots are loaded.
      if (list == &g_shots) {
        ASSERT_EQ(resolve_explosion_shots(&g_explosions), 1) << last_report();
      }
    }
    ASSERT_EQ(load_animations(), 1) << last_report();
    // Graphics take a second pass, after all five collections and the animations are in.
    for (KEYWORD_DESC_LIST* list : kOrder)
      ASSERT_EQ(load_collection_graphics(list), 1) << list->name << ": " << last_report();
    std::string error;
    // The 64 has to match the map width and height that place_start_units sets.
    ASSERT_TRUE(demo_mission(64, files_, error)) << error;
  }
  // Takes things down in reverse: units before the descriptions they point to, graphics before
  // descriptions, and lists from the last of kOrder to the first. The base class goes last, as it
  // shuts the file system and drops the profile.
  void TearDown() override {
    free_units();
    for (int i = 4; i >= 0; --i) free_collection_graphics(kOrder[i]);
    for (int i = 4; i >= 0; --i) free_desc_collection(kOrder[i]);
    free_animations();
    pal_unregister_all();
    DemoModuleTest::TearDown();
  }

  // The start units as a mission load creates them (snapped to their cell's or quarter's
  // centre, values from the per-cent record, passengers and crews from theirs), then put
  // on the map in list order as the session does.
  void place_start_units() {
    // Clearing the table and the cells and seeding the generator before the first unit is created
    // lets a second call start from the same state as the first.
    free_units();
    g_map.width = g_map.height = 64;
    map_init_cells();
    random_seed(SESSION_SEED);
    const std::vector<uint8_t>& names = files_["mis_unitnames"];
    const std::vector<uint8_t>& b = files_["mis_mapunits"];
    // Names lie in slots of 16 bytes, so type 3 starts at byte 48 and is read up to its
    // terminating zero.
    auto name = [&](uint8_t type) { return std::string(reinterpret_cast<const char*>(names.data() + size_t(type) * 16)); };
    auto percent = [&](size_t at) { return PERCENT_RECORD{b[at], b[at + 1], b[at + 2], b[at + 3], b[at + 4]}; };
    size_t at = 4;
    for (uint32_t i = 0, count = u32_at(b, 0); i < count; ++i) {
      // A unit's fixed part is 13 bytes: five per-cent bytes, type, number inside, x and y as
      // 16-bit words, then two single bytes. Each one inside adds 6 bytes, five per-cents and a
      // type, so a unit with two inside takes 13 + 12 = 25.
      const PERCENT_RECORD p = percent(at);
      const std::string type = name(b[at + 5]);
      const int inside = b[at + 6];
      int32_t x = int16_t(u16_at(b, at + 7)), y = int16_t(u16_at(b, at + 9));
      UNIT* u = create_unit_by_name(type.c_str(), b[at + 12]);
      at += 13;
      ASSERT_NE(u, nullptr) << type;
      // A unit with an occupancy spot is snapped to its 16-wide quarter, others to their 32-wide
      // cell. With x = 120 the small one goes to 112 + 7 = 119 and the large one to 96 + 15 = 111.
      const bool small = u->occupancy_spot() != nullptr;
      x = small ? (x & ~15) + 7 : (x & ~31) + 15;
      y = small ? (y & ~15) + 7 : (y & ~31) + 15;
      const PERCENT_VALUES v = percent_values(u->description, p);
      // The cursor is already past the fixed part here, so at - 2 is its byte 11.
      const PLACEMENT_RECORD r{p.group, p.return_count, v.health, v.experience, {v.ammunition[0], v.ammunition[1]},
                               x, y, b[at - 2]};
      ASSERT_EQ(u->place(&r), 1);
      int crew_count = 0, capacity = 0;
      uint8_t* passengers = nullptr;
      CREW_RECORD* crew = u->crew_places(&crew_count);
      UNIT_SNAPSHOT* places = u->passenger_places(&capacity, &passengers);
      // Crew places fill first, then passenger places while there is room. The cursor moves on 6
      // bytes even when neither takes the entry, or the next unit would be read from the wrong
      // byte.
      for (int k = 0; k < inside; ++k, at += 6) {
        DESC* found = nullptr;
        ASSERT_EQ(find_desc(&g_units, name(b[at + 5]).c_str(), &found, 0, 1), 1);
        if (k < crew_count) {
          // The description is set before the conversion, which is handed just the place and the
          // per-cents.
          crew[k].snapshot.description = static_cast<UNIT_DESC*>(found);
          crew_record_from_percent(&crew[k], percent(at));
        } else if (passengers && *passengers < capacity) {
          // The count is raised through the unit's own pointer, so it serves as both the next free
          // index and the total.
          places[*passengers].description = static_cast<UNIT_DESC*>(found);
          snapshot_from_percent(&places[(*passengers)++], percent(at));
        }
      }
    }
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) put_on_map(u);
  }

  std::vector<PLACED> placed() const {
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

  static constexpr KEYWORD_DESC_LIST* kOrder[] = {&g_animat, &g_explosions, &g_shots, &g_units, &g_avia};
  std::map<std::string, std::vector<uint8_t>> files_;
};

// Starts at the unit id stored for the cell and follows the links, so a unit whose cell fields and
// chain disagree is not found.
bool on_chain(const UNIT* unit) {
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(unit->cell_x, unit->cell_y)]); u; u = u->next_on_cell)
    if (u == unit) return true;
  return false;
}

TEST_F(DemoPlacement, StartUnitsStandOnTheirCellsAndTheWordsAgreeWithTheRecount) {
  place_start_units();
  int units = 0, immobile = 0;
  // The key is x + 256 * y, so cell (3, 2) becomes 515; it stays unique on a map 64 cells wide.
  std::map<int, std::vector<int>> rifle_quarters;   // by cell
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit, ++units) {
    SCOPED_TRACE(u->description->name);
    EXPECT_TRUE(on_chain(u));
    EXPECT_EQ(u->action, ACTION_STAND);
    EXPECT_EQ(unit_orders_waiting(&u->orders), 0);
    EXPECT_GE(u->health, 1);
    // The class bit guards the cast to MOVING_UNIT.
    if (u->description->flags & ARMOUR_DESC_CLASS_BIT) {
      const MOVING_UNIT* m = static_cast<const MOVING_UNIT*>(u);
      immobile += m->immobile;
      EXPECT_EQ(m->footprint.mode, m->immobile ? 1 : 0);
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
  EXPECT_GE(units, 20);
  EXPECT_EQ(immobile, 1) << "the damaged SU-85";
  // Looks for a cell with exactly two riflemen in different quarters; one such cell is enough.
  bool shared = false;
  for (const auto& [cell, quarters] : rifle_quarters)
    if (quarters.size() == 2 && quarters[0] != quarters[1]) shared = true;
  EXPECT_TRUE(shared) << "two riflemen on one cell";
  EXPECT_EQ(occupancy_recount(), 1);

  // The same seed: the same units, layers and generator state.
  const std::vector<PLACED> first = placed();
  // The second placement rewrites the map's arrays, so the first run's layers are copied out
  // before it.
  const std::vector<uint32_t> words(g_map.occupancy, g_map.occupancy + MAP_CELLS);
  const std::vector<uint16_t> heads(g_map.unit_ids, g_map.unit_ids + MAP_CELLS);
  const uint32_t state = random_sync_state();
  place_start_units();
  EXPECT_TRUE(placed() == first);
  EXPECT_TRUE(std::equal(words.begin(), words.end(), g_map.occupancy));
  EXPECT_TRUE(std::equal(heads.begin(), heads.end(), g_map.unit_ids));
  // Equal generator state also catches an extra random draw that left no mark on the units or
  // layers.
  EXPECT_EQ(random_sync_state(), state);
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
