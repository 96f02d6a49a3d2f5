// fuzz_corpus: writes the seed inputs of the file-service fuzzers, valid and broken
// FZFS archives (packed and in the unpacked form of fuzz_fzfs_tables), .rs2 and
// .pck files and tokenizer lines, into <folder>/<target>/.
// Names say what the replay test expects: "good-" is taken without a report,
// "bad-" is refused with one, "spoilt-" mounts but a read of it is reported.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/fzfs_format.h"
#include "tools/fuzz_corpus/mission_seeds.h"
#include "tools/fuzz_corpus/save_seeds.h"
#include "tools/fuzz_corpus/session_seeds.h"
#include "tools/fuzz_corpus/unit_seeds.h"

namespace {

namespace fs = std::filesystem;
typedef std::vector<uint8_t> BYTES;

BYTES bytes_of(const std::string& text) { return BYTES(text.begin(), text.end()); }

// Appends v with its lowest byte first, whatever the machine's own byte order: 0x01020304 becomes
// 04 03 02 01.
void put_u32(BYTES& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(v >> (8 * i)));
}
// Overwrites four bytes in the same order. The vector does not grow, so offset + 4 must not exceed
// its size.
void patch_u32(BYTES& bytes, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = (uint8_t)(v >> (8 * i));
}
uint32_t u32_at(const BYTES& bytes, size_t offset) {
  // The top byte is cast before its shift, because a value from 0x80 up shifted by 24 does not fit
  // in an int.
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | (uint32_t)bytes[offset + 3] << 24;
}
// Start of table t of an encoded archive (0 entries, 1 names, 2 block offsets).
size_t table_start(const BYTES& bytes, int t) {
  size_t at = 8 + u32_at(bytes, 4);
  // Each table has a 12-byte head whose first word is the packed length of what follows, so a
  // table is found only by stepping over those before it. The walk relies on these words, so a
  // seed must look up its table before it damages them.
  for (int i = 0; i < t; ++i) at += 12 + u32_at(bytes, at);
  return at;
}

bool write_file(const fs::path& path, const BYTES& data) {
  // Binary mode keeps the mixed line ends and control bytes of the seeds as they are. The folder
  // must exist, or the stream fails to open and the result is false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)data.data(), (std::streamsize)data.size());
  return (bool)out;
}

FZFS_ARCHIVE build(const std::vector<FZFS_SOURCE_FILE>& files, uint32_t block_size) {
  FZFS_ARCHIVE archive;
  std::string error;
  if (!fzfs_build(files, block_size, archive, error)) fprintf(stderr, "fuzz_corpus: %s\n", error.c_str());
  return archive;
}

// The archive most broken seeds start from: a stored entry, a compressed text
// with every kind of line end and a short compressed tail, blocks of 8 bytes.
FZFS_ARCHIVE base_archive() {
  BYTES stored;
  for (int i = 0; i < 50; ++i) stored.push_back((uint8_t)(i * 37 + 11));
  // The seeds refer to these entries by index, so the order must stay: 0 stored, 1 text, 2 tail.
  // The text has 37 bytes and takes five blocks of 8, enough to swap two block offsets or spoil
  // the second block; the tail fits in one.
  return build({{"stored.bin", stored, false},
                {"misc\\lines.txt", bytes_of("one\r\ntwo\n\rthree\nlast line without end"), true},
                {"tail.bin", bytes_of("tail"), true}},
               8);
}

struct ARCHIVE_SEED {
  const char* name;
  // Runs on the archive before it is encoded, so the file stays well packed and only the contents
  // of its tables change.
  std::function<void(FZFS_ARCHIVE&)> alter_archive;
  // Runs on the encoded bytes. A seed that sets it is written to archives only, since its damage
  // has no unpacked form.
  std::function<void(BYTES&)> alter_bytes;
};

