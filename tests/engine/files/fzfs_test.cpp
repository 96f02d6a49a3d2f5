// FZFS packs in the file layer: stored and compressed entries, block reads and
// the block cache, mount order against directories, and damaged archives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (declared here: not every compiler ships the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, size_t),
                                                        void (*on_free)(const volatile void*));
// The free hook is handed only a pointer, so the size of the block has to be asked of the
// allocator.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

#include "engine/files/files_test_seam.h"
#include "engine/files/fzfs_format.h"
#include "engine/files/vfs.h"
#include "tests/engine/file_fixture.h"
#include "engine/module/memory.h"

namespace {

using namespace file_fixture;

// The largest single heap block taken between start and stop, and the most bytes taken
// and not yet given back at any moment between them, seen through the sanitizer's
// allocation hooks (the reader's tables are vectors, its cached blocks tagged blocks:
// both come from the heap). -1 where no sanitizer counts.
namespace largest_allocation {
// The hooks stay installed for the whole process. This flag limits the counting to the stretch
// between start and stop.
std::atomic<bool> counting{false};
std::atomic<size_t> largest{0};
// Signed, because a block taken before start and given back inside the window is subtracted
// without ever having been added, which can take the balance below zero.
std::atomic<int64_t> live{0}, peak{0};
#if defined(__SANITIZE_ADDRESS__)
// Allocations may come from several threads, so both maxima are raised by compare and exchange. A
// failed exchange reloads the current maximum, and the loop ends once that is no smaller than this
// thread's value. With 300 recorded, a block of 500 replaces it and one of 200 leaves it.
void on_malloc(const volatile void*, size_t size) {
  if (!counting) return;
  size_t seen = largest;
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
  // The atomic += returns the total after this addition, so each thread compares the balance it
  // produced itself rather than one read later.
  const int64_t now = live += (int64_t)size;
  int64_t top = peak;
  while (now > top && !peak.compare_exchange_weak(top, now)) {
  }
}
// Lowers only the running balance. The peak keeps the highest total seen: taking 100, giving it
// back and taking 60 leaves a peak of 100.
void on_free(const volatile void* p) {
  if (counting) live -= (int64_t)__sanitizer_get_allocated_size(p);
}
// Installed while the program's globals are initialised, before a test runs. A result of 0 means
// the hooks were not taken, and the tests that need them skip themselves.
const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
#else
// start, held and stop still compile in a build without the sanitizer, but they would report
// zeros, so the memory tests check this flag first.
const bool installed = false;
#endif
// Counting is switched on last, so that no allocation is added to figures that are about to be
// cleared.
void start() {
  largest = 0;
  live = peak = 0;
  counting = true;
}
// The most bytes held at once since start.
int64_t held() { return peak; }
// The peak is left as it is, so held may still be asked after stop and until the next start.
size_t stop() {
  counting = false;
  return largest;
}
}  // namespace largest_allocation

// Tests build an archive in memory, sometimes spoil it, write it to the temporary folder and mount
// it through the file layer. Contents are checked with virtual reads, and block reuse by looking
// into the reader's cache.
class Fzfs : public FileTest {
 protected:
  // Mounts a pack of the given files and block size; fails the test when refused.
  void mount(const std::vector<FZFS_SOURCE_FILE>& files, uint32_t block_size) {
    std::string path = write_archive("test.fz", build_archive(files, block_size));
    ASSERT_EQ(vfs_mount_pack(path.c_str()), 1);
  }
  // The result is cut to the number of bytes delivered, so its size doubles as the read's return
  // value: 10 bytes asked at position 95 of a 100-byte file come back as 5.
  std::vector<uint8_t> read_at(VFS_FILE* handle, int64_t position, uint32_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_EQ(vfs_seek(handle, position, 0), position);
    out.resize(vfs_read(handle, out.data(), n));
    return out;
  }
  // How many cached blocks belong to the slot.
  int cached_blocks(VFS_FILE slot) {
    int n = 0;
    // A place without a buffer is empty, and its slot and block numbers mean nothing. The handle
    // is itself the slot number, so the two can be compared directly.
    for (const FZFS_CACHED_BLOCK& c : fzfs_test_cache().blocks) n += c.buffer && c.slot == (uint32_t)slot;
    return n;
  }
};

// The 1000 bytes make 16 blocks of 64, the last holding 40. Names are looked up in another case
// than they were packed with, since lookup ignores case.
TEST_F(Fzfs, StoredAndCompressedEntriesReadBack) {
  std::vector<uint8_t> big = noise(1000, 1);
  mount({{"misc\\stored.bin", big, false},
         {"misc\\packed.bin", big, true},
         {"misc\\empty.bin", {}, true},
         {"Units\\Tank", bytes_of("tank text"), true}},
        64);
  EXPECT_EQ(read_all("misc\\stored.bin"), std::string(big.begin(), big.end()));
  EXPECT_EQ(read_all("MISC\\PACKED.BIN"), std::string(big.begin(), big.end()));
  EXPECT_EQ(read_all("misc\\empty.bin"), "");
  EXPECT_EQ(read_all("units\\tank"), "tank text");
  EXPECT_EQ(read_all("misc\\absent"), "<missing>");
  EXPECT_EQ(reports(), 0u);
}

TEST_F(Fzfs, ReadsAcrossBlockBoundariesAndSeeks) {
  std::vector<uint8_t> data = noise(100, 2);
  for (bool compress : {false, true}) {
    // Without the reset the stored pack of the first round would stay mounted first and answer for
    // "data", and the compressed round would never read its own pack.
    vfs_reset();
    mount({{"data", data, compress}}, 8);
    VFS_FILE file;
    ASSERT_EQ(vfs_open(&file, "data"), 1);
    EXPECT_EQ(vfs_size(&file), 100u);
    struct Case {
      int64_t position;
      uint32_t n;
      uint32_t expect;
    } cases[] = {
        {5, 10, 10},   // 3 bytes of block 0, 7 of block 1
        {0, 8, 8},     // exactly one block
        {7, 2, 2},     // last byte of a block and first of the next
        {0, 100, 100}, {95, 10, 5}, {99, 1, 1},
        {100, 4, 0},   // at the end
        {150, 4, 0},   // past the end
        {3, 0, 0},
    };
    for (const Case& c : cases) {
      std::vector<uint8_t> got = read_at(&file, c.position, c.n);
      ASSERT_EQ(got.size(), c.expect) << c.position << " " << compress;
      // The clamp keeps the iterator within the data for position 150. Nothing is compared there,
      // since the read returned no bytes.
      EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin() + std::min<int64_t>(c.position, 100)))
          << c.position << " " << compress;
      // The position moves by what was read, not by what was asked. A seek past the end is
      // accepted, so a read at 150 leaves it at 150.
      EXPECT_EQ(vfs_tell(&file), c.position + (int64_t)c.expect);
    }
    // Relative and end-relative seeks; a negative position is refused.
    EXPECT_EQ(vfs_seek(&file, 10, 0), 10);
    // The position goes from 10 to 15, then to 100 - 4 = 96. The last seek would land at -104, so
    // it returns -1 and leaves 96 in place.
    EXPECT_EQ(vfs_seek(&file, 5, 1), 15);
    EXPECT_EQ(vfs_seek(&file, -4, 2), 96);
    EXPECT_EQ(vfs_seek(&file, -200, 1), -1);
    EXPECT_EQ(vfs_tell(&file), 96);
    vfs_close(&file);
  }
}

