// The FZFS packed-archive format: checked decoding and encoding.
#include "engine/files/fzfs_format.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <zlib.h>

#include "common/byte_order.h"

namespace {

// Decodes, checks and builds FZFS archives: a header, a body of file data, then three deflated
// tables for entries, names and block offsets. Reading goes through fzfs_read_directory, which
// unpacks the tables in that order and checks every entry against them and the file size. The
// block helpers and fzfs_read_entry index the tables without further checks, so they rely on a
// directory that passed. Writing goes through fzfs_build, which lays out the body and directory,
// and fzfs_encode, which turns the result into bytes.
constexpr char MAGIC[4] = {'F', 'Z', 'F', 'S'};
// Deflate never unpacks to more than about 1032 bytes per packed byte; a table
// or block claiming more is corrupt, and is refused before anything is allocated.
constexpr uint64_t MAX_RATIO = 1032;
constexpr uint64_t RATIO_SLACK = 64;
// What the file layer can hold: 4096 slots, names of at most 255 characters.
constexpr uint64_t MAX_ENTRIES = 4096;
// Each name may take 255 characters and its terminator, which makes 1048576 bytes in all.
constexpr uint64_t MAX_NAME_BYTES = MAX_ENTRIES * 256;
// Output buffers grow with what zlib actually produces, from this much, so that
// a claim is never allocated ahead of the data that backs it.
constexpr uint64_t FIRST_GROWTH = 64 * 1024;

// Lowest byte first, the order get_u32_le reads back: 0x11223344 is stored as 44 33 22 11.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back((uint8_t)v);
  out.push_back((uint8_t)(v >> 8));
  out.push_back((uint8_t)(v >> 16));
  out.push_back((uint8_t)(v >> 24));
}

// Ten packed bytes may claim at most 10 * 1032 + 64 = 10384 bytes. The 64-bit arithmetic keeps the
// product from wrapping for any 32-bit packed length.
bool could_unpack_to(uint64_t packed, uint64_t length) {
  return length <= packed * MAX_RATIO + RATIO_SLACK;
}

// The most bytes a table may claim: entries and names are bounded by the file
// table, block offsets by the file (every block takes at least one byte of it,
// and each entry adds one closing offset).
uint64_t table_limit(int table, uint64_t file_size) {
  if (table == 0) return MAX_ENTRIES * FZFS_ENTRY_BYTES;
  if (table == 1) return MAX_NAME_BYTES;
  // Offsets take four bytes each, so a 1000-byte file may claim (1000 + 4096 + 1) * 4 = 20388
  // bytes of them.
  return (file_size + MAX_ENTRIES + 1) * 4;
}

// Formats up to three numbers, each of which needs a %llu in the format. Values the format does
// not use are ignored, and text beyond 255 characters is cut.
std::string describe(const char* format, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  char text[256];
  snprintf(text, sizeof text, format, (unsigned long long)a, (unsigned long long)b, (unsigned long long)c);
  return text;
}

// Reads one table block at *position and unpacks it; *position moves past it.
bool read_table(FZFS_INPUT& input, uint64_t* position, int table, const char* what, std::vector<uint8_t>& out,
                uint32_t* count, uint32_t* element, std::string& error) {
  uint8_t head[FZFS_TABLE_HEAD_BYTES];
  if (*position + FZFS_TABLE_HEAD_BYTES > input.size() || !input.read_at(*position, head, sizeof head)) {
    error = std::string("the ") + what + " table lies past the end of the file";
    return false;
  }
  uint32_t packed = get_u32_le(head), c = get_u32_le(head + 4), e = get_u32_le(head + 8);
  // Count and element size both come from the file, so they are multiplied in 64 bits. A 32-bit
  // product could wrap to a small length and slip under the limit below.
  uint64_t length = (uint64_t)c * e;
  uint64_t start = *position + FZFS_TABLE_HEAD_BYTES;
  if (start + packed > input.size()) {
    error = std::string("the ") + what + " table lies past the end of the file";
    return false;
  }
  if (length > table_limit(table, input.size()) || !could_unpack_to(packed, length)) {
    error = std::string("the ") + what + describe(" table cannot unpack to %llu x %llu bytes", c, e);
    return false;
  }
  // The packed length was checked against the file size above, so this allocation cannot exceed
  // the file.
  std::vector<uint8_t> packed_bytes(packed);
  if (packed && !input.read_at(start, packed_bytes.data(), packed)) {
    error = std::string("the ") + what + " table cannot be read";
    return false;
  }
  if (!fzfs_unpack_growing(packed_bytes.data(), packed, (uint32_t)length, out)) {
    error = std::string("the ") + what + " table does not unpack to its stated size";
    return false;
  }
  *count = c;
  *element = e;
  *position = start + packed;
  return true;
}

