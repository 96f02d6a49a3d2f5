// The units as the launcher shows them: a frame captured headless from the demo a few
// turns on, checked against the demo's own constants (each class's key colour at its
// unit's screen point), never against a stored picture. Kept as
// screenshots/unit_display.png.
#include <map>
#include <set>
#include <string>

#include "tests/demo/screens/screens_fixture.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/demo_set.h"
#include "tools/mkdemo/units/demo_unit_colours.h"

namespace {

using namespace screens_fixture;

struct START_UNIT {
  std::string type;
  int x, y, owner;   // map pixels
};

// The mission's start units as its files list them.
std::vector<START_UNIT> start_units(const fs::path& mission) {
  const std::vector<uint8_t> names = read_bytes(mission / "mis_unitnames");
  const std::vector<uint8_t> b = read_bytes(mission / "mis_mapunits");
  std::vector<START_UNIT> units;
  if (b.size() < 4) return units;
  size_t at = 4;
  for (uint32_t i = 0, count = u32_at(b, 0); i < count && at + 13 <= b.size(); ++i) {
    const size_t type = b[at + 5];
    const std::string name =
        type * 16 + 16 <= names.size() ? std::string(reinterpret_cast<const char*>(names.data() + type * 16)) : "";
    units.push_back({name, int16_t(b[at + 7] | b[at + 8] << 8), int16_t(b[at + 9] | b[at + 10] << 8), b[at + 12]});
    at += 13 + 6 * size_t(b[at + 6]);
  }
  return units;
}

TEST(UnitDisplayScreenshot, EveryClassOfTheStartViewShowsItsKeyColourAtItsPoint) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  set_setting(demo.path() / "PolTest.ini", "EdgeScrollSpeed", "0");
  PngPicture png;
  ASSERT_NO_FATAL_FAILURE(run_and_capture(demo.path(), "TOLVAR_AUTOQUIT_TURNS=25", "unit_display.png", &png));
  ASSERT_EQ(png.width, VIEW_W);
  ASSERT_EQ(png.height, VIEW_H);

  int camera_x, camera_y;
  start_camera(DEMO_SIZE, &camera_x, &camera_y);
  std::map<std::string, int> shown, in_view;
  std::map<std::string, std::pair<int, int>> where;
  // The anti-aircraft vehicle's turret and the emplacement's weapon are drawn over their
  // points: their bodies' key colour lies under them.
  const std::set<std::string> covered = {"flakv", "mg"};
  for (const START_UNIT& u : start_units(demo.path() / DEMO_MISSION_64)) {
    const uint16_t key = demo_key_colour(u.type.c_str());
    if (!key || (u.owner != 0 && u.owner != 2)) continue;
    const int sx = u.x - u.y - camera_x, sy = ((u.x + u.y) >> 1) - camera_y;
    if (sx < 8 || sx >= VIEW_W - 8 || sy < 8 || sy >= VIEW_H - DEMO_PANEL_H - 8) continue;
    ++in_view[u.type];
    where[u.type] = {sx, sy};
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -DEMO_KEY_CORE; dx <= DEMO_KEY_CORE && !found; ++dx) found = pixel_565(png, sx + dx, sy + dy) == key;
    if (found) ++shown[u.type];
  }
  EXPECT_GE(in_view.size(), 8u) << "own or allied units of most classes stand in the start view";
  for (const auto& [type, n] : in_view) {
    if (covered.count(type)) continue;
    EXPECT_GT(shown[type], 0) << type << ": its key colour at its point " << where[type].first << "," << where[type].second;
  }
}

}  // namespace
