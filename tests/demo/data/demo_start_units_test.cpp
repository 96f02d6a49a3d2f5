// The demo mission's start units: one of every class a mission starts with (all but the
// paratrooper and the house), the guns and the emplacement with their crews, the carriers
// with passengers, a crate of nobody and units of the allied third player; loaded, they
// stand on the map with their crews and passengers beside the support file's entry points
// and groups, and the mines as believed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/demo/demo_fixture.h"
#include "tests/demo/session_fixture.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/map/mines.h"
#include "world/players/support_groups.h"

namespace {

using demo_fixture::u32_at;

// The demo's unit type names by class keyword (the crew soldier makes no object).
const std::map<std::string, std::string> kClassOf = {
    {"rifle", "guner"}, {"crew", "art"},   {"jumper", "para"}, {"t34", "tank"},      {"t34cmd", "tank2"},
    {"carrier", "apc"}, {"flakv", "mzenit"}, {"su85", "samo"},  {"van", "furg"},      {"engineer", "gruz"},
    {"jeep", "jeep"},   {"katya", "katya"}, {"atg", "atg"},     {"howitzer", "gaub"}, {"flak", "szenit"},
    {"mg", "machine"},  {"crate", "crate"}, {"house", "house"},   {"shells", "crate"},
};

struct START_UNIT {
  std::string type;
  int x, y, owner;
  std::vector<std::string> contained;
};

TEST(DemoStartUnits, EveryStartingClassWithCrewsPassengersACrateAndTheAlly) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string error;
  ASSERT_TRUE(demo_mission(64, files, error)) << error;
  const std::vector<uint8_t>& names = files["mis_unitnames"];
  const std::vector<uint8_t>& b = files["mis_mapunits"];
  ASSERT_EQ(names.size() % 16, 0u);
  auto name = [&](uint8_t type) {
    EXPECT_LT(size_t(type) * 16, names.size());
    return std::string(reinterpret_cast<const char*>(names.data() + size_t(type) * 16));
  };
  std::vector<START_UNIT> units;
  size_t at = 4;
  for (uint32_t i = 0, count = u32_at(b, 0); i < count; ++i) {
    ASSERT_LE(at + 13, b.size());
    START_UNIT u{name(b[at + 5]), int16_t(b[at + 7] | b[at + 8] << 8), int16_t(b[at + 9] | b[at + 10] << 8), b[at + 12], {}};
    const int inside = b[at + 6];
    at += 13;
    for (int k = 0; k < inside; ++k, at += 6) u.contained.push_back(name(b[at + 5]));
    units.push_back(u);
  }
  EXPECT_EQ(at, b.size());

  std::set<std::string> classes;
  bool crate_of_nobody = false, ally = false;
  int guns_by_crew[3] = {};
  for (const START_UNIT& u : units) {
    SCOPED_TRACE(u.type);
    ASSERT_TRUE(kClassOf.count(u.type));
    const std::string& cls = kClassOf.at(u.type);
    classes.insert(cls);
    EXPECT_TRUE(u.x >= 4 * 32 && u.y >= 4 * 32 && u.x < 60 * 32 && u.y < 60 * 32) << "inside the border";
    if (cls == "crate" && u.owner == 12) crate_of_nobody = true;
    if (u.owner == 2) ally = true;
    size_t most = 0;
    if (cls == "atg" || cls == "gaub" || cls == "szenit") most = 2;
    if (cls == "machine") most = 1;
    if (most) {
      EXPECT_LE(u.contained.size(), most);
      // The garrison scene's emplacement is manned by a rifleman.
      for (const std::string& c : u.contained)
        EXPECT_TRUE(c == "crew" || (cls == "machine" && c == "rifle")) << "manned by the crew kind: " << c;
      if (cls == "atg") ++guns_by_crew[u.contained.size()];
    }
    if (cls == "apc" || cls == "furg" || cls == "jeep") {
      EXPECT_FALSE(u.contained.empty()) << "passengers";
    }
  }
  const std::set<std::string> starting = {"tank", "tank2", "apc",   "mzenit", "samo",  "furg",  "gruz",   "jeep",
                                          "katya", "atg",  "gaub",  "szenit", "guner", "crate", "machine"};
  EXPECT_EQ(classes, starting);
  EXPECT_TRUE(crate_of_nobody);
  EXPECT_TRUE(ally);
  for (int n = 0; n < 3; ++n) EXPECT_GT(guns_by_crew[n], 0) << "anti-tank guns with " << n << " crew";
}

class DemoMissionLoad : public session_fixture::SessionTest {};