// Reads up to the terminator, so the entry's name must already have passed the check in
// check_entry.
std::string entry_name(const FZFS_DIRECTORY& directory, const FZFS_ENTRY& entry) {
  return std::string(directory.names.data() + entry.name_offset);
}

// Establishes what later block reads rely on: a usable block size, offsets inside the table, and
// ordered ranges inside the file. The first failure is described in error.
bool check_blocks(const FZFS_DIRECTORY& directory, const FZFS_ENTRY& entry, uint64_t file_size,
                  std::string& error) {
  // An empty entry has no block and occupies no block offset.
  if (entry.size == 0) return true;
  if (entry.block_size == 0) {
    error = "block size 0";
    return false;
  }
  if (entry.block_size > FZFS_MAX_BLOCK_SIZE) {
    error = describe("block size %llu above %llu", entry.block_size, FZFS_MAX_BLOCK_SIZE);
    return false;
  }
  uint64_t first = entry.data_offset, blocks = fzfs_block_count(entry);
  // The closing offset must exist too. Three blocks starting at index 5 use offsets 5 to 8, so the
  // table needs at least nine.
  if (first + blocks >= directory.block_offsets.size()) {
    error = "its blocks lie past the block-offset table";
    return false;
  }
  const uint32_t* offsets = directory.block_offsets.data() + first;
  // Only the closing offset is compared with the file size. The order check below then keeps every
  // earlier offset under it as well.
  if (offsets[blocks] > file_size) {
    error = "its blocks lie past the end of the file";
    return false;
  }
  for (uint32_t j = 0; j < blocks; ++j) {
    if (offsets[j] > offsets[j + 1]) {
      error = describe("block offsets out of order at block %llu", j);
      return false;
    }
    // The order test comes first because this subtraction is unsigned and would wrap if the
    // offsets ran backwards.
    if (!could_unpack_to(offsets[j + 1] - offsets[j], fzfs_block_length(entry, j))) {
      error = describe("block %llu cannot unpack to %llu bytes", j, fzfs_block_length(entry, j));
      return false;
    }
  }
  return true;
}

bool check_entry(const FZFS_DIRECTORY& directory, uint32_t i, uint64_t file_size, std::string& error) {
  const FZFS_ENTRY& entry = directory.entries[i];
  const std::vector<char>& names = directory.names;
  // The name is checked before anything else because the later error messages quote it. The range
  // test also keeps the length given to memchr from wrapping.
  if (entry.name_offset >= names.size() ||
      !memchr(names.data() + entry.name_offset, 0, names.size() - entry.name_offset)) {
    error = describe("entry %llu: its name is not terminated inside the names table", i);
    return false;
  }
  std::string why;
  if (entry.kind == FZFS_KIND_STORED && (uint64_t)entry.data_offset + entry.size > file_size) {
    why = "its data lie past the end of the file";
  } else if (entry.kind == FZFS_KIND_BLOCKS) {
    // The result can be ignored because a failed check leaves its reason in why, and an empty why
    // means the entry passed.
    check_blocks(directory, entry, file_size, why);
  } else if (entry.kind != FZFS_KIND_STORED) {
    why = describe("unknown kind %llu", entry.kind);
  }
  if (why.empty()) return true;
  error = "entry " + entry_name(directory, entry) + ": " + why;
  return false;
}

