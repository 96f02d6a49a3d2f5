// The demo missions: the exchange files read by the loaders that exist (players,
// phrases, emitters, briefing, map set), and the map files checked against their
// layout and against what the mission promises (a river with a crossing site and
// a bridge site, roads, a village, a wood, mines, zones and mission points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "tests/demo/demo_fixture.h"
#include "engine/files/data_paths.h"
#include "engine/sound/woofers.h"
#include "game/game_state.h"
#include "tools/mkdemo/interface/demo_audio.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/misc_desc.h"
#include "world/players/phrases.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace {

using namespace demo_fixture;

constexpr uint32_t kImpassable = 1u << 14;
constexpr uint32_t kCrossing = 7u << 16;
enum { GROUND_ROAD = 1, GROUND_WATER = 2 };

// The demo folder's mission copied to XCHNG\TOGAME, as the front end does.
class DemoMission : public DemoModuleTest {
 protected:
  void SetUp() override {
    DemoModuleTest::SetUp();
    fs::remove_all(demo() / "XCHNG");
    fs::create_directories(demo() / "XCHNG" / "TOGAME");
    for (const auto& entry : fs::directory_iterator(demo() / DEMO_MISSION_64))
      fs::copy_file(entry.path(), demo() / "XCHNG" / "TOGAME" / entry.path().filename());
    g_game.network_play = 0;
  }
  void TearDown() override {
    phrases_free();
    woofers_free();
    for (KEYWORD_DESC_LIST* list : {&g_avia, &g_units, &g_shots, &g_explosions, &g_animat}) free_desc_collection(list);
    free_animations();
    fs::remove_all(demo() / "XCHNG");
    DemoModuleTest::TearDown();
  }
};