TEST_F(Fzfs, ReadOfFiveToFifteenUsesTwoCachedBlocks) {
  mount({{"data", noise(40, 3), true}}, 8);
  VFS_FILE file;
  ASSERT_EQ(vfs_open(&file, "data"), 1);
  // Bytes 5 to 14 take three bytes from block 0 and seven from block 1, so two places of the cache
  // fill in that order.
  read_at(&file, 5, 10);
  EXPECT_EQ(cached_blocks(file), 2);
  EXPECT_EQ(fzfs_test_cache().blocks[0].block, 0u);
  EXPECT_EQ(fzfs_test_cache().blocks[1].block, 1u);
  EXPECT_EQ(fzfs_test_cache().next, 2);
  // A read inside the cached blocks unpacks nothing new.
  read_at(&file, 9, 6);
  // Bytes 9 to 14 all lie in block 1, so the place to fill next has not moved.
  EXPECT_EQ(fzfs_test_cache().next, 2);
  vfs_close(&file);
}

TEST_F(Fzfs, NinthDistinctBlockReplacesTheFirst) {
  // Ten blocks of 8 bytes, two more than the cache has places for.
  std::vector<uint8_t> data = noise(8 * 10, 4);
  mount({{"data", data, true}}, 8);
  VFS_FILE file;
  ASSERT_EQ(vfs_open(&file, "data"), 1);
  // One byte is enough to bring in a whole block, so this loop fills all eight places.
  for (int b = 0; b < 8; ++b) read_at(&file, b * 8, 1);
  // The place to fill next has wrapped around to the start, but block 0 is not dropped until
  // another block needs its place.
  EXPECT_EQ(fzfs_test_cache().next, 0);
  EXPECT_EQ(fzfs_test_cache().blocks[0].block, 0u);
  read_at(&file, 8 * 8, 1);
  EXPECT_EQ(fzfs_test_cache().blocks[0].block, 8u);
  EXPECT_EQ(fzfs_test_cache().next, 1);
  // Rotation, not use: block 1 stays where it was and is replaced next.
  std::vector<uint8_t> again = read_at(&file, 8, 8);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), data.begin() + 8));
  EXPECT_EQ(fzfs_test_cache().next, 1);
  // Position 72 is block 9. It takes the place of block 1 although that block was read just
  // before, which a cache ordered by last use would not do.
  read_at(&file, 9 * 8, 1);
  EXPECT_EQ(fzfs_test_cache().blocks[1].block, 9u);
  // Block 0 left the cache; reading it again gives the right bytes.
  std::vector<uint8_t> first = read_at(&file, 0, 8);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
  vfs_close(&file);
}