std::vector<ARCHIVE_SEED> archive_seeds() {
  auto entry = [](FZFS_ARCHIVE& a, int i) -> FZFS_ENTRY& { return a.directory.entries[i]; };
  // Some values sit at the 32-bit limit. The offset 0xFFFFFFF0 plus the stored entry's 50 bytes
  // wraps to 34, and 0x0CCCCCCC entries of 20 bytes need 4294967280 bytes, 16 short of 4 GiB.
  return {
      {"good-mixed.fz", nullptr, nullptr},
      {"spoilt-block.fz", nullptr, nullptr},
      {"bad-magic.fz", nullptr, [](BYTES& b) { b[0] = 'X'; }},
      {"bad-short-header.fz", nullptr, [](BYTES& b) { b.resize(6); }},
      {"bad-directory-offset.fz", nullptr, [](BYTES& b) { patch_u32(b, 4, 0xFFFFFF00u); }},
      {"bad-table-past-end.fz", nullptr, [](BYTES& b) { patch_u32(b, table_start(b, 1), 100000); }},
      {"bad-cut-tables.fz", nullptr, [](BYTES& b) { b.resize(b.size() - 3); }},
      {"bad-entry-count.fz", nullptr, [](BYTES& b) { patch_u32(b, table_start(b, 0) + 4, 4); }},
      {"bad-entry-size.fz", nullptr,
       [](BYTES& b) {
         // Count and element size still multiply to the true length: 15 times 4 is 60, and so is 3
         // entries of 20 bytes. A check of the total alone would not notice the wrong element
         // size.
         patch_u32(b, table_start(b, 0) + 4, 15);
         patch_u32(b, table_start(b, 0) + 8, 4);
       }},
      {"bad-garbled-names.fz", nullptr, [](BYTES& b) { b[table_start(b, 1) + 14] ^= 0xFF; }},
      {"bad-table-claims-too-much.fz", nullptr, [](BYTES& b) { patch_u32(b, table_start(b, 2) + 4, 0x3FFFFFFF); }},
      {"bad-stored-past-end.fz", [&](FZFS_ARCHIVE& a) { entry(a, 0).size = 1u << 30; }, nullptr},
      {"bad-stored-offset.fz", [&](FZFS_ARCHIVE& a) { entry(a, 0).data_offset = 0xFFFFFFF0u; }, nullptr},
      {"bad-name-offset.fz", [&](FZFS_ARCHIVE& a) { entry(a, 1).name_offset = 5000; }, nullptr},
      {"bad-name-unterminated.fz", [](FZFS_ARCHIVE& a) { a.directory.names.pop_back(); }, nullptr},
      {"bad-block-order.fz",
       [](FZFS_ARCHIVE& a) { std::swap(a.directory.block_offsets[1], a.directory.block_offsets[2]); }, nullptr},
      {"bad-first-block.fz", [&](FZFS_ARCHIVE& a) { entry(a, 1).data_offset = 7; }, nullptr},
      {"bad-size-past-blocks.fz", [&](FZFS_ARCHIVE& a) { entry(a, 1).size += 100; }, nullptr},
      {"bad-block-past-end.fz", [](FZFS_ARCHIVE& a) { a.directory.block_offsets.back() = 0x7FFFFFFF; }, nullptr},
      {"bad-block-size-zero.fz", [&](FZFS_ARCHIVE& a) { entry(a, 1).block_size = 0; }, nullptr},
      {"bad-block-too-long.fz",
       [&](FZFS_ARCHIVE& a) {
         // Size and block size grow together, so the entry still counts as a single block and the
         // number of block offsets still fits.
         entry(a, 2).block_size = 1u << 30;
         entry(a, 2).size = 1u << 30;
       },
       nullptr},
      {"bad-kind.fz", [&](FZFS_ARCHIVE& a) { entry(a, 0).kind = 1; }, nullptr},
      {"bad-table-claims-4gb.fz", nullptr, [](BYTES& b) { patch_u32(b, table_start(b, 0) + 4, 0x0CCCCCCC); }},
      {"good-empty-last-block.fz",
       [](FZFS_ARCHIVE& a) {
         // An empty block-compressed entry holds no block offset, not even a closing one.
         uint32_t name = (uint32_t)a.directory.names.size();
         for (char c : std::string("empty-last")) a.directory.names.push_back(c);
         a.directory.names.push_back(0);
         // The entry's first block index is the length of the offset table, one past its last
         // element. The size is 0, so no block has to be looked up there.
         a.directory.entries.push_back({name, FZFS_KIND_BLOCKS, (uint32_t)a.directory.block_offsets.size(), 0, 16});
       },
       nullptr},
  };
}

