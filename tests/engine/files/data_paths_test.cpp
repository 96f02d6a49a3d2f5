// Data paths: path settings mounted in index order, folders and packs, the map set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/settings_source.h"
#include "engine/files/data_paths.h"
#include "tests/engine/file_fixture.h"
#include "platform/system/profile.h"

namespace {

using namespace file_fixture;

class DataPaths : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    g_settings_mode = 1;   // the paths live in the profile's settings section
    g_map_set = 0;
  }
  void set_path(uint32_t set, uint32_t index, const std::string& value) {
    std::string key = "DataPath" + std::to_string(set) + "_" + std::to_string(index);
    ASSERT_TRUE(plat_profile_write_string("Settings", key.c_str(), value.c_str(), environment_.ini_path().c_str()));
  }
  // A folder below the temporary folder as a data path (ending in a backslash).
  std::string folder(const std::string& name) { return (temp_.path() / name).string() + "\\"; }

  ModuleEnvironment environment_;
};

TEST_F(DataPaths, SetZeroMountsInIndexOrderUpToTheFirstEmptyPath) {
  temp_.write("base/shared.txt", "from the folder");
  temp_.write("base/base.txt", "base");
  temp_.write("late/late.txt", "never mounted");
  std::string pack = write_archive("main.fz", build_archive({{"shared.txt", bytes_of("from the pack"), true},
                                                             {"packed.txt", bytes_of("packed"), false}},
                                                            8));
  set_path(0, 0, folder("base"));
  set_path(0, 1, pack);
  set_path(0, 3, folder("late"));
  ASSERT_EQ(datapath_init(), 1);
  EXPECT_EQ(g_vfs_sources[0].state, (uint32_t)VFS_SOURCE_DIR);
  EXPECT_EQ(g_vfs_sources[1].state, (uint32_t)VFS_SOURCE_PACK);
  EXPECT_EQ(g_vfs_sources[2].state, (uint32_t)VFS_SOURCE_FREE);
  EXPECT_EQ(read_all("shared.txt"), "from the folder");
  EXPECT_EQ(read_all("base.txt"), "base");
  EXPECT_EQ(read_all("packed.txt"), "packed");
  EXPECT_EQ(read_all("late.txt"), "<missing>");
  EXPECT_EQ(reports(), 0u);
}

TEST_F(DataPaths, NoPathInSetZeroIsReported) {
  set_path(0, 1, folder("base"));   // index 0 empty: the set ends before it
  EXPECT_EQ(datapath_init(), 0);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZRFILE");
  EXPECT_EQ(last_report(), "no datapath\n");
}

TEST_F(DataPaths, MapSetIsReadFromTheExchangeFileAndMountedAfterSetZero) {
  temp_.write("base/shared.txt", "set 0");
  temp_.write("maps/shared.txt", "map set");
  temp_.write("maps/terrain.txt", "terrain");
  set_path(0, 0, folder("base"));
  set_path(3, 0, folder("maps"));   // map set 2
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(temp_.path());
  temp_.write("XCHNG/TOGAME/map_info", std::vector<uint8_t>{2, 0, 0, 0, 9, 9});
  ASSERT_EQ(datapath_init(), 1);
  EXPECT_EQ(datapath_load_mapset(), 1);
  std::filesystem::current_path(saved);
  EXPECT_EQ(g_map_set, 2u);
  EXPECT_EQ(read_all("shared.txt"), "set 0");
  EXPECT_EQ(read_all("terrain.txt"), "terrain");
}

TEST_F(DataPaths, MissingMapInfoKeepsTheMapSet) {
  temp_.write("five/five.txt", "five");
  set_path(6, 0, folder("five"));
  g_map_set = 5;
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(temp_.path());
  EXPECT_EQ(datapath_load_mapset(), 1);
  std::filesystem::current_path(saved);
  EXPECT_EQ(g_map_set, 5u);
  EXPECT_EQ(read_all("five.txt"), "five");
}

}  // namespace