TEST_F(Fzfs, PackEntryOpensOnceAtATime) {
  mount({{"once", bytes_of("x"), false}}, 8);
  VFS_FILE first, second;
  ASSERT_EQ(vfs_open(&first, "once"), 1);
  // The other spelling finds the same entry, so it is refused while the first handle is open.
  EXPECT_EQ(vfs_open(&second, "ONCE"), 0);
  EXPECT_EQ(second, VFS_NONE);
  // A failed open leaves VFS_NONE in the handle. Closing that must not touch the entry the first
  // handle still holds.
  vfs_close(&second);
  EXPECT_EQ(vfs_is_open(&first), 1);
  vfs_close(&first);
  EXPECT_EQ(vfs_open(&second, "once"), 1);
  EXPECT_EQ(vfs_tell(&second), 0);
  vfs_close(&second);
}

TEST_F(Fzfs, FirstMountedSourceWinsBetweenDirectoryAndPack) {
  temp_.write("dir/units/tank", "from the folder");
  std::string pack = write_archive("p.fz", build_archive({{"units\\tank", bytes_of("from the pack"), true},
                                                          {"units\\gun", bytes_of("gun"), false}},
                                                         16));
  std::string dir = (temp_.path() / "dir").string() + "/";
  ASSERT_EQ(vfs_mount_dir(dir.c_str()), 1);
  ASSERT_EQ(vfs_mount_pack(pack.c_str()), 1);
  // A folder's file answers to backslashes and capitals just as a pack entry does, so both sources
  // compete for the same name.
  EXPECT_EQ(read_all("UNITS\\TANK"), "from the folder");
  EXPECT_EQ(read_all("units\\gun"), "gun");

  // The same two sources are mounted in the other order, which shows that the order decides and
  // not the kind of source.
  vfs_reset();
  ASSERT_EQ(vfs_mount_pack(pack.c_str()), 1);
  ASSERT_EQ(vfs_mount_dir(dir.c_str()), 1);
  EXPECT_EQ(read_all("units\\tank"), "from the pack");
}

TEST_F(Fzfs, MissingPackIsNotMountedQuietly) {
  // The result is 0 as for a damaged archive, but a file that does not exist is no damage and
  // leaves no report.
  EXPECT_EQ(vfs_mount_pack((temp_.path() / "absent.fz").string().c_str()), 0);
  EXPECT_EQ(reports(), 0u);
  EXPECT_EQ(vfs_test_source_state(0), (uint32_t)VFS_SOURCE_FREE);
}

TEST_F(Fzfs, FilesBeyondTheTableAreLeftOutWithAReport) {
  std::vector<FZFS_SOURCE_FILE> files;
  // The bound is inclusive, so this makes one file more than the table has slots.
  for (uint32_t i = 0; i <= VFS_SLOTS; ++i) files.push_back({"f" + std::to_string(i), {}, false});
  // The last file is mounted alone and takes one slot. The second pack then brings VFS_SLOTS files
  // for VFS_SLOTS - 1 free slots, so exactly one is left out.
  mount({files.back()}, 8);
  files.pop_back();
  std::string path = write_archive("full.fz", build_archive(files, 8));
  ASSERT_EQ(vfs_mount_pack(path.c_str()), 1);
  EXPECT_EQ(reports(), 1u);
  EXPECT_NE(last_report().find("File table full: 1 files"), std::string::npos) << last_report();
  uint32_t found = 0;
  for (uint32_t i = 0; i <= VFS_SLOTS; ++i) found += vfs_find(("f" + std::to_string(i)).c_str()) != VFS_NONE;
  // All VFS_SLOTS + 1 names were looked up. One missing name means that the rest of the pack was
  // mounted in spite of the report.
  EXPECT_EQ(found, VFS_SLOTS);
}