bool read_directory(FZFS_INPUT& input, FZFS_DIRECTORY& directory, std::string& error) {
  uint8_t head[FZFS_HEADER_BYTES];
  if (input.size() < FZFS_HEADER_BYTES || !input.read_at(0, head, sizeof head)) {
    error = "the file is shorter than its header";
    return false;
  }
  if (memcmp(head, MAGIC, 4) != 0) {
    error = "bad magic";
    return false;
  }
  // The second header word is the body length, and the tables follow the body. The sum is 64 bits
  // wide, so an oversized length points past the end of the file and is caught by read_table.
  uint64_t position = FZFS_HEADER_BYTES + (uint64_t)get_u32_le(head + 4);
  std::vector<uint8_t> entries, names, offsets;
  uint32_t count, element, name_count, name_element, offset_count, offset_element;
  // Each call moves position to the next table, so the order must match the one fzfs_encode
  // writes.
  if (!read_table(input, &position, 0, "entries", entries, &count, &element, error) ||
      !read_table(input, &position, 1, "names", names, &name_count, &name_element, error) ||
      !read_table(input, &position, 2, "block-offset", offsets, &offset_count, &offset_element, error)) {
    return false;
  }
  // The entry loop steps by a fixed 20 bytes, so any other element size would take it out of step
  // with the unpacked data. An empty table may state any element size.
  if (count && element != FZFS_ENTRY_BYTES) {
    error = describe("entries of %llu bytes instead of 20", element);
    return false;
  }
  if (offset_count && offset_element != 4) {
    error = describe("block offsets of %llu bytes instead of 4", offset_element);
    return false;
  }
  directory.entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = entries.data() + (size_t)i * FZFS_ENTRY_BYTES;
    directory.entries[i] = {get_u32_le(p), get_u32_le(p + 4), get_u32_le(p + 8), get_u32_le(p + 12), get_u32_le(p + 16)};
  }
  directory.names.assign(names.begin(), names.end());
  directory.block_offsets.resize(offset_count);
  for (uint32_t i = 0; i < offset_count; ++i) directory.block_offsets[i] = get_u32_le(offsets.data() + (size_t)i * 4);
  // Entries are checked only now because they refer to the names and block offsets, which had to
  // be loaded first.
  for (uint32_t i = 0; i < count; ++i) {
    if (!check_entry(directory, i, input.size(), error)) return false;
  }
  return true;
}

// Writes one table in the form read_table expects: packed length, count, element size, then the
// packed bytes. compressBound gives the worst-case buffer, and compress2 lowers packed_length to
// what was really used.
void pack_table(std::vector<uint8_t>& out, const uint8_t* bytes, size_t length, uint32_t count, uint32_t element) {
  uLongf packed_length = compressBound(length);
  std::vector<uint8_t> packed(packed_length);
  compress2(packed.data(), &packed_length, bytes, length, Z_BEST_COMPRESSION);
  put_u32(out, (uint32_t)packed_length);
  put_u32(out, count);
  put_u32(out, element);
  out.insert(out.end(), packed.begin(), packed.begin() + packed_length);
}

}  // namespace

// The caller gets either a fully checked directory or an empty one, never a partly filled one.
// Running out of memory is turned into an ordinary error instead of an exception.
bool fzfs_read_directory(FZFS_INPUT& input, FZFS_DIRECTORY& directory, std::string& error) {
  directory = FZFS_DIRECTORY{};
  bool ok = false;
  try {
    ok = read_directory(input, directory, error);
  } catch (const std::bad_alloc&) {
    error = "its tables do not fit in memory";
  }
  if (!ok) directory = FZFS_DIRECTORY{};
  return ok;
}

// Rounds up, so 10000 bytes in blocks of 4096 make (10000 + 4095) / 4096 = 3 blocks. The sum is
// taken in 64 bits because a size near the 32-bit limit would wrap.
uint32_t fzfs_block_count(const FZFS_ENTRY& entry) {
  if (entry.block_size == 0) return 0;
  return (uint32_t)(((uint64_t)entry.size + entry.block_size - 1) / entry.block_size);
}

// All blocks are full except possibly the last. For 10000 bytes in blocks of 4096, block 2 starts
// at 8192 and holds 1808, and block 3 has length 0.
uint32_t fzfs_block_length(const FZFS_ENTRY& entry, uint32_t b) {
  uint64_t start = (uint64_t)b * entry.block_size;
  if (start >= entry.size) return 0;
  uint64_t rest = entry.size - start;
  return rest < entry.block_size ? (uint32_t)rest : entry.block_size;
}

