// The virtual file table and directory sources: lookup, probing, mount order,
// limits, opening rules and line reading.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/files_test_seam.h"
#include "engine/files/sysfile.h"
#include "engine/files/vfs.h"
#include "engine/module/memory.h"
#include "tests/engine/file_fixture.h"

namespace {

using namespace file_fixture;

class Vfs : public FileTest {};

// Names kept alive for registrations made straight into the table.
std::deque<std::string>& name_store() {
  static std::deque<std::string> names;
  return names;
}

// Registers a name as a (data-less) pack entry, so the table never frees it.
VFS_FILE register_name(const std::string& name) {
  name_store().push_back(name);
  return vfs_test_register(name_store().back().c_str(), VFS_KIND_STORED);
}

// Finds n names "<prefix><i>" sharing one home slot, or with home slot want.
std::vector<std::string> names_with_home(size_t n, int want = -1) {
  std::vector<std::string> found;
  int home = want;
  for (int i = 0; found.size() < n; ++i) {
    std::string name = "probe\\f" + std::to_string(i);
    int slot = (int)vfs_home_slot(name.c_str());
    if (home < 0) home = slot;
    if (slot == home) found.push_back(name);
  }
  return found;
}

TEST_F(Vfs, NamesAreFoundWithoutRegardToCase) {
  temp_.write("Units/Tank.txt", "heavy");
  ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  // Another spelling hashes elsewhere: the probe runs on over free slots.
  ASSERT_NE(vfs_home_slot("UNITS\\TANK.TXT"), vfs_home_slot("Units\\Tank.txt"));
  EXPECT_EQ(read_all("UNITS\\TANK.TXT"), "heavy");
  EXPECT_EQ(read_all("units\\tank.txt"), "heavy");
  EXPECT_EQ(read_all("units/tank.txt"), "<missing>");
  EXPECT_EQ(read_all("units\\tank"), "<missing>");
}

// A file named on disk with backslashes would be read as a path by the layer:
// "..\secret.txt" inside the data folder would open the file beside it.
TEST_F(Vfs, NamesOnDiskWithBackslashesAreSkipped) {
  temp_.write("secret.txt", "outside");
  temp_.write("data/..\\secret.txt", "inside");
  temp_.write("data/a\\b.txt", "ab");
  temp_.write("data/units/tank.txt", "heavy");
  ASSERT_EQ(vfs_mount_dir((temp_.dir() + "data/").c_str()), 1);
  const struct {
    const char* name;
    const char* content;
  } cases[] = {
      {"..\\secret.txt", "<missing>"},
      {"../secret.txt", "<missing>"},
      {"a\\b.txt", "<missing>"},
      {"units\\tank.txt", "heavy"},
      {"units\\..\\..\\secret.txt", "<missing>"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.name), c.content) << c.name;
  EXPECT_EQ(reports(), 0u);
}

// A folder whose name holds backslashes would take the scan along that path, out of the
// data folder ("..\..\usr\share" walks the system's files into the table).
TEST_F(Vfs, FoldersOnDiskWithBackslashesAreSkipped) {
  temp_.write("outside/secret.txt", "outside");
  temp_.write("outside/deeper/more.txt", "more");
  temp_.write("data/units/tank.txt", "heavy");
  temp_.write("data/..\\outside/inside.txt", "inside");
  temp_.write("data/units/a\\b/c.txt", "c");
  ASSERT_EQ(vfs_mount_dir((temp_.dir() + "data/").c_str()), 1);
  std::vector<std::string> registered;
  for (VFS_FILE slot = 0; slot < VFS_FILE(VFS_SLOTS); ++slot)
    if (vfs_test_slot(slot).kind != VFS_KIND_FREE) registered.push_back(vfs_test_slot(slot).name);
  EXPECT_EQ(registered, std::vector<std::string>{"units\\tank.txt"});
  for (const char* name : {"..\\outside\\secret.txt", "..\\outside\\inside.txt", "units\\a\\b\\c.txt"})
    EXPECT_EQ(read_all(name), "<missing>") << name;
  EXPECT_EQ(reports(), 0u);
}

// A loose name that reached the table another way still cannot climb out.
TEST_F(Vfs, LooseNamesThatClimbOutAreNotOpened) {
  temp_.write("secret.txt", "outside");
  temp_.write("data/x", "x");
  ASSERT_EQ(vfs_mount_dir((temp_.dir() + "data/").c_str()), 1);
  // A loose slot owns its name, which shutdown frees.
  const char climbing[] = "..\\secret.txt";
  char* name = (char*)mem_alloc(sizeof climbing, "test name");
  memcpy(name, climbing, sizeof climbing);
  VFS_FILE slot = vfs_test_register(name, VFS_KIND_LOOSE);
  ASSERT_NE(slot, VFS_NONE);
  VFS_FILE file;
  EXPECT_EQ(vfs_open(&file, "..\\secret.txt"), 0);
  EXPECT_EQ(file, VFS_NONE);
}

TEST_F(Vfs, CollidingNamesTakeTheNextSlotsAndWrapAround) {
  std::vector<std::string> same = names_with_home(3);
  uint32_t home = vfs_home_slot(same[0].c_str());
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(register_name(same[i]), (VFS_FILE)((home + i) & 4095));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(vfs_find(same[i].c_str()), (VFS_FILE)((home + i) & 4095));

  std::vector<std::string> last = names_with_home(2, 4095);
  EXPECT_EQ(register_name(last[0]), 4095);
  EXPECT_EQ(register_name(last[1]), 0);
  EXPECT_EQ(vfs_find(last[1].c_str()), 0);
}

TEST_F(Vfs, FullTableRefusesFurtherNames) {
  for (uint32_t i = 0; i < VFS_SLOTS; ++i) ASSERT_NE(register_name("full\\" + std::to_string(i)), VFS_NONE);
  EXPECT_EQ(register_name("full\\one-more"), VFS_NONE);
  EXPECT_EQ(vfs_find("full\\one-more"), VFS_NONE);
  EXPECT_EQ(vfs_find("FULL\\4095"), vfs_find("full\\4095"));
}

TEST_F(Vfs, FirstMountedDirectoryWinsAndSubfoldersUseBackslashes) {
  TempDir second;
  temp_.write("same.txt", "first");
  temp_.write("a/b/deep.txt", "deep");
  second.write("same.txt", "second");
  second.write("only.txt", "only");
  ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  ASSERT_EQ(vfs_mount_dir(second.dir().c_str()), 1);
  EXPECT_EQ(read_all("same.txt"), "first");
  EXPECT_EQ(read_all("only.txt"), "only");
  EXPECT_EQ(read_all("a\\b\\deep.txt"), "deep");
  EXPECT_EQ(reports(), 0u);
}

TEST_F(Vfs, SixteenSourcesAtMost) {
  for (uint32_t i = 0; i < VFS_SOURCES; ++i) ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  EXPECT_EQ(vfs_mount_dir(temp_.dir().c_str()), 0);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZRFILE");
}

TEST_F(Vfs, DirectoryFilesBeyondTheTableAreLeftOutWithAReport) {
  for (uint32_t i = 0; i + 1 < VFS_SLOTS; ++i) ASSERT_NE(register_name("full\\" + std::to_string(i)), VFS_NONE);
  temp_.write("one.txt", "1");
  temp_.write("two.txt", "2");
  ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZRFILE");
  EXPECT_NE(last_report().find("File table full: 1 files of"), std::string::npos) << last_report();
  // The one that fitted reads back; the slot of the one left out holds nothing.
  EXPECT_EQ((vfs_find("one.txt") != VFS_NONE) + (vfs_find("two.txt") != VFS_NONE), 1);
  EXPECT_EQ(read_all(vfs_find("one.txt") != VFS_NONE ? "one.txt" : "two.txt").size(), 1u);
}

TEST_F(Vfs, PathsBeyondTheLimitAreRefusedWithAReport) {
  // A file whose source path plus relative path passes 255 characters, beside a short one.
  std::string deep = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(60, 'c');
  temp_.write(deep, "unreachable");
  temp_.write("short.txt", "short");
  ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  EXPECT_EQ(reports(), 1u);
  EXPECT_NE(last_report().find("Paths too long: 1 entries of"), std::string::npos) << last_report();
  EXPECT_EQ(read_all("short.txt"), "short");

  // Source paths themselves: refused before anything is mounted or opened.
  std::string long_path = temp_.dir() + std::string(300, 'p');
  for (auto mount : {vfs_mount_dir, vfs_mount_pack}) {
    vfs_reset();
    error_report_trace_reset();
    EXPECT_EQ(mount(long_path.c_str()), 0);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_report().rfind("Data path too long: ", 0), 0u) << last_report();
    EXPECT_EQ(vfs_test_source_state(0), (uint32_t)VFS_SOURCE_FREE);
  }
}