TEST_F(Fzfs, DamagedBlockFailsTheReadAndIsNotCached) {
  std::vector<uint8_t> data = noise(32, 5);
  FZFS_ARCHIVE archive = build_archive({{"data", data, true}}, 8);
  // Spoil the packed bytes of block 2 (its offsets stay valid).
  uint32_t from = archive.directory.block_offsets[2] - FZFS_HEADER_BYTES;
  // Block offsets count from the start of the file and the body begins after the header, hence the
  // subtraction above. The archive still mounts, because the damage shows only when the block is
  // unpacked.
  for (uint32_t i = from; i < from + 4; ++i) archive.body[i] ^= 0x5A;
  ASSERT_EQ(vfs_mount_pack(write_archive("bad.fz", archive).c_str()), 1);
  VFS_FILE file;
  ASSERT_EQ(vfs_open(&file, "data"), 1);
  EXPECT_EQ(read_at(&file, 0, 16).size(), 16u);
  EXPECT_EQ(reports(), 0u);
  // Bytes 14 and 15 lie in the good block 1, and 16 and 17 in the damaged block 2. The read
  // delivers nothing at all rather than the two good bytes.
  EXPECT_EQ(read_at(&file, 14, 4).size(), 0u);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZRFILE");
  EXPECT_NE(last_report().find("Damaged block 2 of data"), std::string::npos) << last_report();
  for (const FZFS_CACHED_BLOCK& c : fzfs_test_cache().blocks) EXPECT_FALSE(c.buffer && c.block == 2);
  // The failed read leaves the position where the seek put it.
  EXPECT_EQ(vfs_tell(&file), 14);
  vfs_close(&file);
}

// Patches the u32 at offset in the encoded archive.
void patch(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  // Numbers are stored low byte first: 0x0CCCCCCC becomes CC CC CC 0C.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = (uint8_t)(value >> (8 * i));
}
// The top byte is widened to unsigned before its shift, because as an int a value of 0x80 or more
// would be shifted into the sign bit.
uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | (uint32_t)bytes[offset + 3] << 24;
}
// The number at byte 4 counts from the end of the 8-byte header, so a body of 100 bytes puts the
// directory at 108.
size_t directory_start(const std::vector<uint8_t>& bytes) { return 8 + u32_at(bytes, 4); }
// Start of table t (0 entries, 1 names, 2 block offsets).
size_t table_start(const std::vector<uint8_t>& bytes, int t) {
  size_t at = directory_start(bytes);
  // Each table is a head of 12 bytes followed by its packed data, and the head's first number is
  // the packed length. Skipping a table therefore relies on the lengths before it being intact.
  for (int i = 0; i < t; ++i) at += 12 + u32_at(bytes, at);
  return at;
}

// One way to damage a good archive, and a part of the report expected for it. Each case sets one
// of the two functions and leaves the other null.
struct CorruptCase {
  const char* name;
  // Runs before encoding, so the tables unpack properly and the false value has to be caught by
  // the checks on the directory's contents.
  std::function<void(FZFS_ARCHIVE&)> alter_archive;
  // Runs on the encoded file, where the header, the table heads and the packed bytes can be spoilt
  // or cut off.
  std::function<void(std::vector<uint8_t>&)> alter_bytes;
  const char* reason;
};

