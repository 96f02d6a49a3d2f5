// The save list over a folder: which files, in which order, under which names.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "controls/menu/save_list.h"

namespace fs = std::filesystem;

namespace {

class SaveList : public ::testing::Test {
 protected:
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder; anything left under that name is removed first.
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tolvar_saves_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The temporary stream closes at the end of its statement, before the time is set; a later write
  // would replace that time. Equal seconds make a tie.
  void file(const char* name, int seconds) {
    std::ofstream(folder_ / name) << name;
    fs::last_write_time(folder_ / name, fs::file_time_type(std::chrono::seconds(1700000000 + seconds)));
  }
  std::vector<SAVE_ENTRY> read() { return save_list_read((folder_.string() + "/").c_str()); }
  fs::path folder_;
};

TEST_F(SaveList, NewestFirstTiesByNameAnyCaseOfSssOnly) {
  // The newest file, net.sms, and the directory dir.sss must both be left out. b.sss is written
  // before a.SSS with the same time, so only the name can put "a" first.
  file("old.sss", 10);
  file("b.sss", 20);
  file("a.SSS", 20);
  file("net.sms", 30);
  file("a.b.sss", 5);
  fs::create_directories(folder_ / "dir.sss");
  const auto list = read();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].file, "a.SSS");
  EXPECT_EQ(list[1].file, "b.sss");
  EXPECT_EQ(list[2].file, "old.sss");
  EXPECT_EQ(list[3].file, "a.b.sss");
  EXPECT_EQ(list[0].shown, "A");
  EXPECT_EQ(list[2].shown, "OLD");
  EXPECT_EQ(list[3].shown, "A");   // cut at the first '.', like "a.SSS": two entries show "A"
  // The load name loses only the last extension and keeps its case, so entries shown alike still
  // load different files.
  EXPECT_EQ(save_entry_load_name(list[3]), "a.b");
  EXPECT_EQ(save_entry_load_name(list[2]), "old");
}

TEST_F(SaveList, AnEmptyOrMissingFolderListsNothing) {
  EXPECT_TRUE(read().empty());
  EXPECT_TRUE(save_list_read((folder_.string() + "/none/").c_str()).empty());
}

}  // namespace
