// The demo missions' map read by the map loader, the land objects loaded from the demo's
// description files, and the map written back: every record of a known kind but the
// remains comes back unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/demo/demo_fixture.h"
#include "engine/files/data_paths.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/land/terrain_tiles.h"
#include "world/map/land_base.h"
#include "world/map/map_files.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"
#include "world/map/zones.h"
#include "world/view/view_sprites.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "world/land/buildings/building_sites.h"

namespace {

using namespace demo_fixture;

// Cuts a file into 8-byte records, dropping an incomplete tail: 20 bytes give two records. A
// multiset forgets the order but keeps duplicates, so a record written twice instead of once still
// shows as a different count.
std::multiset<std::vector<uint8_t>> records_of(const std::vector<uint8_t>& bytes) {
  std::multiset<std::vector<uint8_t>> set;
  for (size_t at = 0; at + 8 <= bytes.size(); at += 8) set.insert(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 8));
  return set;
}

// The parameter is the side of the square map. It picks the mission whose files are copied in and
// the sizes the test expects.
class DemoMap : public DemoModuleTest, public ::testing::WithParamInterface<int> {
 protected:
  // Both exchange folders are emptied first: copy_file fails on a file that already exists, and a
  // map left in FROMGAME by an earlier run could pass for the one saved here.
  void SetUp() override {
    DemoModuleTest::SetUp();
    fs::remove_all(demo() / "XCHNG");
    fs::remove_all(demo() / "xchng");
    for (const char* folder : {"XCHNG/TOGAME", "XCHNG/FROMGAME", "xchng/tmpgame"}) fs::create_directories(demo() / folder);
    for (const auto& entry : fs::directory_iterator(demo() / mission()))
      fs::copy_file(entry.path(), demo() / "XCHNG" / "TOGAME" / entry.path().filename());
  }
  // Frees in the reverse of the load order: land objects, the explosions and animations, then the
  // map. It also runs after a failed ASSERT, when only part of this may have been loaded.
  void TearDown() override {
    unload_land_objects();
    for (KEYWORD_DESC_LIST* list : {&g_explosions, &g_animat}) free_desc_collection(list);
    free_map();
    fs::remove_all(demo() / "XCHNG");
    fs::remove_all(demo() / "xchng");
    DemoModuleTest::TearDown();
  }
  // Any size other than 64 gets the 256 mission, so a further size needs its own case here.
  const char* mission() const { return GetParam() == 64 ? DEMO_MISSION_64 : DEMO_MISSION_256; }
  std::vector<uint8_t> togame(const char* name) const { return read_bytes(demo() / "XCHNG" / "TOGAME" / name); }
};