TEST_F(Fzfs, DamagedArchivesAreRefusedWithAReport) {
  // Entries keep the order in which the files are given below: 0 is stored.bin, 1 is packed.bin
  // and 2 is tail.bin.
  auto entry = [](FZFS_ARCHIVE& a, int i) -> FZFS_ENTRY& { return a.directory.entries[i]; };
  const std::vector<CorruptCase> cases = {
      {"bad magic", nullptr, [](auto& b) { b[0] = 'X'; }, "bad magic"},
      {"shorter than the header", nullptr, [](auto& b) { b.resize(6); }, "shorter than its header"},
      {"directory offset past the file", nullptr, [](auto& b) { patch(b, 4, 0xFFFFFF00u); },
       "entries table lies past the end"},
      {"packed table past the file", nullptr, [](auto& b) { patch(b, table_start(b, 1), 100000); },
       "names table lies past the end"},
      {"cut inside the tables", nullptr, [](auto& b) { b.resize(b.size() - 3); }, "block-offset table lies past"},
      {"entry count too large", nullptr, [](auto& b) { patch(b, table_start(b, 0) + 4, 4); },
       "entries table does not unpack to its stated size"},
      {"entry count too small", nullptr, [](auto& b) { patch(b, table_start(b, 0) + 4, 2); },
       "entries table does not unpack to its stated size"},
      {"garbled names table", nullptr, [](auto& b) { b[table_start(b, 1) + 14] ^= 0xFF; },
       "names table does not unpack"},
      {"table claims far more than it holds", nullptr, [](auto& b) { patch(b, table_start(b, 2) + 4, 0x3FFFFFFF); },
       "block-offset table cannot unpack"},
      {"entries table claims 4 GB", nullptr, [](auto& b) { patch(b, table_start(b, 0) + 4, 0x0CCCCCCC); },
       "entries table cannot unpack to 214748364 x 20 bytes"},
      {"more entries than the file table holds", nullptr, [](auto& b) { patch(b, table_start(b, 0) + 4, 4097); },
       "entries table cannot unpack"},
      {"names longer than the file table holds", nullptr, [](auto& b) { patch(b, table_start(b, 1) + 4, 4096 * 256 + 1); },
       "names table cannot unpack"},
      {"entries of 4 bytes", nullptr,
       [](auto& b) {
         // 15 entries of 4 bytes make 60 bytes, the same as the real 3 of 20. The size therefore
         // matches, and only the check of the element size can refuse the table.
         patch(b, table_start(b, 0) + 4, 15);
         patch(b, table_start(b, 0) + 8, 4);
       },
       "entries of 4 bytes"},
      {"stored data past the file", [&](auto& a) { entry(a, 0).size = 1u << 30; }, nullptr,
       "entry stored.bin: its data lie past the end of the file"},
      {"stored offset past the file", [&](auto& a) { entry(a, 0).data_offset = 0xFFFFFFF0u; }, nullptr,
       "its data lie past the end"},
      {"name offset past the names table", [&](auto& a) { entry(a, 1).name_offset = 5000; }, nullptr,
       "entry 1: its name is not terminated"},
      {"name not terminated",
       [](auto& a) { a.directory.names.pop_back(); }, nullptr, "entry 2: its name is not terminated"},
      {"block offsets out of order", [](auto& a) { std::swap(a.directory.block_offsets[1], a.directory.block_offsets[2]); },
       nullptr, "entry packed.bin: block offsets out of order"},
      {"blocks past the offset table", [&](auto& a) { entry(a, 1).data_offset = 7; }, nullptr,
       "its blocks lie past the block-offset table"},
      {"entry larger than its blocks", [&](auto& a) { entry(a, 1).size += 100; }, nullptr,
       "its blocks lie past the block-offset table"},
      {"last block offset past the file", [](auto& a) { a.directory.block_offsets.back() = 0x7FFFFFFF; }, nullptr,
       "its blocks lie past the end of the file"},
      {"block size 0", [&](auto& a) { entry(a, 1).block_size = 0; }, nullptr, "block size 0"},
      {"block cannot unpack to its length",
       [&](auto& a) {
         // 16777216 is the largest block size allowed, so the limit does not refuse this entry.
         // The few packed bytes of "tail" cannot unpack to that much.
         entry(a, 2).block_size = 1u << 24;
         entry(a, 2).size = 1u << 24;
       },
       nullptr, "entry tail.bin: block 0 cannot unpack"},
      {"block larger than the packer writes",
       [&](auto& a) {
         // One byte above the limit. The entry's size stays at its true 4 bytes, so only the block
         // size is wrong.
         entry(a, 2).block_size = (1u << 24) + 1;
         entry(a, 2).size = 4;
       },
       nullptr, "entry tail.bin: block size 16777217 above 16777216"},
      {"unknown kind", [&](auto& a) { entry(a, 0).kind = 1; }, nullptr, "unknown kind 1"},
      {"free kind", [&](auto& a) { entry(a, 2).kind = 0; }, nullptr, "unknown kind 0"},
  };
  // Counted once before the loop, so a file left open by a refused mount shows in that case and in
  // those after it. Where the count is not available both sides are -1.
  const int descriptors = open_descriptors();
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    vfs_reset();
    error_report_trace_reset();
    // Built anew for each case, so no damage carries over into the next. With blocks of 16,
    // packed.bin has three blocks and tail.bin has one.
    FZFS_ARCHIVE archive = build_archive({{"stored.bin", noise(50, 6), false},
                                          {"packed.bin", noise(40, 7), true},
                                          {"tail.bin", bytes_of("tail"), true}},
                                         16);
    if (c.alter_archive) c.alter_archive(archive);
    std::vector<uint8_t> bytes = fzfs_encode(archive);
    if (c.alter_bytes) c.alter_bytes(bytes);
    std::string path = temp_.write("corrupt.fz", bytes);
    EXPECT_EQ(vfs_mount_pack(path.c_str()), 0);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_tag(), "ZRFILE");
    // Searching backwards from position 0 matches only at the very start, so the report has to
    // begin with the archive's path.
    EXPECT_EQ(last_report().rfind("Bad archive " + path + ": ", 0), 0u) << last_report();
    EXPECT_NE(last_report().find(c.reason), std::string::npos) << last_report();
    EXPECT_EQ(vfs_test_source_state(0), (uint32_t)VFS_SOURCE_FREE);
    // The names must be gone too: a refusal found late in the checks may not leave earlier entries
    // in the file table.
    for (const char* name : {"stored.bin", "packed.bin", "tail.bin"}) EXPECT_EQ(vfs_find(name), VFS_NONE);
    // The refused archive's file was closed again.
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

