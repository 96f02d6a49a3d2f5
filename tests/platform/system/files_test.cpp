// Files: game paths mapped to the disk's spelling, the file calls and directory listings.
#include "platform/system/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/library.h"
#include "tests/platform/temp_folder.h"

namespace {

// Runs the test inside a folder of its own, so relative game paths resolve there.
class FilesTest : public ::testing::Test {
 protected:
  // The current folder belongs to the whole process, so the old one is kept here and TearDown goes
  // back to it before folder_ is destroyed.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Checks with EXPECT because an ASSERT cannot be used in a function that returns a value. After
  // a failure the test goes on with whatever the call left in out.
  std::string resolve(const std::string& path) {
    char out[1024];
    EXPECT_EQ(plat_resolve_path(path.c_str(), out, sizeof out), 1) << path;
    return out;
  }

  temp_folder folder_;
  std::filesystem::path previous_;
};

TEST_F(FilesTest, PathsTakeTheSpellingOnDisk) {
  folder_.write("Data/Units/Tank.txt", "t");
  // These two names differ only in case, so the test needs a disk that tells them apart. In byte
  // order README.txt comes first, 'E' being lower than 'e', which is why a request that matches
  // neither exactly gets the upper-case file.
  folder_.write("Data/readme.txt", "lower");
  folder_.write("Data/README.txt", "upper");
  std::filesystem::create_directory(folder_.path() / "Maps");

  struct path_case {
    const char* asked;
    const char* expected;
  };
  // Each part of the path is matched on its own: a part found on disk takes the disk's spelling,
  // and a part not found keeps the asked one. So data/NewFile.dat becomes Data/NewFile.dat, with
  // only the folder changed.
  const path_case cases[] = {
    {"Data/Units/Tank.txt", "Data/Units/Tank.txt"},           // exact spelling
    {"data\\units\\TANK.TXT", "Data/Units/Tank.txt"},         // backslashes, other case, nested
    {"DATA/readme.txt", "Data/readme.txt"},                   // the exact spelling wins over its twin
    {"DATA/README.txt", "Data/README.txt"},
    {"data/Readme.Txt", "Data/README.txt"},                   // neither exact: the first by name
    {"data/NewFile.dat", "Data/NewFile.dat"},                 // missing file keeps the asked spelling
    {"data/NoDir/Sub/x.bin", "Data/NoDir/Sub/x.bin"},         // so does everything under a missing folder
    {".\\data\\units\\", "./Data/Units/"},                    // leading ".\" and a trailing separator
    {"./data/../MAPS", "./Data/../Maps"},                     // "." and ".." pass through
    {"data//units", "Data/Units"},
  };
  for (const path_case& c : cases) EXPECT_EQ(resolve(c.asked), c.expected) << c.asked;

  // Absolute paths resolve the same way below the root.
  EXPECT_EQ(resolve(folder_.str() + "\\DATA\\units\\tank.TXT"), folder_.str() + "/Data/Units/Tank.txt");
}

TEST_F(FilesTest, PathsFromOutsideMustStayInside) {
  struct inside_case {
    const char* path;
    int inside;
  };
  // What counts is a whole part equal to "..", not two dots within a name, so "a..b" and "..a\\b"
  // pass. Such a part is refused even where the path would end up inside again, as in
  // "units/../x". A leading separator of either kind and a drive letter with its colon are refused
  // too.
  const inside_case cases[] = {
    {"units\\tank.txt", 1},      {"units/tank.txt", 1},  {"a..b", 1},            {"..a\\b", 1},
    {".\\units", 1},             {"", 1},                {"save1", 1},
    {"..", 0},                    {"..\\secret.txt", 0}, {"../secret.txt", 0},  {"units\\..\\..\\x", 0},
    {"units/../x", 0},            {"a\\..", 0},          {"/etc/passwd", 0},    {"\\etc\\passwd", 0},
    {"C:\\windows", 0},          {"c:x", 0},
  };
  for (const inside_case& c : cases) EXPECT_EQ(plat_path_stays_inside(c.path), c.inside) << c.path;
  // Null is refused, while the empty path in the table above is accepted.
  EXPECT_EQ(plat_path_stays_inside(nullptr), 0);
}

TEST_F(FilesTest, ResolveRefusesASmallBuffer) {
  char out[8];
  // The path has 16 characters and needs 17 bytes with its terminator. When it does not fit, the
  // buffer is left as an empty string and not as a cut path, which could name another file.
  EXPECT_EQ(plat_resolve_path("a/very/long/path", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(plat_resolve_path("a/b", out, sizeof out), 1);
  EXPECT_STREQ(out, "a/b");
}

TEST_F(FilesTest, CreateWriteReadSeekAndSize) {
  std::filesystem::create_directory("Save");
  // The folder part finds Save, and the missing file keeps the name Game.sss, so the disk ends up
  // with Save/Game.sss.
  const plat_file out = plat_file_open("SAVE\\Game.sss", FILE_MODE_CREATE_ALWAYS);
  ASSERT_NE(out, PLAT_FILE_INVALID);
  // Valid handles are above zero; the failure test below counts 0 among the bad ones.
  EXPECT_GT(out, 0);
  uint32_t done = 0;
  ASSERT_EQ(plat_file_write(out, "hello world", 11, &done), 1);
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(plat_file_size(out), 11);
  plat_file_close(out);
  EXPECT_EQ(folder_.read("Save/Game.sss"), "hello world");   // created under the asked spelling

  const plat_file in = plat_file_open("save/game.SSS", FILE_MODE_READ);
  ASSERT_NE(in, PLAT_FILE_INVALID);
  char buffer[32] = {};
  // Offset 6 is the 'w' of "hello world", which leaves 5 of the 11 bytes to read.
  EXPECT_EQ(plat_file_seek(in, 6, SEEK_FROM_START), 6);
  ASSERT_EQ(plat_file_read(in, buffer, 32, &done), 1);   // a short read at the end still succeeds
  EXPECT_EQ(done, 5u);
  // The read adds no terminator of its own to count on; the zeroed buffer supplies it.
  EXPECT_STREQ(buffer, "world");
  // At the end of the file a read still succeeds, and only the count of 0 tells the caller that
  // nothing is left.
  EXPECT_EQ(plat_file_read(in, buffer, 4, &done), 1);
  EXPECT_EQ(done, 0u);
  // Seeks return the new position from the start: 11 - 5 = 6, then 6 - 2 = 4. Going back 100 from
  // 4 would land before the start and gives -1.
  EXPECT_EQ(plat_file_seek(in, -5, SEEK_FROM_END), 6);
  EXPECT_EQ(plat_file_seek(in, -2, SEEK_FROM_CURRENT), 4);
  EXPECT_EQ(plat_file_seek(in, -100, SEEK_FROM_CURRENT), -1);
  EXPECT_EQ(plat_file_write(in, "x", 1, &done), 0);   // opened read-only
  plat_file_close(in);

  // Read/write on an existing file changes it in place; create-always truncates.
  const plat_file rw = plat_file_open("save/game.sss", FILE_MODE_READ_WRITE);
  ASSERT_NE(rw, PLAT_FILE_INVALID);
  // A fresh handle starts at offset 0, so the single byte replaces the 'h' and the other ten stay.
  ASSERT_EQ(plat_file_write(rw, "J", 1, &done), 1);
  plat_file_close(rw);
  EXPECT_EQ(folder_.read("Save/Game.sss"), "Jello world");
  // Opening alone empties the file; nothing is written before the close.
  plat_file_close(plat_file_open("save/game.sss", FILE_MODE_CREATE_ALWAYS));
  EXPECT_EQ(folder_.read("Save/Game.sss"), "");
}

TEST_F(FilesTest, FailuresReportAndLeaveNoHandle) {
  EXPECT_EQ(plat_file_open("missing.dat", FILE_MODE_READ), PLAT_FILE_INVALID);
  EXPECT_EQ(plat_last_error(), 2u);
  EXPECT_EQ(plat_file_open("missing.dat", FILE_MODE_READ_WRITE), PLAT_FILE_INVALID);
  EXPECT_FALSE(std::filesystem::exists("missing.dat"));   // only create-always creates

  std::filesystem::create_directory("Folder");
  // The name does match Folder once case is ignored, so the open fails because it is a folder and
  // not because it is missing.
  EXPECT_EQ(plat_file_open("folder", FILE_MODE_READ), PLAT_FILE_INVALID);

  // Starts at a value no failed read should leave, so the 0 below proves that the call set the
  // count itself.
  uint32_t done = 99;
  char byte;
  // The invalid constant, zero and a number this test was not given must be turned down alike by
  // every call in the loop.
  for (plat_file bad : {PLAT_FILE_INVALID, (plat_file)0, (plat_file)12345}) {
    EXPECT_EQ(plat_file_read(bad, &byte, 1, &done), 0);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(plat_file_size(bad), -1);
    EXPECT_EQ(plat_file_seek(bad, 0, SEEK_FROM_START), -1);
    plat_file_close(bad);   // harmless
  }
}

TEST_F(FilesTest, HandlesAreReusedAfterClose) {
  const plat_file a = plat_file_open("a", FILE_MODE_CREATE_ALWAYS);
  const plat_file b = plat_file_open("b", FILE_MODE_CREATE_ALWAYS);
  ASSERT_NE(a, PLAT_FILE_INVALID);
  ASSERT_NE(b, PLAT_FILE_INVALID);
  EXPECT_NE(a, b);
  plat_file_close(a);
  const plat_file c = plat_file_open("c", FILE_MODE_CREATE_ALWAYS);
  // The number of a closed file is given out again by the next open, so a handle kept after its
  // close may come to mean another file.
  EXPECT_EQ(c, a);
  // The closed handle of a no longer reaches b.
  plat_file_close(c);
  // The second close meets a handle that is already closed. It must leave b open, which the write
  // below shows.
  plat_file_close(c);
  uint32_t done = 0;
  EXPECT_EQ(plat_file_write(b, "b", 1, &done), 1);
  plat_file_close(b);
}

TEST_F(FilesTest, DeleteCreateDirectoryAndExists) {
  folder_.write("Old.tmp", "x");
  EXPECT_EQ(plat_file_exists("OLD.TMP"), 1);
  EXPECT_EQ(plat_file_delete("old.tmp"), 1);
  EXPECT_EQ(plat_file_exists("old.tmp"), 0);
  // Deleting a file that is already gone is reported as a failure.
  EXPECT_EQ(plat_file_delete("old.tmp"), 0);

  EXPECT_EQ(plat_create_directory("Xchng"), 1);
  EXPECT_EQ(plat_create_directory("XCHNG"), 0);   // it exists under another case
  EXPECT_EQ(plat_last_error(), 183u);
  // The parent is found as Xchng and the new last part keeps its asked spelling, giving
  // Xchng/ToGame.
  EXPECT_EQ(plat_create_directory("xchng\\ToGame"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "Xchng" / "ToGame"));
  // Folders count as existing too, not only files.
  EXPECT_EQ(plat_file_exists("XCHNG\\togame"), 1);
}

// Gathers a whole listing in the order the calls deliver it. The first call already fills data
// with a match, so each entry is stored before the next one is fetched into the same variable.
std::vector<plat_find_data> list(const char* pattern) {
  std::vector<plat_find_data> found;
  plat_find_data data;
  plat_find* find = plat_find_first(pattern, &data);
  // Null means that nothing matched, so there is no search to close.
  if (!find) return found;
  do found.push_back(data);
  while (plat_find_next(find, &data));
  plat_find_close(find);
  return found;
}

// Keeps the order of the entries, so comparing the result with a list checks the sorting as well
// as the matching.
std::vector<std::string> names(const std::vector<plat_find_data>& entries) {
  std::vector<std::string> out;
  for (const plat_find_data& e : entries) out.push_back(e.name);
  return out;
}

TEST_F(FilesTest, ListingsMatchWildcardsWithoutCase) {
  folder_.write("Units/b.TXT", "bb");
  folder_.write("Units/a.txt", "a");
  folder_.write("Units/c.dat", "ccc");
  folder_.write("Units/ab.dat", "");
  std::filesystem::create_directory(folder_.path() / "Units" / "Sub");

  using names_t = std::vector<std::string>;
  EXPECT_EQ(names(list("units\\*.txt")), (names_t{"a.txt", "b.TXT"}));
  // A question mark stands for exactly one character: c.dat matches and ab.dat does not.
  EXPECT_EQ(names(list("UNITS\\?.dat")), (names_t{"c.dat"}));
  EXPECT_EQ(names(list("units\\a*")), (names_t{"a.txt", "ab.dat"}));
  // "*.*" also takes names without a dot, such as Sub. The order ignores case: by plain bytes, Sub
  // would come before a.txt.
  EXPECT_EQ(names(list("units\\*.*")), (names_t{".", "..", "a.txt", "ab.dat", "b.TXT", "c.dat", "Sub"}));
  // A pattern without wildcards finds the one file and reports it in the disk's spelling.
  EXPECT_EQ(names(list("units\\C.DAT")), (names_t{"c.dat"}));
  EXPECT_TRUE(list("units\\*.wav").empty());
  // A missing folder gives an empty listing, the same as a folder without a match.
  EXPECT_TRUE(list("nowhere\\*").empty());

  for (const plat_find_data& e : list("units\\*")) {
    const std::string name = e.name;
    EXPECT_EQ(e.is_directory, name == "." || name == ".." || name == "Sub") << name;
    if (name == "c.dat") {
      EXPECT_EQ(e.size, 3u);
    }
    if (name == "b.TXT") {
      EXPECT_EQ(e.size, 2u);
    }
  }
}

TEST_F(FilesTest, ListingTimesCompareLikeTheFiles) {
  folder_.write("old.sav", "1");
  folder_.write("new.sav", "2");
  const auto now = std::filesystem::file_time_type::clock::now();
  // The times are set by hand because two files written one after the other could be too close
  // together to compare.
  std::filesystem::last_write_time("old.sav", now - std::chrono::hours(2));
  std::filesystem::last_write_time("new.sav", now - std::chrono::seconds(1));

  const std::vector<plat_find_data> found = list("*.sav");
  ASSERT_EQ(found.size(), 2u);
  // The listing is sorted by name, so the newer file comes first here and the differences below
  // are positive.
  ASSERT_STREQ(found[0].name, "new.sav");
  const uint64_t two_hours = 2ull * 3600 * 10000000;   // in 100 ns units
  EXPECT_GT(found[0].modified, found[1].modified);
  // The files are 7200 - 1 = 7199 seconds apart, or 71990000000 units. The tolerance of 10000
  // units is one millisecond, which allows for rounding when the times are stored and converted.
  EXPECT_NEAR((double)(found[0].modified - found[1].modified), (double)(two_hours - 10000000), 1e4);
  // Since 1601: later than the start of 2000.
  EXPECT_GT(found[1].modified, 125911584000000000ull);
}

}  // namespace
