// The data loaders: byte ranges, .pck and .rs2 files, good and damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "tests/engine/file_fixture.h"

namespace {

using namespace file_fixture;

// Stores v low byte first whatever the host's byte order: 12 becomes 0C 00 00 00. Both file
// builders use it for every header word.
void put(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}

// A .pck file: the given offsets (relative to the data start when relative is
// set), the end offset, then the data.
std::vector<uint8_t> pck_file(const std::vector<uint32_t>& offsets, uint32_t end, const std::string& data) {
  // Offsets are written exactly as given, in order and unchecked, so a test can build a damaged
  // table. Callers count them from the start of the file: two offsets and the end word take 12
  // bytes, so the data begins at 12.
  std::vector<uint8_t> out;
  for (uint32_t o : offsets) put(out, o);
  put(out, end);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A well-formed .rs2 file of the given records.
std::vector<uint8_t> rs2_file(const std::vector<std::string>& records) {
  std::vector<uint8_t> out;
  uint32_t count = (uint32_t)records.size();
  put(out, count);
  // The first record starts after the count word and count + 1 offsets. For "one" and "two" that
  // is 4 + 3 * 4 = 16, giving offsets 16, 19 and 22.
  uint32_t at = 4 + (count + 1) * 4;
  for (const std::string& r : records) {
    put(out, at);
    at += (uint32_t)r.size();
  }
  // The closing offset is where the last record ends, so each record's size is the next offset
  // minus its own. An empty record simply repeats an offset.
  put(out, at);
  for (const std::string& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

std::string tag_of(const void* block) {
  // One byte more than the tag, for the terminator. The tags compared below are padded with spaces
  // to 16 characters, so the spaces in the expected strings matter.
  char tag[MEM_TAG_LENGTH + 1];
  mem_tag(block, tag);
  return tag;
}

class Loaders : public FileTest {
 protected:
  ModuleEnvironment environment_;
  // Writes files into a folder and mounts it.
  void mount(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    // The files are written before the folder is mounted. A failed ASSERT here leaves only this
    // helper, and the calling test carries on.
    for (const auto& [name, data] : files) temp_.write(name, data);
    ASSERT_EQ(vfs_mount_dir(temp_.dir().c_str()), 1);
  }
  // Expects exactly one report since the last reset, with text anywhere inside it, and then clears
  // the trace. Two failing calls therefore need an expect_report between them, or the count would
  // be 2.
  void expect_report(const std::string& text) {
    EXPECT_EQ(reports(), 1u) << text;
    EXPECT_EQ(last_tag(), "ZRFILE");
    EXPECT_NE(last_report().find(text), std::string::npos) << last_report();
    error_report_trace_reset();
  }
};

TEST_F(Loaders, OpenCheckedReportsUnlessQuiet) {
  mount({{"here.txt", bytes_of("x")}});
  VFS_FILE file;
  EXPECT_EQ(file_open_checked("here.txt", &file, 0), 1);
  vfs_close(&file);
  // With the last argument set to 1 a missing file still returns 0 but adds no report, which the
  // next line checks before the same open is made with 0.
  EXPECT_EQ(file_open_checked("gone.txt", &file, 1), 0);
  EXPECT_EQ(reports(), 0u);
  EXPECT_EQ(file_open_checked("gone.txt", &file, 0), 0);
  EXPECT_EQ(last_report(), "File not found gone.txt\n");
}

TEST_F(Loaders, FileLoadRanges) {
  mount({{"data.bin", bytes_of("0123456789")}});
  struct Case {
    // An offset of -1 starts at the first byte and a length of -1 runs to the end: {4, -1} on the
    // ten bytes gives the six from "4" to "9". Other negative values are bad ranges.
    int32_t offset, length;
    const char* expect;   // null: no block
    // With both pointers null the range is valid but empty, so a null block alone does not mean
    // failure.
    const char* report;   // null: no report
  } cases[] = {
      {-1, -1, "0123456789", nullptr},
      {2, 3, "234", nullptr},
      {4, -1, "456789", nullptr},
      {-1, 4, "0123", nullptr},
      {0, 0, nullptr, nullptr},
      {10, -1, nullptr, nullptr},   // nothing left: an empty range
      {11, -1, nullptr, "Bad range 11+-1 of"},
      {8, 3, nullptr, "Bad range 8+3 of"},
      {-5, 2, nullptr, "Bad range -5+2"},
      {0, -7, nullptr, "Bad range 0+-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.length));
    error_report_trace_reset();
    // The file was written as data.bin, so this also checks that lookup ignores case. The tag
    // keeps the spelling the caller passed.
    char* block = (char*)file_load("DATA.BIN", c.offset, c.length);
    if (c.expect) {
      ASSERT_NE(block, nullptr);
      // The length comes from mem_size, so the check needs no terminator and also proves the block
      // is exactly as long as the range.
      EXPECT_EQ(std::string(block, mem_size(block)), c.expect);
      EXPECT_EQ(tag_of(block), "fl DATA.BIN     ");
    } else {
      EXPECT_EQ(block, nullptr);
    }
    // Cases without a block reach this with null, which mem_free has to accept.
    mem_free(block);
    if (c.report) expect_report(c.report);
    else EXPECT_EQ(reports(), 0u);

    // The longest range is 10 bytes, so the zero fill leaves a terminator behind whatever is read.
    char buffer[16] = {};
    // An empty range counts as success here and returns 1, while file_load gives null for it.
    EXPECT_EQ(file_read_range("data.bin", c.offset, buffer, c.length), c.report ? 0 : 1);
    if (c.expect) {
      EXPECT_STREQ(buffer, c.expect);
    }
    if (c.report) expect_report(c.report);
    else EXPECT_EQ(reports(), 0u);
  }
  error_report_trace_reset();
  EXPECT_EQ(file_load("none.bin", -1, -1), nullptr);
  expect_report("File not found none.bin\n");
  char buffer[4];
  EXPECT_EQ(file_read_range("none.bin", 0, buffer, 4), 0);
  expect_report("File not found none.bin\n");
}

TEST_F(Loaders, PckOffsetsBecomeAddressesInTheBlock) {
  // Two items: header 12 bytes, item 0 at 12 ("abc"), item 1 at 15 ("de"), end 17.
  mount({{"tank.pck", pck_file({12, 15}, 17, "abcde")}, {"none.pck", pck_file({}, 4, "")}});
  uint8_t* table[2];
  uint8_t* block = (uint8_t*)pck_load("tank.pck", table, 2);
  ASSERT_NE(block, nullptr);
  // The block holds the data without the 12-byte header, so file offset 12 becomes block + 0 and
  // 15 becomes block + 3.
  EXPECT_EQ(table[0], block);
  EXPECT_EQ(table[1], block + 3);
  EXPECT_EQ(std::string((char*)table[0], 3), "abc");
  EXPECT_EQ(std::string((char*)table[1], 2), "de");
  EXPECT_EQ(tag_of(block), "pck tank.pck    ");
  mem_free(block);
  uint8_t* unused[1];
  // No items and no data still give a block, so null is left to mean failure.
  void* empty = pck_load("none.pck", unused, 0);
  EXPECT_NE(empty, nullptr);
  mem_free(empty);
  EXPECT_EQ(reports(), 0u);
}

TEST_F(Loaders, DamagedPckFilesAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    // The file holds no item count, so the caller supplies it. For 100 items the header alone
    // would take 101 * 4 = 404 bytes, and the file has 17.
    uint32_t n;
    const char* report;
  } cases[] = {
      {"shorter than its header", {1, 0}, 0, "0 items do not fit"},
      {"count does not fit", pck_file({12, 15}, 17, "abcde"), 100, "100 items do not fit"},
      {"end past the data", pck_file({12, 15}, 40, "abcde"), 2, "offsets out of order or past the data"},
      {"offsets out of order", pck_file({15, 12}, 17, "abcde"), 2, "offsets out of order"},
      {"offset inside the table", pck_file({4, 15}, 17, "abcde"), 2, "offsets out of order or past the data"},
      {"item past the end offset", pck_file({12, 18}, 17, "abcdef"), 2, "offsets out of order"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses the name bad.pck, so the mounts and reports of the previous one are
    // cleared first.
    vfs_reset();
    error_report_trace_reset();
    mount({{"bad.pck", c.file}});
    // Filled with a non-null address, so the last loop proves that a refused load sets every entry
    // to null.
    std::vector<uint8_t*> table(c.n, (uint8_t*)&c);
    EXPECT_EQ(pck_load("bad.pck", table.data(), c.n), nullptr);
    expect_report(std::string("Bad offset file bad.pck: ") + c.report);
    for (uint8_t* p : table) EXPECT_EQ(p, nullptr);
  }
}

TEST_F(Loaders, Rs2LoadsWholeWithRecordPointers) {
  mount({{"texts.rs2", rs2_file({"first", "", "third!"})}});
  uint32_t count = 0;
  void* block = rs2_load("texts.rs2", &count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(std::string((char*)rs2_record(block, 0), rs2_record_size(block, 0)), "first");
  EXPECT_EQ(rs2_record_size(block, 1), 0u);
  EXPECT_EQ(std::string((char*)rs2_record(block, 2), rs2_record_size(block, 2)), "third!");
  // The index equal to the count is allowed and gives the end of the last record, here six bytes
  // after "third!" begins.
  EXPECT_EQ(rs2_record(block, 3), rs2_record(block, 2) + 6);
  EXPECT_EQ(tag_of(block), "rs2 texts.rs2   ");
  mem_free(block);
  block = rs2_load("texts.rs2", nullptr);
  EXPECT_NE(block, nullptr);
  mem_free(block);
  EXPECT_EQ(reports(), 0u);
}

TEST_F(Loaders, Rs2RecordsOneByOne) {
  mount({{"r.rs2", rs2_file({"alpha", "", "gamma"})}});
  char buffer[16] = {};
  EXPECT_EQ(rs2_read_record("r.rs2", 0, buffer, sizeof buffer), 5u);
  EXPECT_STREQ(buffer, "alpha");
  // Without this the three bytes read next would leave "gamha" in the buffer.
  memset(buffer, 0, sizeof buffer);
  // The buffer size cuts the record short, and the result is the number of bytes read, not the
  // record's full size.
  EXPECT_EQ(rs2_read_record("r.rs2", 2, buffer, 3), 3u);
  EXPECT_STREQ(buffer, "gam");
  // An empty record reads nothing, and the file is closed again at once.
  EXPECT_EQ(rs2_read_record("r.rs2", 1, buffer, sizeof buffer), 0u);
  VFS_FILE file;
  EXPECT_EQ(vfs_open(&file, "r.rs2"), 1);
  EXPECT_EQ(reports(), 0u);

  uint8_t* table[5];
  // There are more entries than the file's three records. Those beyond the end become null without
  // a report, and the call still returns 1.
  const uint8_t want[5] = {1, 1, 0, 1, 1};
  ASSERT_EQ(rs2_load_records(&file, table, want, 5), 1);
  ASSERT_NE(table[0], nullptr);
  EXPECT_EQ(std::string((char*)table[0], mem_size(table[0])), "alpha");
  EXPECT_EQ(tag_of(table[0]), "rec#0           ");
  EXPECT_EQ(table[1], nullptr);   // empty
  EXPECT_EQ(table[2], nullptr);   // not wanted
  EXPECT_EQ(table[3], nullptr);   // beyond the file's records
  EXPECT_EQ(table[4], nullptr);
  mem_free(table[0]);
  vfs_close(&file);
  EXPECT_EQ(reports(), 0u);

  EXPECT_EQ(rs2_read_record("r.rs2", 3, buffer, sizeof buffer), 0u);
  expect_report("Record 3 not in r.rs2\n");
  // An index whose table position would wrap 32 bits is still outside the file.
  EXPECT_EQ(rs2_read_record("r.rs2", 0x40000000u, buffer, sizeof buffer), 0u);
  expect_report("Record 1073741824 not in r.rs2\n");
}

TEST_F(Loaders, DamagedRs2FilesAreRefused) {
  // The file is taken by value, so good stays intact for the next case. Offset 0 is the count, and
  // 4, 8 and 12 are the table entries.
  auto with_word = [](std::vector<uint8_t> file, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = (uint8_t)(value >> (8 * i));
    return file;
  };
  std::vector<uint8_t> good = rs2_file({"one", "two"});   // count, 3 offsets (16, 19, 22), data
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    // Matched only for the two record readers. For rs2_load the loop checks just the common
    // prefix.
    const char* report;
  } cases[] = {
      {"shorter than the header", {1, 0}, "shorter than its header"},
      {"count does not fit", with_word(good, 0, 1000000), "1000000 records do not fit"},
      {"count wraps", with_word(good, 0, 0xFFFFFFFF), "4294967295 records do not fit"},
      {"end past the data", with_word(good, 12, 90), "outside the file"},
      {"offsets out of order", with_word(good, 12, 18), "outside the file"},
      {"record inside the table", with_word(good, 8, 8), "outside the file"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    vfs_reset();
    error_report_trace_reset();
    mount({{"bad.rs2", c.file}});
    EXPECT_EQ(rs2_load("bad.rs2", nullptr), nullptr);
    EXPECT_EQ(reports(), 1u);
    EXPECT_NE(last_report().find("Bad record file bad.rs2: "), std::string::npos) << last_report();
    error_report_trace_reset();

    char buffer[8];
    // Record 1 lies between the words at 8 and 12, the ones the offset cases damage. With 18 at
    // offset 12 it would end before its start at 19.
    EXPECT_EQ(rs2_read_record("bad.rs2", 1, buffer, sizeof buffer), 0u);
    expect_report(c.report);

    VFS_FILE file;
    ASSERT_EQ(vfs_open(&file, "bad.rs2"), 1);
    uint8_t* table[2] = {(uint8_t*)&c, (uint8_t*)&c};
    const uint8_t want[2] = {1, 1};
    // One bad record refuses the whole call: when only the end offset is damaged, record 0 at 16
    // to 19 is sound, yet its entry must be null too.
    EXPECT_EQ(rs2_load_records(&file, table, want, 2), 0);
    expect_report(c.report);
    EXPECT_EQ(table[0], nullptr);
    EXPECT_EQ(table[1], nullptr);
    vfs_close(&file);
  }
}

TEST_F(Loaders, LoadersReadFromCompressedPacks) {
  // Record 1 starts at 16 + 50 = 66, so reading it alone has to reach a position well inside the
  // packed file.
  std::vector<uint8_t> records = rs2_file({std::string(50, 'a'), std::string(70, 'b')});
  std::string pack = write_archive("p.fz", build_archive({{"misc\\r.rs2", records, true}}, 16));
  ASSERT_EQ(vfs_mount_pack(pack.c_str()), 1);
  uint32_t count;
  void* block = rs2_load("misc\\r.rs2", &count);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string((char*)rs2_record(block, 1), rs2_record_size(block, 1)), std::string(70, 'b'));
  mem_free(block);
  char buffer[80];
  EXPECT_EQ(rs2_read_record("MISC\\R.RS2", 1, buffer, sizeof buffer), 70u);
  EXPECT_EQ(reports(), 0u);
}

}  // namespace