// An archive laid out byte by byte, without the packer: header and directory offset counted
// from byte 8, the tables in the order entries, names, block offsets, each headed by packed
// size, count and element size, entry fields in their order, and absolute data and block
// offsets. A reader and packer that agreed on another layout would fail here.
TEST_F(Fzfs, HandLaidArchiveReads) {
  auto u32 = [](std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
  };
  // zlib needs room for the worst case before it packs. The buffer is then cut to the length it
  // actually used.
  auto packed = [](const std::vector<uint8_t>& raw) {
    uLongf length = compressBound(raw.size());
    std::vector<uint8_t> out(length);
    EXPECT_EQ(compress(out.data(), &length, raw.data(), raw.size()), Z_OK);
    out.resize(length);
    return out;
  };
  auto table = [&](std::vector<uint8_t>& out, const std::vector<uint8_t>& raw, uint32_t count, uint32_t element) {
    std::vector<uint8_t> p = packed(raw);
    u32(out, (uint32_t)p.size());
    u32(out, count);
    u32(out, element);
    out.insert(out.end(), p.begin(), p.end());
  };
  // Each block is packed on its own: eight bytes fill the first, and the last two of the ten go
  // into the second.
  const std::vector<uint8_t> block0 = packed(bytes_of("abcdefgh")), block1 = packed(bytes_of("ij"));
  std::vector<uint8_t> body = bytes_of("hello");   // the stored entry, at file offset 8
  // The header's 8 bytes and the 5 of "hello" put the first block at file offset 13.
  const uint32_t first_block = 8 + (uint32_t)body.size();
  body.insert(body.end(), block0.begin(), block0.end());
  const uint32_t second_block = 8 + (uint32_t)body.size();
  body.insert(body.end(), block1.begin(), block1.end());
  // The offset table holds one more number than there are blocks, since a block's packed length is
  // the distance to the next offset. This one closes the second block.
  const uint32_t blocks_end = 8 + (uint32_t)body.size();

  std::vector<uint8_t> file = bytes_of("FZFS");
  u32(file, (uint32_t)body.size());
  file.insert(file.end(), body.begin(), body.end());
  std::vector<uint8_t> entries;
  for (uint32_t v : {0u, 2u, 8u, 5u, 0u}) u32(entries, v);    // "a\one": stored at 8, 5 bytes
  // For a block entry the third number is an index into the block-offset table, not a file offset
  // as in the stored entry above. Its name starts at 6, after the five letters of "a\one" and
  // their terminator.
  for (uint32_t v : {6u, 8u, 0u, 10u, 8u}) u32(entries, v);   // "b\two": blocks from 0, 10 bytes of 8
  // Index 3 is one past the last of the three offsets. That is allowed here because an entry of
  // size 0 reads no offset.
  for (uint32_t v : {12u, 8u, 3u, 0u, 8u}) u32(entries, v);   // "c": no block, past the last offset
  table(file, entries, 3, 20);
  // The explicit length of 6 + 6 + 2 bytes keeps the terminators inside the string, which would
  // otherwise end at the first of them.
  const std::string names("a\\one\0b\\two\0c\0", 14);
  table(file, bytes_of(names), 14, 1);
  std::vector<uint8_t> offsets;
  for (uint32_t v : {first_block, second_block, blocks_end}) u32(offsets, v);
  table(file, offsets, 3, 4);

  ASSERT_EQ(vfs_mount_pack(temp_.write("hand.fz", file).c_str()), 1) << last_report();
  EXPECT_EQ(read_all("a\\one"), "hello");
  EXPECT_EQ(read_all("B\\TWO"), "abcdefghij");
  VFS_FILE handle;
  ASSERT_EQ(vfs_open(&handle, "b\\two"), 1);
  // Only 4 of the 10 bytes asked for are left from position 6: "gh" ends the first block and "ij"
  // is the second.
  std::vector<uint8_t> got = read_at(&handle, 6, 10);
  EXPECT_EQ(std::string(got.begin(), got.end()), "ghij");
  vfs_close(&handle);
  // The empty block-compressed entry opens with size 0 and reads nothing.
  ASSERT_EQ(vfs_open(&handle, "c"), 1);
  EXPECT_EQ(vfs_size(&handle), 0u);
  uint8_t byte;
  EXPECT_EQ(vfs_read(&handle, &byte, 1), 0u);
  vfs_close(&handle);
  EXPECT_EQ(reports(), 0u);
}

