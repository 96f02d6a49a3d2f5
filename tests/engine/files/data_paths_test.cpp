// Data paths: path settings mounted in index order, folders and packs, the map set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/settings_source.h"
#include "engine/files/data_paths.h"
#include "engine/files/files_test_seam.h"
#include "tests/engine/file_fixture.h"
#include "platform/system/profile.h"

namespace {

using namespace file_fixture;

// Tests write DataPath keys into a profile of their own, let datapath_init mount set 0 and, where
// needed, datapath_load_mapset mount a map set after it. They then read virtual files whose
// contents name the folder or pack they came from, so a read shows which source answered.
class DataPaths : public FileTest {
 protected:
  void SetUp() override {
    // The base step puts g_module_profile back to null after environment_ has set it. The
    // framework profile set by environment_ stays in place.
    FileTest::SetUp();
    g_settings_mode = 1;   // the paths live in the profile's settings section
    // The map set is a global, so without this a number stored by one test would carry over into
    // the next.
    g_map_set = 0;
  }
  // The set in the key is one above the map set it serves, because set 0 holds the base paths: map
  // set 2 is read from DataPath3_0, DataPath3_1 and so on.
  void set_path(uint32_t set, uint32_t index, const std::string& value) {
    std::string key = "DataPath" + std::to_string(set) + "_" + std::to_string(index);
    ASSERT_TRUE(plat_profile_write_string("Settings", key.c_str(), value.c_str(), environment_.ini_path().c_str()));
  }
  // A folder below the temporary folder as a data path (ending in a backslash).
  std::string folder(const std::string& name) { return (temp_.path() / name).string() + "\\"; }

  // It is built before SetUp runs and destroyed after TearDown, so the texts and the profile
  // outlive the file layer's shutdown.
  ModuleEnvironment environment_;
};

TEST_F(DataPaths, SetZeroMountsInIndexOrderUpToTheFirstEmptyPath) {
  temp_.write("base/shared.txt", "from the folder");
  temp_.write("base/base.txt", "base");
  temp_.write("late/late.txt", "never mounted");
  // The 13 bytes of shared.txt span two blocks of 8, while packed.txt is stored plainly, so both
  // kinds of entry are read through a data path.
  std::string pack = write_archive("main.fz", build_archive({{"shared.txt", bytes_of("from the pack"), true},
                                                             {"packed.txt", bytes_of("packed"), false}},
                                                            8));
  set_path(0, 0, folder("base"));
  set_path(0, 1, pack);
  // Index 2 has no key, so the walk stops there and this path is not reached, although its folder
  // exists.
  set_path(0, 3, folder("late"));
  ASSERT_EQ(datapath_init(), 1);
  EXPECT_EQ(vfs_test_source_state(0), (uint32_t)VFS_SOURCE_DIR);
  EXPECT_EQ(vfs_test_source_state(1), (uint32_t)VFS_SOURCE_PACK);
  EXPECT_EQ(vfs_test_source_state(2), (uint32_t)VFS_SOURCE_FREE);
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
  // The loader is given no path to the exchange file, so the current directory must be the folder
  // that holds XCHNG.
  std::filesystem::current_path(temp_.path());
  // The first four bytes are the set, low byte first, which gives 2. The two bytes after them must
  // not disturb the number.
  temp_.write("XCHNG/TOGAME/map_info", std::vector<uint8_t>{2, 0, 0, 0, 9, 9});
  ASSERT_EQ(datapath_init(), 1);
  EXPECT_EQ(datapath_load_mapset(), 1);
  std::filesystem::current_path(saved);
  EXPECT_EQ(g_map_set, 2u);
  // Both folders hold shared.txt, and the one mounted first wins. Only terrain.txt shows that the
  // map set was mounted at all.
  EXPECT_EQ(read_all("shared.txt"), "set 0");
  EXPECT_EQ(read_all("terrain.txt"), "terrain");
}

// On Linux users end folder paths with '/': either separator names a folder.
TEST_F(DataPaths, EitherSeparatorEndsAFolderPath) {
  temp_.write("slash/a.txt", "slash");
  temp_.write("back/b.txt", "backslash");
  set_path(0, 0, (temp_.path() / "slash").string() + "/");
  set_path(0, 1, folder("back"));
  ASSERT_EQ(datapath_init(), 1);
  EXPECT_EQ(vfs_test_source_state(0), (uint32_t)VFS_SOURCE_DIR);
  EXPECT_EQ(vfs_test_source_state(1), (uint32_t)VFS_SOURCE_DIR);
  EXPECT_EQ(read_all("a.txt"), "slash");
  EXPECT_EQ(read_all("b.txt"), "backslash");
  EXPECT_EQ(reports(), 0u);
}

// A map set that no data path can name is refused: FFFFFFFF would wrap to set 0 and
// mount it a second time.
TEST_F(DataPaths, MapSetsThatNoPathNamesAreRefused) {
  temp_.write("base/base.txt", "base");
  set_path(0, 0, folder("base"));
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(temp_.path());
  // The key needs the map set plus one: 0xFFFFFFFF would give 0, and 0x7FFFFFFF would give
  // 0x80000000, which no longer fits a signed 32-bit number.
  for (uint32_t set : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(set);
    vfs_reset();
    error_report_trace_reset();
    // A value that differs from each of the refused sets, so the check below shows that a refusal
    // leaves the old map set alone.
    g_map_set = 4;
    temp_.write("XCHNG/TOGAME/map_info", std::vector<uint8_t>{uint8_t(set), uint8_t(set >> 8), uint8_t(set >> 16),
                                                             uint8_t(set >> 24)});
    ASSERT_EQ(datapath_init(), 1);
    EXPECT_EQ(datapath_load_mapset(), 0);
    EXPECT_EQ(g_map_set, 4u);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_tag(), "ZRFILE");
    EXPECT_EQ(vfs_test_source_state(1), (uint32_t)VFS_SOURCE_FREE) << "set 0 mounted twice";
  }
  // The largest map set that a path names still mounts.
  temp_.write("top/top.txt", "top");
  // Key set 0x7FFFFFFF belongs to map set 0x7FFFFFFE, which the next line writes low byte first as
  // FE FF FF 7F.
  set_path(0x7FFFFFFF, 0, folder("top"));
  temp_.write("XCHNG/TOGAME/map_info", std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0x7F});
  vfs_reset();
  ASSERT_EQ(datapath_init(), 1);
  EXPECT_EQ(datapath_load_mapset(), 1);
  std::filesystem::current_path(saved);
  EXPECT_EQ(g_map_set, 0x7FFFFFFEu);
  EXPECT_EQ(read_all("top.txt"), "top");
}

TEST_F(DataPaths, MissingMapInfoKeepsTheMapSet) {
  temp_.write("five/five.txt", "five");
  // Map set 5 reads its paths from key set 6. No exchange file is written here, so the preset
  // number has to be used.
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