TEST_F(Vfs, AnOpenFileIsNotOpenedTwice) {
  temp_.write("once.txt", "0123456789");
  ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  VFS_FILE first, second;
  ASSERT_EQ(vfs_open(&first, "once.txt"), 1);
  EXPECT_EQ(vfs_open(&second, "once.txt"), 0);
  EXPECT_EQ(second, VFS_NONE);
  // The refused handle closes nothing of the first user's.
  vfs_close(&second);
  char buffer[4];
  EXPECT_EQ(vfs_read(&first, buffer, 4), 4u);
  EXPECT_EQ(vfs_tell(&first), 4);
  vfs_close(&first);
  EXPECT_EQ(vfs_is_open(&first), 0);
  EXPECT_EQ(vfs_open(&second, "once.txt"), 1);
  vfs_close(&second);
}

TEST_F(Vfs, ClosedHandlesAnswerQuietly) {
  VFS_FILE none = VFS_NONE;
  char buffer[8];
  EXPECT_EQ(vfs_read(&none, buffer, 8), 0u);
  EXPECT_EQ(vfs_size(&none), 0u);
  EXPECT_EQ(vfs_seek(&none, 0, 0), -1);
  EXPECT_EQ(vfs_tell(&none), -1);
  EXPECT_EQ(vfs_read_line(&none, buffer, 8), 0);
  VFS_FILE wild = 99999;
  EXPECT_EQ(vfs_is_open(&wild), 0);
}