// The fuzz_fzfs_tables form of an archive: its tables unpacked (u32 body length,
// body, u32 entry count, entries, u32 names length, names, block offsets).
BYTES tables_form(const FZFS_ARCHIVE& archive) {
  const FZFS_DIRECTORY& d = archive.directory;
  BYTES out;
  put_u32(out, (uint32_t)archive.body.size());
  out.insert(out.end(), archive.body.begin(), archive.body.end());
  put_u32(out, (uint32_t)d.entries.size());
  for (const FZFS_ENTRY& e : d.entries) {
    for (uint32_t v : {e.name_offset, e.kind, e.data_offset, e.size, e.block_size}) put_u32(out, v);
  }
  put_u32(out, (uint32_t)d.names.size());
  out.insert(out.end(), d.names.begin(), d.names.end());
  // No count goes before the block offsets: they run to the end of the input, so they have to come
  // last.
  for (uint32_t v : d.block_offsets) put_u32(out, v);
  return out;
}

// Writes each archive seed into archives/, and those whose damage lies in the
// tables' contents also in their unpacked form into tables/.
bool write_archives(const fs::path& archives, const fs::path& tables) {
  bool ok = true;
  auto write_both = [&](const std::string& name, const FZFS_ARCHIVE& archive) {
    // The &= does not skip the call on its right, so the remaining seeds are still written after a
    // failure.
    ok &= write_file(archives / name, fzfs_encode(archive));
    ok &= write_file(tables / name, tables_form(archive));
  };
  for (const ARCHIVE_SEED& seed : archive_seeds()) {
    FZFS_ARCHIVE archive = base_archive();
    if (seed.alter_archive) seed.alter_archive(archive);
    // The name's prefix alone selects this damage, so renaming the seed would leave its archive
    // whole.
    if (std::string(seed.name).rfind("spoilt-", 0) == 0) {
      // Spoil the packed bytes of the text's second block; its offsets stay valid.
      uint32_t from = archive.directory.block_offsets[archive.directory.entries[1].data_offset + 1];
      // The block offsets count from the start of the file, but body lacks the header, so the
      // header's length is subtracted. XOR with a value other than zero changes each of the three
      // bytes.
      for (uint32_t i = from; i < from + 3; ++i) archive.body[i - FZFS_HEADER_BYTES] ^= 0x5A;
    }
    if (!seed.alter_bytes) {
      write_both(seed.name, archive);
      continue;
    }
    BYTES bytes = fzfs_encode(archive);
    seed.alter_bytes(bytes);
    ok &= write_file(archives / seed.name, bytes);
  }
  BYTES text = bytes_of("[tank]\nName = \"Big tank\"\nspeed 12.5\r\n");
  write_both("good-empty.fz", build({}, 8));
  write_both("good-stored.fz", build({{"units\\tank", text, false}, {"empty", {}, false}}, 8));
  // With a block size of 1 each byte of the text is a block of its own, while the empty entry has
  // no data at all.
  write_both("good-nested.fz", build({{"Units\\Tank\\tank.txt", text, true},
                                      {"misc\\empty", {}, true},
                                      {"misc\\one", bytes_of("1"), true}},
                                     1));
  return ok;
}

