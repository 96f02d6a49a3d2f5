// The demo mission's start units: one of every class a mission starts with (all but the
// paratrooper and the house), the guns and the emplacement with their crews, the carriers
// with passengers, a crate of nobody and units of the allied third player.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "demo_fixture.h"
#include "tools/mkdemo/demo_mission.h"

namespace {

using demo_fixture::u32_at;

// The demo's unit type names by class keyword (the crew soldier makes no object).
const std::map<std::string, std::string> kClassOf = {
    {"rifle", "guner"}, {"crew", "art"},   {"jumper", "para"}, {"t34", "tank"},      {"t34cmd", "tank2"},
    {"carrier", "apc"}, {"flakv", "mzenit"}, {"su85", "samo"},  {"van", "furg"},      {"engineer", "gruz"},
    {"jeep", "jeep"},   {"katya", "katya"}, {"atg", "atg"},     {"howitzer", "gaub"}, {"flak", "szenit"},
    {"mg", "machine"},  {"crate", "crate"}, {"house", "house"},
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
  for (const START_UNIT& u : units) {
    SCOPED_TRACE(u.type);
    ASSERT_TRUE(kClassOf.count(u.type));
    const std::string& cls = kClassOf.at(u.type);
    classes.insert(cls);
    EXPECT_TRUE(u.x >= 4 * 32 && u.y >= 4 * 32 && u.x < 60 * 32 && u.y < 60 * 32) << "inside the border";
    if (cls == "crate" && u.owner == 12) crate_of_nobody = true;
    if (u.owner == 2) ally = true;
    size_t expected = 0;
    if (cls == "atg" || cls == "gaub" || cls == "szenit") expected = 2;
    if (cls == "machine") expected = 1;
    if (expected) {
      EXPECT_EQ(u.contained, std::vector<std::string>(expected, "crew")) << "manned";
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
}

}  // namespace