// Line reading, the same for system files, loose files and pack entries.
struct LineCase {
  const char* name;
  std::string text;
  uint32_t buffer;
  std::vector<std::string> lines;
};

const LineCase kLineCases[] = {
    {"lf", "one\ntwo\n", 64, {"one", "two"}},
    {"crlf", "one\r\ntwo\r\n", 64, {"one", "two"}},
    {"lfcr", "one\n\rtwo", 64, {"one", "two"}},
    {"empty lines", "a\n\nb\r\n\r\nc", 64, {"a", "", "b", "", "c"}},
    {"cr cr is two ends", "a\r\rb", 64, {"a", "", "b"}},
    {"last line without end", "first\nlast", 64, {"first", "last"}},
    {"empty file", "", 64, {}},
    {"long line is cut at n - 1", "abcdefghijkl\nz", 8, {"abcdefg", "hijkl", "z"}},
    {"crlf right at the end of the bytes read", "ab\r\ncd", 4, {"ab", "cd"}},
    {"buffer of two", "ab\n", 2, {"a", "b", ""}},
};

using LineReader = std::function<int32_t(char*, uint32_t)>;

void expect_lines(const LineCase& c, const LineReader& read_line) {
  std::vector<std::string> got;
  for (int guard = 0; guard < 64; ++guard) {
    // Exactly the buffer's size on the heap, so a write past it is caught.
    std::vector<char> buffer(c.buffer);
    int32_t length = read_line(buffer.data(), c.buffer);
    if (length < 0) break;
    ASSERT_EQ((size_t)length, strlen(buffer.data())) << c.name;
    got.push_back(buffer.data());
  }
  EXPECT_EQ(got, c.lines) << c.name;
}

TEST_F(Vfs, LineReadingOfSystemAndLooseFiles) {
  for (const LineCase& c : kLineCases) {
    std::string path = temp_.write("lines.txt", c.text);
    SYSFILE file;
    ASSERT_TRUE(sysfile_open(&file, path.c_str(), 0));
    expect_lines(c, [&](char* b, uint32_t n) { return sysfile_read_line(&file, b, n); });
    sysfile_close(&file);

    vfs_reset();
    ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
    VFS_FILE handle;
    ASSERT_EQ(vfs_open(&handle, "lines.txt"), 1);
    expect_lines(c, [&](char* b, uint32_t n) { return vfs_read_line(&handle, b, n); });
    vfs_close(&handle);
  }
}

TEST_F(Vfs, LineReadingOfPackEntries) {
  for (const LineCase& c : kLineCases) {
    for (bool compress : {false, true}) {
      vfs_reset();
      // Blocks of 3 bytes put line ends on block boundaries.
      std::string pack = write_archive("lines.fz", build_archive({{"lines.txt", bytes_of(c.text), compress}}, 3));
      ASSERT_EQ(vfs_mount_pack(pack.c_str()), 1);
      VFS_FILE handle;
      ASSERT_EQ(vfs_open(&handle, "lines.txt"), 1);
      expect_lines(c, [&](char* b, uint32_t n) { return vfs_read_line(&handle, b, n); });
      vfs_close(&handle);
    }
  }
}

TEST_F(Vfs, SystemFilesWriteSeekAndReadAt) {
  std::string path = (temp_.path() / "sys.bin").string();
  SYSFILE file;
  EXPECT_EQ(sysfile_open(&file, path.c_str(), 0), 0);
  EXPECT_EQ(file, SYSFILE_CLOSED);
  ASSERT_EQ(sysfile_open(&file, path.c_str(), SYSFILE_READ_WRITE | SYSFILE_CREATE), 1);
  EXPECT_EQ(sysfile_write(&file, "0123456789", 10), 10u);
  EXPECT_EQ(sysfile_size(&file), 10);
  EXPECT_EQ(sysfile_seek(&file, -3, 2), 7);
  EXPECT_EQ(sysfile_tell(&file), 7);
  sysfile_close(&file);
  EXPECT_EQ(file, SYSFILE_CLOSED);
  sysfile_close(&file);

  char buffer[8] = {};
  EXPECT_EQ(sysfile_read_at(path.c_str(), 6, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(sysfile_read_at((path + ".missing").c_str(), 0, buffer, 8), -1);
  // Creating again empties the file.
  ASSERT_EQ(sysfile_open(&file, path.c_str(), SYSFILE_CREATE), 1);
  EXPECT_EQ(sysfile_size(&file), 0);
  sysfile_close(&file);
}

}  // namespace