// Size claims cost no more memory than the data behind them: a table claim past
// what the file table can hold is refused before anything is taken, and so is a
// block larger than the packer writes; a block's length inside the bounds is taken
// once, as the cache buffer it unpacks into.
TEST_F(Fzfs, SizeClaimsAreNotAllocatedAheadOfTheirData) {
  if (!largest_allocation::installed) GTEST_SKIP() << "needs the address sanitizer's allocation hook";
  // Room for the reader's ordinary tables and buffers, far below the sizes that the cases claim.
  const size_t few_mb = 2u << 20;
  struct ClaimCase {
    const char* name;
    std::function<void(FZFS_ARCHIVE&)> alter_archive;
    std::function<void(std::vector<uint8_t>&)> alter_bytes;
    // Whether the archive should pass the mount. If it does, the damage must come out when the
    // block is read.
    bool mounts;
    size_t most = 2u << 20;   // the largest block the case may take
  };
  // In the first case 0x0CCCCCCC entries of 20 bytes come to 4294967280 bytes, just under 4 GB.
  const std::vector<ClaimCase> cases = {
      {"entries table claims 4 GB", nullptr, [](auto& b) { patch(b, table_start(b, 0) + 4, 0x0CCCCCCC); }, false},
      {"1 MB of garbage claims a 1 GB block-offset table", nullptr,
       [](auto& b) {
         size_t at = table_start(b, 2);
         // Keeps the table's 12-byte head, with its element size of 4, and drops the packed data,
         // which the garbage replaces.
         b.resize(at + 12);
         patch(b, at, 1u << 20);
         // 2^28 offsets of 4 bytes are the 1 GB claimed.
         patch(b, at + 4, 1u << 28);
         std::vector<uint8_t> garbage = noise(1u << 20, 11);
         b.insert(b.end(), garbage.begin(), garbage.end());
       },
       false},
      {"a garbage block claims 256 MB",
       [](FZFS_ARCHIVE& a) {
         std::vector<uint8_t> garbage = noise(300000, 12);
         a.body.assign(garbage.begin(), garbage.end());
         // One block that starts right behind the header and ends with the body, from 8 to 300008.
         a.directory.block_offsets = {8, 8 + (uint32_t)garbage.size()};
         // Size and block size are equal, so the entry has a single block. At deflate's best
         // ratio, about 1032 to 1, 300000 bytes could yield this much, so the ratio alone does not
         // rule the claim out.
         a.directory.entries[0].size = a.directory.entries[0].block_size = 256u << 20;
       },
       nullptr, false, few_mb},
      {"a garbage block claims the largest block, 16 MB",
       [](FZFS_ARCHIVE& a) {
         std::vector<uint8_t> garbage = noise(300000, 12);
         a.body.assign(garbage.begin(), garbage.end());
         a.directory.block_offsets = {8, 8 + (uint32_t)garbage.size()};
         // Exactly the largest block allowed, so the archive mounts. The read then takes a buffer
         // of 16 MB before the garbage fails to unpack.
         a.directory.entries[0].size = a.directory.entries[0].block_size = 16u << 20;
       },
       nullptr, true, (16u << 20) + few_mb},
  };
  for (const ClaimCase& c : cases) {
    SCOPED_TRACE(c.name);
    vfs_reset();
    error_report_trace_reset();
    FZFS_ARCHIVE archive = build_archive({{"big", bytes_of("small"), true}}, 16);
    if (c.alter_archive) c.alter_archive(archive);
    std::vector<uint8_t> bytes = fzfs_encode(archive);
    if (c.alter_bytes) c.alter_bytes(bytes);
    std::string path = temp_.write("claims.fz", bytes);
    // Counting starts once the archive is built and written, so the test's own buffers stay out of
    // the figures.
    largest_allocation::start();
    int mounted = vfs_mount_pack(path.c_str());
    uint8_t out[16];
    uint32_t got = 0;
    VFS_FILE handle = VFS_NONE;
    // A refused archive is not opened, so the handle stays VFS_NONE and the byte count stays 0.
    if (mounted && vfs_open(&handle, "big")) got = vfs_read(&handle, out, sizeof out);
    size_t largest = largest_allocation::stop();
    vfs_close(&handle);
    EXPECT_EQ(mounted, c.mounts ? 1 : 0);
    EXPECT_EQ(got, 0u);
    // One report in every case, either from the refused mount or from the failed read.
    EXPECT_EQ(reports(), 1u) << last_report();
    EXPECT_EQ(last_tag(), "ZRFILE");
    EXPECT_LT(largest, c.most);
  }
}