TEST_F(DemoMissionLoad, StartUnitsStandWithCrewsAndPassengersBesideTheEntryPointsAndGroups) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string error;
  ASSERT_TRUE(demo_mission(64, files, error)) << error;
  const std::vector<uint8_t>& b = files["mis_mapunits"];
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();

  // The units as written, newest first in the list: same count, each on its record's
  // cell, owned as written, with its crews and passengers.
  std::vector<UNIT*> units;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (!(u->description->flags & HOUSE_DESC_CLASS_BIT)) units.insert(units.begin(), u);
  const uint32_t count = u32_at(b, 0);
  ASSERT_EQ(units.size(), size_t(count));
  size_t at = 4;
  int crews = 0, passengers = 0;
  for (uint32_t i = 0; i < count; ++i) {
    UNIT* u = units[i];
    SCOPED_TRACE(u->description->name);
    const int x = int16_t(b[at + 7] | b[at + 8] << 8), y = int16_t(b[at + 9] | b[at + 10] << 8);
    EXPECT_EQ(u->cell_x, x >> 5);
    EXPECT_EQ(u->cell_y, y >> 5);
    const int inside_now = b[at + 6];
    const bool unmanned = (u->description->flags & (TOWGUN_DESC_CLASS_BIT | MACHINE_DESC_CLASS_BIT)) && inside_now == 0;
    EXPECT_EQ(u->owner, unmanned ? UNIT_OWNER_NOBODY : b[at + 12]) << "a gun or emplacement nobody mans is nobody's";
    EXPECT_EQ(g_map.unit_ids[map_cell_index(u->cell_x, u->cell_y)] != 0, true) << "on the map";
    const int inside = b[at + 6];
    int places = 0;
    CREW_RECORD* crew = u->crew_places(&places);
    int manned = 0;
    for (int k = 0; k < places; ++k) manned += crew[k].snapshot.description != nullptr;
    int capacity = 0;
    uint8_t* carried = nullptr;
    u->passenger_places(&capacity, &carried);
    const int aboard = carried ? *carried : 0;
    EXPECT_EQ(manned + aboard, inside) << "every contained unit found its place";
    crews += manned;
    passengers += aboard;
    at += 13 + 6 * size_t(inside);
  }
  // Six manned towed guns and the emplacement; in the gun park one gun with a single
  // soldier, a howitzer and a flak gun with two each and the enemy's emplacement; the
  // garrison scene's emplacement; the start view's gun and emplacement; the
  // enemy's gun of one crew soldier by its soldiers, its two guns outside their zone (two
  // and one) and its shelling howitzer.
  EXPECT_EQ(crews, 2 * 6 + 1 + 1 + 2 + 2 + 1 + 1 + 2 + 1 + 1 + 2 + 1 + 2);
  EXPECT_GE(passengers, 5);

  // Entry points and groups as mis_support has them.
  const std::vector<uint8_t>& s = files["mis_support"];
  for (int e = 0; e < ENTRY_POINT_COUNT; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(g_entry_points[e].border_x, int32_t(u32_at(s, 20 * e)));
    EXPECT_EQ(g_entry_points[e].border_y, int32_t(u32_at(s, 20 * e + 4)));
    EXPECT_EQ(g_entry_points[e].count, int32_t(u32_at(s, 20 * e + 16)));
  }
  EXPECT_EQ(g_entry_points[4].count, 4) << "the inner entry point";
  ASSERT_NE(g_support_groups[0], nullptr);
  ASSERT_EQ(g_support_groups[0]->unit_count, 2);
  EXPECT_STREQ(g_support_groups[0]->units[0].description->name, "t34");
  ASSERT_EQ(g_support_groups[0]->units[1].contained_count, 3);
  EXPECT_STREQ(g_support_groups[0]->units[1].contained[2].description->name, "rifle");
  ASSERT_EQ(g_support_groups[1]->unit_count, 2);
  EXPECT_STREQ(g_support_groups[1]->units[0].contained[1].description->name, "crew");
  EXPECT_EQ(g_support_groups[2]->unit_count, 4);
  EXPECT_EQ(g_support_groups[3]->unit_count, 0);
  EXPECT_NE(g_mines_desc.shot, nullptr);

  // The phantom belief of the local side, the real mines it does not know and the one
  // before the wood it laid.
  int phantoms = 0, mines = 0, known = 0;
  for (int y = 0; y < g_map.height; ++y)
    for (int x = 0; x < g_map.width; ++x) {
      const uint32_t f = g_map.flags[map_cell_index(x, y)];
      phantoms += !(f & CELL_MINE) && (f >> CELL_MINE_KNOWN_SHIFT & 1);
      mines += (f & CELL_MINE) != 0;
      known += (f & CELL_MINE) && (f >> CELL_MINE_KNOWN_SHIFT & 1);
    }
  EXPECT_EQ(phantoms, 1);
  EXPECT_EQ(mines, 4);
  EXPECT_EQ(known, 1);

  // A call-in brings the first group's tank over the west border.
  ASSERT_EQ(add_reinforcement(0, g_support_groups[0], 0, 1, 0), 1);
  tick_reinforcements();
  UNIT* arrived = g_unit_table.first;
  EXPECT_STREQ(arrived->description->name, "t34");
  EXPECT_EQ(arrived->cell_x, 4);
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