// A .rs2 file: count, count + 1 offsets, then the records.
BYTES rs2_file(const std::vector<std::string>& records) {
  BYTES out;
  uint32_t count = (uint32_t)records.size();
  put_u32(out, count);
  // The data begins after the count and count + 1 offsets: for two records 4 + 3 * 4 = 16. An
  // empty record has the same offset as the one after it.
  uint32_t at = 4 + (count + 1) * 4;
  for (const std::string& r : records) {
    put_u32(out, at);
    at += (uint32_t)r.size();
  }
  put_u32(out, at);
  for (const std::string& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// A .pck file: the offsets, the end offset, then the data.
BYTES pck_file(const std::vector<uint32_t>& offsets, uint32_t end, const std::string& data) {
  BYTES out;
  // Offsets are written as given, so broken tables can be made too. The form has no count: a first
  // offset of 12 means three words, which are two items and the end.
  for (uint32_t o : offsets) put_u32(out, o);
  put_u32(out, end);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Takes its own copy, so the bytes passed in stay whole for the next seed.
BYTES with_u32(BYTES bytes, size_t offset, uint32_t v) {
  patch_u32(bytes, offset, v);
  return bytes;
}

bool write_records(const fs::path& folder) {
  BYTES two = rs2_file({"one", "two"});   // count, offsets 16, 19, 22, data
  // In two, byte 0 holds the count and bytes 4, 8 and 12 the offsets. Writing 90 at 12 puts the
  // end past the 22-byte file, 18 puts it before the second record's 19, and 8 at byte 4 points
  // into the table. A count of 0xFFFFFFFF plus one wraps to 0.
  const std::pair<const char*, BYTES> seeds[] = {
      {"good-three.rs2", rs2_file({"first", "", "third!"})},
      {"good-none.rs2", rs2_file({})},
      {"good-pictures.rs2", rs2_file({std::string(40, '\x7F'), "\x01\x02\x03", std::string(20, '\0')})},
      {"bad-short.rs2", {1, 0}},
      {"bad-count.rs2", with_u32(two, 0, 1000000)},
      {"bad-count-wraps.rs2", with_u32(two, 0, 0xFFFFFFFF)},
      {"bad-end-past.rs2", with_u32(two, 12, 90)},
      {"bad-order.rs2", with_u32(two, 12, 18)},
      {"bad-inside-table.rs2", with_u32(two, 4, 8)},
      {"good-two.pck", pck_file({12, 15}, 17, "abcde")},
      {"good-none.pck", pck_file({}, 4, "")},
      {"good-empty-item.pck", pck_file({16, 16, 20}, 24, "wxyz1234")},
      {"bad-short.pck", {1, 0}},
      {"bad-end-past.pck", pck_file({12, 15}, 40, "abcde")},
      {"bad-order.pck", pck_file({12, 8}, 17, "abcde")},
      {"bad-first-offset.pck", pck_file({4000}, 4010, "abc")},
  };
  bool ok = true;
  for (const auto& [name, bytes] : seeds) ok &= write_file(folder / name, bytes);
  return ok;
}

bool write_lines(const fs::path& folder) {
  std::string many, joined;
  for (int i = 0; i < 33; ++i) {
    many += 't';
    many += std::to_string(i);
    many += ' ';
  }
  // One literal is split after its \xFF because a hex escape takes in every hex digit that
  // follows, and the c of comment is one. These names carry no good- or bad- prefix.
  const std::pair<const char*, std::string> seeds[] = {
      {"examples.txt",
       " Name = 12 , 3.5\n\"Big tank\" 5\nab\"c d\"e\nkey = value\nkey,value\n\"\"\na\"\"b\n"},
      {"stretches.txt", "x\xFF" "comment\xFFy z\nx \xFF rest, of the line\n\"a\xFF b\" c\na\xFF\"\xFF b\n"},
      {"numbers.txt",
       "-7 +4 3.5 1e3 .5 12abc\n99999999999 -99999999999 1e40 -1e40\n\" 42\"\n"
       "inf nan infantry 0x10 3.5kg -2e3 1.5 2e 4e+ -.5e-1 NaN(1) 0x1p3 1e999\n"},
      {"limits.txt", many + "\n" + std::string(100, 'A') + " 5\n\"" + std::string(100, ' ') + "\"9\n"},
      {"quotes.txt", "x \"abc, def\n\"unclosed\x1A,=\t\n\t\x1A,,==\n"},
      {"description.txt", "[tank]\r\nname = \"T 34\"\r\nspeed 12.5 , 7\r\nguns 2\r\n"},
  };
  bool ok = true;
  for (const auto& [name, text] : seeds) ok &= write_file(folder / name, bytes_of(text));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: fuzz_corpus <folder>   (writes <folder>/fzfs, fzfs_tables, records, tokenizer, soldier_graphics, para_pictures, unit_desc, mis_mapunits, mis_support, net_datagrams, map_files, land_desc, ani, loadscreen, waves, sound_bank, mplay_info, mis_scripts, mis_groups and savegame_sections)\n");
    return 2;
  }
  fs::path root = argv[1];
  std::error_code code;
  // With an error code the call does not throw. A folder that could not be made shows up as a
  // failed write below.
  for (const char* target : {"fzfs", "fzfs_tables", "records", "tokenizer"}) fs::create_directories(root / target, code);
  // The && stops at the first writer that fails, so those after it do not run, while the archive,
  // record and line writers each still try their remaining files.
  bool ok = write_archives(root / "fzfs", root / "fzfs_tables") && write_records(root / "records") &&
            write_lines(root / "tokenizer") && write_unit_seeds(root) &&
            write_mission_seeds(root) && write_session_seeds(root) && write_save_seeds(root);
  if (!ok) fprintf(stderr, "fuzz_corpus: cannot write below %s\n", argv[1]);
  return ok ? 0 : 1;
}