// A real block above the packer's largest is refused when the archive mounts, before a
// read could take its length.
TEST_F(Fzfs, ABlockAboveTheLargestThePackerWritesIsRefusedAtMount) {
  // 64 MB of zeros pack honestly into a small file, so nothing is wrong with the data and only the
  // limit of 16777216 can refuse it.
  const uint32_t block = 64u << 20;
  FZFS_ARCHIVE archive = build_archive({{"huge", std::vector<uint8_t>(block, 0), true}}, block);
  // Makes sure the builder kept the large block instead of splitting it, since the test would
  // otherwise prove nothing.
  ASSERT_EQ(archive.directory.entries[0].block_size, block);
  const std::string path = write_archive("huge.fz", archive);
  EXPECT_EQ(vfs_mount_pack(path.c_str()), 0);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZRFILE");
  EXPECT_NE(last_report().find("block size 67108864 above 16777216"), std::string::npos) << last_report();
  EXPECT_EQ(vfs_find("huge"), VFS_NONE);
}

// A read costs each block it unpacks once: the cache buffer it stays in, plus the
// packed bytes while they are read; no second copy of the unpacked block.
TEST_F(Fzfs, AReadHoldsEachBlockOnceBesideItsPackedBytes) {
  if (!largest_allocation::installed) GTEST_SKIP() << "needs the address sanitizer's allocation hook";
  const uint32_t block = 1u << 20;
  for (uint32_t blocks : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(blocks) + " blocks");
    vfs_reset();
    // Blocks left from the round before would be given back inside the counted window and lower
    // the balance.
    fzfs_cache_clear();
    std::vector<uint8_t> data(size_t(blocks) * block);
    // The pattern repeats every 251 bytes, so a block packs to far less than its 1 MB, and a
    // second unpacked copy would stand out clearly against the bound.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 % 251);
    FZFS_ARCHIVE archive = build_archive({{"data", data, true}}, block);
    const uint32_t packed = archive.directory.block_offsets[1] - archive.directory.block_offsets[0];
    ASSERT_EQ(vfs_mount_pack(write_archive("blocks.fz", archive).c_str()), 1) << last_report();
    // Taken before counting starts, so the caller's own buffer does not count as memory the read
    // holds.
    std::vector<uint8_t> out(data.size());
    VFS_FILE handle = VFS_NONE;
    ASSERT_EQ(vfs_open(&handle, "data"), 1);
    largest_allocation::start();
    const uint32_t got = vfs_read(&handle, out.data(), (uint32_t)out.size());
    largest_allocation::stop();
    vfs_close(&handle);
    ASSERT_EQ(got, data.size());
    EXPECT_TRUE(out == data);
    const int64_t cached = int64_t(blocks) * block;
    // With three blocks the bound is 3 MB, the packed bytes of one block and 64 KB to spare.
    // Packed bytes must therefore be released before the next block's are read.
    EXPECT_LE(largest_allocation::held(), cached + packed + (64 << 10))
        << "packed " << packed << " bytes a block";
    // The lower bound shows that the hooks really counted and that the unpacked blocks stayed in
    // the cache together.
    EXPECT_GE(largest_allocation::held(), cached);
  }
}

TEST(FzfsFormat, EncodedDirectoryDecodesToWhatWasBuilt) {
  FZFS_ARCHIVE archive = build_archive({{"a\\b", noise(30, 8), true}, {"c", bytes_of("cc"), false}}, 7);
  std::vector<uint8_t> bytes = fzfs_encode(archive);
  // The directory is read straight from memory, without a mount or the file table, so this checks
  // the encoder and the reader on their own.
  FZFS_MEMORY_INPUT input(bytes);
  FZFS_DIRECTORY directory;
  std::string error;
  ASSERT_TRUE(fzfs_read_directory(input, directory, error)) << error;
  ASSERT_EQ(directory.entries.size(), 2u);
  EXPECT_EQ(directory.names, archive.directory.names);
  EXPECT_EQ(directory.block_offsets, archive.directory.block_offsets);
  const FZFS_ENTRY& a = directory.entries[0];
  EXPECT_EQ(a.kind, FZFS_KIND_BLOCKS);
  EXPECT_EQ(a.size, 30u);
  EXPECT_EQ(a.block_size, 7u);
  // 30 bytes in blocks of 7 make four full blocks and a fifth with the 2 bytes left over.
  EXPECT_EQ(fzfs_block_count(a), 5u);
  EXPECT_EQ(fzfs_block_length(a, 4), 2u);
  EXPECT_EQ(directory.entries[1].kind, FZFS_KIND_STORED);
  std::vector<uint8_t> out;
  ASSERT_TRUE(fzfs_read_entry(input, directory, 0, out));
  // The same seed gives the same noise, so the expected bytes can simply be made again.
  EXPECT_EQ(out, noise(30, 8));
  ASSERT_TRUE(fzfs_read_entry(input, directory, 1, out));
  // The vector still held the 30 bytes of the entry before, so equality also shows that its old
  // contents were replaced.
  EXPECT_EQ(out, bytes_of("cc"));
}

}  // namespace