bool fzfs_unpack(const void* packed, uint32_t packed_length, void* out, uint32_t length) {
  uLongf got = length;
  int result = uncompress((Bytef*)out, &got, (const Bytef*)packed, packed_length);
  // zlib also reports success when the data unpack to fewer bytes than the buffer holds, so the
  // length must be compared as well.
  return result == Z_OK && got == length;
}

// Unpacks to exactly length bytes while out grows only as data arrive. A length of 200000 goes
// through buffers of 65536, 131072 and 200000 bytes. On failure out is left empty.
bool fzfs_unpack_growing(const void* packed, uint32_t packed_length, uint32_t length, std::vector<uint8_t>& out) {
  out.clear();
  if (length == 0) return true;  // nothing to unpack; the packed bytes are not looked at
  // Zeroing the stream leaves its allocator fields null, which makes zlib use its default
  // allocation functions.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = (Bytef*)packed;
  stream.avail_in = packed_length;
  size_t produced = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (produced == out.size()) {
      if (out.size() == length) {
        // Full: the stream must end here, without a byte more.
        uint8_t spare;
        // All expected bytes are out, but the stream's end may still be unread, so inflate is
        // called once more with one spare byte of room. If that byte gets filled, the data are
        // longer than stated and are refused.
        stream.next_out = &spare;
        stream.avail_out = 1;
        result = inflate(&stream, Z_FINISH);
        if (stream.avail_out == 0) result = Z_DATA_ERROR;
        break;
      }
      uint64_t grown = out.empty() ? FIRST_GROWTH : (uint64_t)out.size() * 2;
      out.resize(grown < length ? (size_t)grown : length);
    }
    stream.next_out = out.data() + produced;
    stream.avail_out = (uInt)(out.size() - produced);
    result = inflate(&stream, Z_NO_FLUSH);
    // avail_out is the room inflate left unused, so this gives the total so far and not just this
    // step's share.
    produced = out.size() - stream.avail_out;
    if (result == Z_BUF_ERROR && stream.avail_out != 0) break;  // input ran out
    // No progress with the output full only means more room is needed, so the loop goes on and
    // grows the buffer.
    if (result == Z_BUF_ERROR) result = Z_OK;
  }
  inflateEnd(&stream);
  bool good = result == Z_STREAM_END && produced == length;
  // Swapping with an empty vector gives the memory back, whereas clear would keep the capacity.
  if (!good) std::vector<uint8_t>().swap(out);
  return good;
}

// Reads a whole entry without the cache. The contents of out count only when the result is true,
// and an entry of unknown kind is refused.
bool fzfs_read_entry(FZFS_INPUT& input, const FZFS_DIRECTORY& directory, uint32_t i, std::vector<uint8_t>& out) {
  if (i >= directory.entries.size()) return false;
  const FZFS_ENTRY& entry = directory.entries[i];
  out.clear();
  if (entry.kind == FZFS_KIND_STORED) {
    out.resize(entry.size);
    return entry.size == 0 || input.read_at(entry.data_offset, out.data(), entry.size);
  }
  if (entry.kind != FZFS_KIND_BLOCKS) return false;
  std::vector<uint8_t> packed;
  for (uint32_t j = 0; j < fzfs_block_count(entry); ++j) {
    uint32_t from = directory.block_offsets[entry.data_offset + j];
    uint32_t to = directory.block_offsets[entry.data_offset + j + 1];
    // The directory check put the offsets in order, so the difference is the packed length and
    // cannot wrap.
    packed.resize(to - from);
    if (!input.read_at(from, packed.data(), to - from)) return false;
    // Grown block by block, each unpacked in place: a size claim is never allocated
    // more than one checked block ahead of its data.
    const size_t at = out.size();
    const uint32_t length = fzfs_block_length(entry, j);
    out.resize(at + length);
    if (!fzfs_unpack(packed.data(), to - from, out.data() + at, length)) {
      out.clear();
      return false;
    }
  }
  return true;
}