TEST_P(DemoMap, LoadsAndWritesBackTheMap) {
  const int n = GetParam();
  ASSERT_EQ(datapath_init(), 1) << last_report();
  ASSERT_EQ(load_map(), 1) << last_report();
  EXPECT_EQ(g_map.width, n);
  EXPECT_EQ(g_map.height, n);
  // The damage effects name boom types and explosions, read before the land objects.
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  for (KEYWORD_DESC_LIST* list : {&g_animat, &g_explosions}) ASSERT_EQ(load_desc_collection(list), 1) << last_report();
  ASSERT_EQ(load_land_objects(), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();

  // Only the tiles the map uses are held.
  const std::vector<uint8_t> rhombs = togame("map_rhombs");
  // The low 11 bits of each 16-bit word are the tile number and the rest is masked off, so 0x0005
  // and 0x0805 both count as tile 5.
  std::set<int> used;
  for (size_t i = 0; i + 1 < rhombs.size(); i += 2) used.insert(u16_at(rhombs, i) & 0x7FF);
  EXPECT_EQ(g_terrain_tile_count, used.size());
  EXPECT_EQ(land_draw_level(LAND_KIND_TREE, 0), 3u);
  EXPECT_EQ(land_draw_level(LAND_KIND_CLIFF, 2), 4u);

  // Mission points and zones.
  const std::vector<uint8_t> points = togame("mis_objects");
  // A point is two signed 16-bit values, x then y: point 3 lies at bytes 12 and 14. The cast keeps
  // negative coordinates, 0xFFFF being -1.
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(g_mission_points[p].x, int16_t(u16_at(points, 4 * p)));
    EXPECT_EQ(g_mission_points[p].y, int16_t(u16_at(points, 4 * p + 2)));
  }
  for (int z = 0; z < MAP_ZONE_RECORDS; ++z) compute_zone_extents(&g_map_zones[z]);
  for (int z = 1; z <= 4; ++z) EXPECT_EQ(g_map_zones[z].valid, 1u) << z;
  EXPECT_EQ(g_map_zones[5].valid, 0u);

  // The bridges and houses stamp the building layer (the houses' units need the unit
  // descriptions, not loaded here); the write-back below is unchanged by it.
  place_bridges_and_houses();
  std::set<int> buildings;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) buildings.insert(g_map.buildings[map_cell_index(x, y)]);
  EXPECT_EQ(buildings.count(1), 1u) << "the bridge";
  EXPECT_EQ(buildings.count(33), 1u) << "the first house";
  EXPECT_EQ(buildings.count(34), 1u) << "the second house";

  // Every kind the map holds draws its pictures for the local side (a picture whose coding
  // is not what its layer reads is refused); the larger map holds more than the layers.
  if (n == 64) {
    // The side, camera and fill area are globals shared with other code, so they are kept here and
    // put back at the end of the block. Only EXPECTs stand in between, as an ASSERT would return
    // before the restore.
    const uint8_t side_bit = g_game.local_side_bit;
    const int32_t camera[2] = {g_field_view.camera_x, g_field_view.camera_y};
    int32_t fill[4];
    memcpy(fill, g_map_fill_area, sizeof fill);
    g_game.local_side_bit = 1;
    g_field_view.camera_x = g_field_view.camera_y = 0;
    // Wide enough for the whole 64 map: with the camera at 0, cells are drawn from -2016 to 2016
    // across and from 0 to 2016 down.
    g_map_fill_area[0] = g_map_fill_area[1] = -4096;
    g_map_fill_area[2] = g_map_fill_area[3] = 4096;
    reset_view_sprites();
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) draw_cell_objects(x, y, 32 * (x - y), 16 * (x + y));
    draw_bridges();
    std::set<int> drawn;
    for (int layer = 0; layer < VIEW_PENDING_LAYERS; ++layer)
      for (int32_t at = g_view_sprites.heads[layer]; at >= 0;) {
        const VIEW_SPRITE& sprite = g_view_sprites.records[at];
        if (sprite.owner >= 0x33334444u && sprite.owner < 0x33334444u + 32) drawn.insert(LAND_KIND_MOST);
        // The cast to 16 bits can wrap an owner below the map objects' range onto a real record,
        // so the range is tested as well before the kind is counted.
        if (const MAP_OBJECT_RECORD* r = map_object(uint16_t(sprite.owner - map_object_owner(0)));
            r && sprite.owner >= map_object_owner(0))
          drawn.insert(map_object_kind(r->code));
        at = sprite.next == VIEW_SPRITE_NONE ? -1 : sprite.next;
      }
    for (int kind = LAND_KIND_FRE; kind < LAND_KIND_COUNT; ++kind) EXPECT_TRUE(drawn.count(kind)) << LAND_KIND_NAMES[kind];
    reset_view_sprites();
    memcpy(g_map_fill_area, fill, sizeof fill);
    g_field_view.camera_x = camera[0], g_field_view.camera_y = camera[1];
    g_game.local_side_bit = side_bit;
  }

  ASSERT_EQ(save_map(), 1) << last_report();
  std::vector<uint8_t> expected;
  const std::vector<uint8_t> objects = togame("map_objects");
  size_t units = 0, unknown = 0;
  for (size_t at = 0; at + 8 <= objects.size(); at += 8) {
    // Byte 4 of a mission record indexes the demo's own name list, while the saved map holds the
    // game's kind number. The name links the two, and a name the game does not know gives a
    // negative kind.
    const int kind = land_kind_find(DEMO_LAND_NAMES[objects[at + 4]]);
    if (kind == LAND_KIND_UNIT) ++units;
    if (kind < 0) ++unknown;
    // Skips unknown names too, as their kind is negative.
    if (kind <= LAND_KIND_UNIT) continue;
    expected.insert(expected.end(), objects.begin() + at, objects.begin() + at + 8);
    // Four bytes back from the end is byte 4 of the record just appended, where the kind number
    // replaces the name index.
    expected[expected.size() - 4] = uint8_t(kind);
  }
  EXPECT_EQ(units, 1u);
  EXPECT_EQ(unknown, 1u);
  // Clipped records come first, then each kind's, then the bridges: compare as sets.
  const auto written = records_of(read_bytes(demo() / "XCHNG" / "FROMGAME" / "map_objects")), wanted = records_of(expected);
  // The first loop finds records lost or changed on the way, the second those the save added.
  for (const auto& r : wanted)
    EXPECT_EQ(written.count(r), wanted.count(r)) << "kind " << int(r[4]) << " at " << (r[0] | r[1] << 8) << ","
                                                 << (r[2] | r[3] << 8) << " type " << int(r[5]);
  for (const auto& r : written)
    EXPECT_EQ(wanted.count(r), written.count(r)) << "written: kind " << int(r[4]) << " at " << (r[0] | r[1] << 8)
                                                 << "," << (r[2] | r[3] << 8) << " type " << int(r[5]);
  const std::vector<uint8_t> mines = read_bytes(demo() / "XCHNG" / "FROMGAME" / "map_mines");
  EXPECT_EQ(mines, togame("map_mines"));
  EXPECT_EQ(read_bytes(demo() / "XCHNG" / "FROMGAME" / "map_flags").size(), size_t(4) * n * n);
}

// Only the 64 run enters the drawing block; both sizes check the load and the write-back.
INSTANTIATE_TEST_SUITE_P(Sizes, DemoMap, ::testing::Values(64, 256));

}  // namespace