TEST_F(DemoMission, PlayersPhrasesEmittersAndBriefingLoad) {
  ASSERT_EQ(datapath_init(), 1) << last_report();
  g_map_set = 7;
  ASSERT_EQ(datapath_load_mapset(), 1);
  EXPECT_EQ(g_map_set, 0u);
  // The unit types name the name tables' entries and the effects' descriptions.
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  for (KEYWORD_DESC_LIST* list : {&g_animat, &g_explosions, &g_shots})
    ASSERT_EQ(load_desc_collection(list), 1) << last_report();
  ASSERT_EQ(resolve_explosion_shots(&g_explosions), 1) << last_report();
  ASSERT_EQ(load_desc_collection(&g_units), 1) << last_report();
  ASSERT_EQ(load_desc_collection(&g_avia), 1) << last_report();

  ASSERT_EQ(load_players(), 1) << last_report();
  const struct {
    const char* name;
    uint8_t state, side, nation;
  } expected[] = {{"Commander", 1, 0, 0}, {"Enemy", 2, 1, 1}, {"Ally", 2, 2, 2}};
  for (int p = 0; p < 3; ++p) {
    EXPECT_STREQ(g_players[p].name, expected[p].name);
    EXPECT_EQ(g_players[p].state, expected[p].state) << p;
    EXPECT_EQ(g_players[p].side, expected[p].side) << p;
    EXPECT_EQ(g_players[p].nation, expected[p].nation) << p;
  }
  EXPECT_EQ(g_players[3].state, 0);
  // The human and the third player are allies; the second is the enemy of both.
  EXPECT_EQ(g_ally_masks[0] & 0x7, 0x5);
  EXPECT_EQ(g_enemy_masks[0] & 0x7, 0x2);
  EXPECT_EQ(g_enemy_masks[1] & 0x7, 0x5);

  ASSERT_EQ(phrases_load(), 1) << last_report();
  ASSERT_NE(g_phrases[0].lines[0], nullptr);
  EXPECT_STREQ(g_phrases[0].lines[1], "Take the bridge and hold the village.");
  EXPECT_STREQ(g_phrases[2].lines[2], "Watch the road: it is mined.");
  EXPECT_STREQ(g_phrases[1].lines[1], "");
  EXPECT_EQ(g_phrases[3].lines[0], nullptr);

  EXPECT_EQ(woofers_load(), 1) << last_report();
  EXPECT_EQ(read_mission_desc(), 1);
  free_player_planes();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The layout of the map files, for both missions.
class DemoMapFiles : public ::testing::TestWithParam<int> {
 protected:
  std::vector<uint8_t> file(const char* name) {
    return read_bytes(shared_demo().path() / (GetParam() == 64 ? DEMO_MISSION_64 : DEMO_MISSION_256) / name);
  }
};

TEST_P(DemoMapFiles, CellLayersHoldTheRiverRoadsZonesAndMines) {
  const int n = GetParam();
  const size_t cells = size_t(n) * n;
  const std::vector<uint8_t> info = file("map_info"), rhombs = file("map_rhombs"), flags = file("map_flags"),
                             zones = file("mis_zones"), mines = file("map_mines"), mini = file("map_mini");
  ASSERT_EQ(info.size(), 20u);
  EXPECT_EQ(u32_at(info, 0), 0u);
  EXPECT_EQ(u32_at(info, 12), uint32_t(n));
  EXPECT_EQ(u32_at(info, 16), uint32_t(n));
  ASSERT_EQ(rhombs.size(), 2 * cells);
  ASSERT_EQ(flags.size(), 4 * cells);
  ASSERT_EQ(zones.size(), cells);
  ASSERT_EQ(mines.size(), cells);
  EXPECT_EQ(mini.size(), n > 128 ? 128u * 128 * 2 : 2 * cells);

  size_t water = 0, crossing = 0, road = 0, mined = 0, phantoms = 0, walled = 0, ours = 0;
  std::set<int> zone_numbers;
  for (size_t i = 0; i < cells; ++i) {
    const uint16_t terrain = u16_at(rhombs, 2 * i);
    const uint32_t f = u32_at(flags, 4 * i);
    ASSERT_LT(terrain & 0x7FF, DEMO_TILE_COUNT) << i;
    const uint32_t ground = (f >> 8) & 7;
    ASSERT_LT(ground, 6u) << "a ground type past the groundtypes list at " << i;
    ASSERT_EQ(f & 0xFFF800F0, 0u) << "bits the map file leaves to other files at " << i;
    if (f & 0xF) {
      ++walled;
      EXPECT_EQ(f & 0xF, 1u) << "a wall's tree blocks the first quarter at " << i;
      EXPECT_TRUE(f & kImpassable) << "a wall stops wheels and feet at " << i;
    }
    EXPECT_EQ((f & DEMO_WATER_FLAG) != 0, ground == GROUND_WATER) << "the water bit marks the river at " << i;
    if (ground == GROUND_WATER) {
      ++water;
      EXPECT_EQ(terrain & 0x7FF, DEMO_TILE_WATER);
      EXPECT_TRUE(f & kImpassable) << "water must be impassable at " << i;
    }
    if (f & kCrossing) {
      ++crossing;
      EXPECT_EQ(ground, uint32_t(GROUND_WATER)) << "a crossing site off the river at " << i;
    }
    if (ground == GROUND_ROAD) ++road;
    ASSERT_LE(zones[i], 63);
    zone_numbers.insert(zones[i]);
    if (mines[i] == 0x02) ++phantoms;
    else if (mines[i] == 0x03) ++ours;   // side 0's, before the wood
    else if (mines[i]) {
      ++mined;
      EXPECT_EQ(mines[i], 0x05) << "a mine known by side 1 at " << i;
    }
    if (mines[i] && mines[i] != 0x03) {
      EXPECT_EQ(ground, uint32_t(GROUND_ROAD)) << "mines lie on the road";
    }
  }
  EXPECT_GT(water, size_t(n));
  EXPECT_GT(crossing, 0u);
  EXPECT_GT(road, size_t(n));
  EXPECT_EQ(mined, 3u);
  EXPECT_EQ(ours, 1u) << "one mine side 0 laid for its squad to collect";
  EXPECT_EQ(phantoms, 1u) << "one mine side 0 believes in where there is none";
  EXPECT_EQ(zone_numbers, (std::set<int>{0, 1, 2, 3, 4}));
  // The large map's walls: three lines and the pocket's four sides.
  EXPECT_EQ(walled, n == 256 ? 41u + 41 + 52 + 4 * 12 : 0u);
}

TEST_P(DemoMapFiles, ObjectsAndPointsLieWhereTheMissionSays) {
  const int n = GetParam();
  const std::vector<uint8_t> names = file("map_landnames"), objects = file("map_objects"), flags = file("map_flags"),
                             points = file("mis_objects");
  ASSERT_EQ(names.size(), 512u);
  // Every kind name once, out of registry order, and one name no kind has.
  std::set<std::string> listed;
  for (int k = 0; k < DEMO_LAND_NAME_COUNT; ++k) {
    EXPECT_STREQ(reinterpret_cast<const char*>(&names[16 * k]), DEMO_LAND_NAMES[k]);
    listed.insert(DEMO_LAND_NAMES[k]);
  }
  EXPECT_EQ(listed.size(), size_t(DEMO_LAND_NAME_COUNT));
  EXPECT_NE(std::string(DEMO_LAND_NAMES[0]), "unit");
  EXPECT_TRUE(listed.count(DEMO_UNKNOWN_LAND_NAME));
  EXPECT_EQ(names[16 * DEMO_LAND_NAME_COUNT], 0);
  auto cell_flags = [&](int x, int y) { return u32_at(flags, 4 * (size_t(y) * n + x)); };

  ASSERT_EQ(objects.size() % 8, 0u);
  std::map<std::string, int> kinds;
  for (size_t at = 0; at < objects.size(); at += 8) {
    const int x = int16_t(u16_at(objects, at)), y = int16_t(u16_at(objects, at + 2));
    const uint8_t land = objects[at + 4];
    ASSERT_LT(land, DEMO_LAND_NAME_COUNT) << at;
    ASSERT_TRUE(x >= 0 && y >= 0 && x < 32 * n && y < 32 * n) << at;
    const std::string kind = DEMO_LAND_NAMES[land];
    ++kinds[kind];
    const uint32_t ground = (cell_flags(x / 32, y / 32) >> 8) & 7;
    if (kind == "dom" || kind == "most") {
      EXPECT_TRUE(x % 32 == 0 && y % 32 == 0) << kind << " off its site grid";
    }
    if (kind == "most" || kind == "ponton") {
      EXPECT_EQ(ground, uint32_t(GROUND_WATER)) << kind << " is not on the river";
    } else {
      EXPECT_NE(ground, uint32_t(GROUND_WATER)) << kind << " in the river";
    }
  }
  // Every blocked quarter of the map file holds a tree standing on it (knocked down, it
  // frees the quarter).
  std::set<std::pair<int, int>> tree_quarters;
  for (size_t at = 0; at < objects.size(); at += 8)
    if (std::string(DEMO_LAND_NAMES[objects[at + 4]]) == "tree")
      tree_quarters.insert({int16_t(u16_at(objects, at)) / 16, int16_t(u16_at(objects, at + 2)) / 16});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      for (int q = 0; q < 4; ++q)
        if (cell_flags(x, y) >> q & 1) {
          EXPECT_TRUE(tree_quarters.count({2 * x + (q & 1), 2 * y + (q >> 1)})) << "no tree on (" << x << ", " << y << ") " << q;
        }
  EXPECT_EQ(kinds["most"], 2) << "the road bridge and one on the border";
  EXPECT_GE(kinds["dom"], 4);
  EXPECT_GE(kinds["zabor"], 8);
  EXPECT_GT(kinds["tree"], 20);
  // One record of every kind the map file may hold, and of the unknown name.
  for (const char* kind : {"fre", "trop", "stand", "cliff", "lay", "ponton", "unit", "vor"})
    EXPECT_GE(kinds[kind], 1) << kind;
  EXPECT_EQ(kinds[DEMO_UNKNOWN_LAND_NAME], 1);
  bool on_border = false;
  for (size_t at = 0; at < objects.size(); at += 8) {
    const int cx = int16_t(u16_at(objects, at)) / 32, cy = int16_t(u16_at(objects, at + 2)) / 32;
    on_border = on_border || cx < 4 || cy < 4 || cx >= n - 4 || cy >= n - 4;
  }
  EXPECT_TRUE(on_border) << "no record on the border rings";

  ASSERT_EQ(points.size(), 400u);
  for (int p = 0; p < 8; ++p) {
    const int x = int16_t(u16_at(points, 4 * p)), y = int16_t(u16_at(points, 4 * p + 2));
    EXPECT_TRUE(x >= 4 && y >= 4 && x < n - 4 && y < n - 4) << "point " << p << " on the border";
  }
  const uint32_t bridge = cell_flags(u16_at(points, 4), u16_at(points, 6));
  EXPECT_EQ((bridge >> 8) & 7, uint32_t(GROUND_WATER));
  EXPECT_NE(cell_flags(u16_at(points, 8), u16_at(points, 10)) & kCrossing, 0u);
  EXPECT_EQ(u16_at(points, 4 * 8), 0) << "points past the eighth (the early wings' targets) are unset";
}

TEST_P(DemoMapFiles, MissionRecordFilesHaveTheirSizes) {
  const struct {
    const char* name;
    size_t size;
  } sizes[] = {
      {"mis_players", 4 + 3 * 353}, {"mis_woofers", 4 + 3 * 78}, {"mis_groups", 100 * 27},
      // eleven scripts of 157 words in all
      {"mis_scripts", 4 + 11 * 4 + 4 * 157}, {"mis_support", 16 * 20 + 61 * 5 + 43 + 52 + 47}, {"mis_unitnames", 17 * 16},
      // 46 start units carrying 22 (two squads of four among them), 11 of the computer's
      // own groups carrying 4, the garrison scene's 10 carrying 2; on the small map the
      // gun park of 8 more carrying 6, the vans' and engineers' 11 carrying 4, the two
      // vehicle platoons of 5 carrying 5 each, the start view's 13 carrying 9 with the
      // garrisons' 4 and the computer's soldiers' scene of 21 carrying 8; on the large map
      // the van by its gun (2 carrying 3) and the three players' companies.
      {"mis_mapunits", size_t(4 + (46 + 11 + 10 + (GetParam() == 256 ? 2 + 3 * DEMO_COMPANY_UNITS : 8 + 11 + 10 + 17 + 21)) * 13 +
                              (22 + 4 + 2 + (GetParam() == 256 ? 3 : 6 + 4 + 10 + 9 + 8)) * 6)},
  };
  for (const auto& s : sizes) EXPECT_EQ(file(s.name).size(), s.size) << s.name;
  const std::vector<uint8_t> woofers = file("mis_woofers");
  for (int i = 0; i < 3; ++i) {
    const std::string scheme(reinterpret_cast<const char*>(&woofers[4 + 78 * i]));
    EXPECT_NE(std::find(DEMO_SCHEMES, DEMO_SCHEMES + DEMO_SCHEME_COUNT, scheme), DEMO_SCHEMES + DEMO_SCHEME_COUNT)
        << scheme << " is not a scheme of the bank";
  }
  EXPECT_NE(read_text(shared_demo().path() / DEMO_MISSION_64 / "mis_desc").find("Take the bridge"), std::string::npos);
}

// Reinforcements arrive along a border stretch only when the entry point's border
// cell is 3 or size - 4 on one axis; any other cell is a single spot, as the fifth's.
TEST_P(DemoMapFiles, EntryPointsRunAlongTheBorderIntoTheMap) {
  const int n = GetParam();
  const std::vector<uint8_t> support = file("mis_support");
  ASSERT_GE(support.size(), 16u * 20);
  int used = 0;
  for (int e = 0; e < 16; ++e) {
    SCOPED_TRACE("entry point " + std::to_string(e));
    const int border_x = int32_t(u32_at(support, 20 * e)), border_y = int32_t(u32_at(support, 20 * e + 4));
    const int point_x = int32_t(u32_at(support, 20 * e + 8)), point_y = int32_t(u32_at(support, 20 * e + 12));
    const int count = int32_t(u32_at(support, 20 * e + 16));
    if (count == 0) continue;
    ++used;
    int x = border_x, y = border_y, step_x = 0, step_y = 0;
    if (e == 4) {
      EXPECT_TRUE(border_x >= 4 && border_x < n - 4 && border_y >= 4 && border_y < n - 4) << "an inner cell";
      EXPECT_TRUE(border_x != 3 && border_x != n - 4 && border_y != 3 && border_y != n - 4);
    } else if (border_x == 3 || border_x == n - 4) {
      x = border_x == 3 ? 4 : n - 5;
      step_y = 1;
    } else {
      ASSERT_TRUE(border_y == 3 || border_y == n - 4) << border_x << "," << border_y << " is no border stretch";
      y = border_y == 3 ? 4 : n - 5;
      step_x = 1;
    }
    for (int k = 0; k < count; ++k)
      EXPECT_TRUE(x + k * step_x >= 4 && x + k * step_x < n - 4 && y + k * step_y >= 4 && y + k * step_y < n - 4)
          << "spot " << k << " lies on the border";
    EXPECT_TRUE(point_x >= 4 && point_x < n - 4 && point_y >= 4 && point_y < n - 4);
  }
  EXPECT_EQ(used, 5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoMapFiles, ::testing::Values(64, 256));

}  // namespace