// Lays files out one after another in the body and records them in the directory. On failure the
// archive may be partly filled and must not be used. A block size of 0 is raised to 1, since block
// counts divide by it.
bool fzfs_build(const std::vector<FZFS_SOURCE_FILE>& files, uint32_t block_size, FZFS_ARCHIVE& archive,
                std::string& error) {
  archive = FZFS_ARCHIVE{};
  if (block_size == 0) block_size = 1;
  FZFS_DIRECTORY& directory = archive.directory;
  std::vector<uint8_t> packed;
  for (const FZFS_SOURCE_FILE& file : files) {
    if (file.data.size() > UINT32_MAX || directory.names.size() + file.name.size() + 1 > UINT32_MAX) {
      error = file.name + " is too large for the archive";
      return false;
    }
    FZFS_ENTRY entry{(uint32_t)directory.names.size(), FZFS_KIND_STORED, 0, (uint32_t)file.data.size(), 0};
    directory.names.insert(directory.names.end(), file.name.begin(), file.name.end());
    directory.names.push_back(0);
    // Offsets are stored as positions in the finished file, so the header size is added to the
    // place in the body.
    uint64_t at = FZFS_HEADER_BYTES + archive.body.size();
    if (!file.compress) {
      entry.data_offset = (uint32_t)at;
      archive.body.insert(archive.body.end(), file.data.begin(), file.data.end());
    } else {
      entry.kind = FZFS_KIND_BLOCKS;
      entry.block_size = block_size;
      // Compressed entries store the index of their first block offset here, whereas stored
      // entries hold a file position.
      entry.data_offset = (uint32_t)directory.block_offsets.size();
      for (uint32_t j = 0; j < fzfs_block_count(entry); ++j) {
        uint32_t length = fzfs_block_length(entry, j);
        uLongf packed_length = compressBound(length);
        packed.resize(packed_length);
        compress2(packed.data(), &packed_length, file.data.data() + (size_t)j * block_size, length, Z_BEST_COMPRESSION);
        directory.block_offsets.push_back((uint32_t)(FZFS_HEADER_BYTES + archive.body.size()));
        archive.body.insert(archive.body.end(), packed.begin(), packed.begin() + packed_length);
      }
      // Closes the last block: three blocks leave four offsets, and each block's packed length is
      // the gap to the next.
      directory.block_offsets.push_back((uint32_t)(FZFS_HEADER_BYTES + archive.body.size()));
    }
    // The positions above were cut to 32 bits as they were written. This test refuses the archive
    // if the body has outgrown that range, before the entry is added.
    if (FZFS_HEADER_BYTES + archive.body.size() > UINT32_MAX) {
      error = "the archive would be larger than 4 GB";
      return false;
    }
    directory.entries.push_back(entry);
  }
  return true;
}

// The body length goes ahead of the body so that the reader can skip straight to the tables.
std::vector<uint8_t> fzfs_encode(const FZFS_ARCHIVE& archive) {
  std::vector<uint8_t> out(MAGIC, MAGIC + 4);
  put_u32(out, (uint32_t)archive.body.size());
  out.insert(out.end(), archive.body.begin(), archive.body.end());
  const FZFS_DIRECTORY& directory = archive.directory;
  std::vector<uint8_t> table;
  for (const FZFS_ENTRY& e : directory.entries) {
    // Five words make the 20-byte entry, in the same field order read_directory uses to rebuild
    // it.
    for (uint32_t v : {e.name_offset, e.kind, e.data_offset, e.size, e.block_size}) put_u32(table, v);
  }
  pack_table(out, table.data(), table.size(), (uint32_t)directory.entries.size(), FZFS_ENTRY_BYTES);
  // Names vary in length, so this table counts single bytes and not names.
  pack_table(out, (const uint8_t*)directory.names.data(), directory.names.size(), (uint32_t)directory.names.size(), 1);
  table.clear();
  for (uint32_t v : directory.block_offsets) put_u32(table, v);
  pack_table(out, table.data(), table.size(), (uint32_t)directory.block_offsets.size(), 4);
  return out;
}

bool FZFS_MEMORY_INPUT::read_at(uint64_t offset, void* buffer, uint32_t n) {
  // The offset is tested first, so the subtraction cannot wrap, and no sum of offset and n is
  // formed that could overflow.
  if (offset > bytes.size() || n > bytes.size() - offset) return false;
  if (n) memcpy(buffer, bytes.data() + offset, n);
  return true;
}
