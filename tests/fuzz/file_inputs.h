// Entry functions of the file-service fuzzers: each feeds one input through the
// game module's readers and checks what they promise. The corpus replay test in
// tests/engine calls the same functions, so every corpus file also runs there.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/module/error_report.h"
#include "engine/files/files_test_seam.h"
#include "engine/files/fzfs_format.h"
#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "engine/files/sysfile.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"

namespace file_inputs {

namespace fs = std::filesystem;

// What one input did to one reader.
struct FEED_RESULT {
  bool accepted = false;          // the reader took the input (pack mounted, file loaded)
  uint32_t reports = 0;           // reports the reader made while taking or refusing it
  uint32_t later_reports = 0;     // reports made while reading the entries of a mounted pack
  const char* broken = nullptr;   // the first promise the readers broke; null when none
};

// Files the process holds open (entries of /proc/self/fd); -1 where unknown.
inline int open_descriptors() {
  std::error_code code;
  int n = 0;
  for (fs::directory_iterator it("/proc/self/fd", code), end; !code && it != end; it.increment(code)) ++n;
  return code ? -1 : n;
}

// One scratch folder per process, removed at exit; the inputs are written into it.
class Scratch {
 public:
  static Scratch& get() {
    static Scratch scratch;
    return scratch;
  }
  ~Scratch() {
    std::error_code code;
    fs::remove_all(root_, code);
  }
  // Writes the input as folder/name below the scratch folder and returns its path.
  std::string write(const std::string& folder, const std::string& name, const uint8_t* data, size_t size) {
    fs::create_directories(root_ / folder);
    std::string path = (root_ / folder / name).string();
    SYSFILE file;
    if (sysfile_open(&file, path.c_str(), SYSFILE_READ_WRITE | SYSFILE_CREATE)) {
      if (size) sysfile_write(&file, data, (uint32_t)size);
      sysfile_close(&file);
    }
    return path;
  }
  // A scratch subfolder as a directory source.
  std::string folder(const std::string& folder) const { return (root_ / folder).string() + "/"; }

 private:
  Scratch() {
    root_ = fs::temp_directory_path() / ("tolvar-fuzz-" + std::to_string(std::random_device{}()) + "-" +
                                         std::to_string(std::random_device{}()));
  }
  fs::path root_;
};

inline uint32_t reports_now() { return error_report_trace().count; }

// Runs a reader (`read` is true when it took the input) and counts the reports it made; a
// refusal it did not report breaks the promise `unreported` names.
template <class READ>
FEED_RESULT read_reported(READ read, const char* unreported) {
  FEED_RESULT result;
  const uint32_t before = reports_now();
  result.accepted = read();
  result.reports = reports_now() - before;
  if (!result.accepted && !result.reports) result.broken = unreported;
  return result;
}

// Empties the file layer unless it is empty already (every feed leaves it so).
inline void start_empty() {
  for (uint32_t source = 0; source < VFS_SOURCES; ++source) {
    if (vfs_test_source_state(source) != VFS_SOURCE_FREE) return vfs_reset();
  }
}

// Writes the bytes as file `name` of the scratch folder `folder` (or of its subfolder
// `below`) and mounts `folder` alone.
inline bool mount_file(const char* folder, const char* name, const uint8_t* data, size_t size, const char* below = "") {
  Scratch::get().write(std::string(folder) + below, name, data, size);
  start_empty();
  return vfs_mount_dir(Scratch::get().folder(folder).c_str()) == 1;
}

// What a feed gives when its scratch folder did not mount: nothing was read.
inline FEED_RESULT unmounted() {
  FEED_RESULT result;
  result.broken = "the scratch folder did not mount";
  return result;
}

inline uint32_t u32_at(const uint8_t* data, size_t size, uint64_t offset) {
  if (offset + 4 > size) return 0;
  const uint8_t* p = data + offset;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Reads an open virtual file from its start in chunks of changing sizes; false when
// a read came back short before the end.
inline bool read_in_chunks(VFS_FILE* handle, std::vector<uint8_t>& out, uint32_t limit) {
  static const uint32_t kChunks[] = {1, 7, 64, 3, 1000, 4096};
  uint32_t size = vfs_size(handle);
  uint32_t want = size < limit ? size : limit;
  out.assign(want, 0);
  if (vfs_seek(handle, 0, SEEK_FROM_START) != 0) return false;
  for (uint32_t at = 0, i = 0; at < want; ++i) {
    uint32_t n = kChunks[i % 6] < want - at ? kChunks[i % 6] : want - at;
    if (vfs_read(handle, out.data() + at, n) != n) return false;
    at += n;
  }
  return true;
}

// Reads lines with a small heap buffer: every line must be terminated inside it.
inline const char* check_lines(VFS_FILE* handle) {
  constexpr uint32_t kBuffer = 7;
  if (vfs_seek(handle, 0, SEEK_FROM_START) != 0) return "a seek to 0 failed";
  std::vector<char> buffer(kBuffer);
  for (int line = 0; line < 64; ++line) {
    int32_t length = vfs_read_line(handle, buffer.data(), kBuffer);
    if (length < 0) break;
    // The line may hold NUL bytes of its own; its terminator must be inside the buffer.
    if ((uint32_t)length >= kBuffer || buffer[length] != 0) return "a line overran its buffer";
  }
  return nullptr;
}

// Index of the entry of the decoded directory that a mounted slot stands for; -1 none.
inline int entry_of_slot(const FZFS_DIRECTORY& directory, VFS_FILE slot) {
  const VFS_TEST_SLOT e = vfs_test_slot(slot);
  for (size_t i = 0; i < directory.entries.size(); ++i) {
    const FZFS_ENTRY& entry = directory.entries[i];
    if ((int64_t)entry.name_offset == e.name_offset && entry.kind == e.kind && entry.data_offset == e.offset &&
        entry.size == e.size && entry.block_size == e.block_size)
      return (int)i;
  }
  return -1;
}

// Checks one mounted pack entry against the in-memory decoder of the same bytes.
inline const char* check_pack_slot(FZFS_INPUT& input, const FZFS_DIRECTORY& directory, VFS_FILE slot) {
  constexpr uint32_t kLimit = 1u << 20;
  if (entry_of_slot(directory, slot) < 0) return "a mounted entry is not in the archive's directory";
  // The name opens the first slot of that name, which need not be this one.
  VFS_FILE handle;
  if (!vfs_open(&handle, vfs_test_slot(slot).name)) return "a mounted entry does not open";
  VFS_FILE again;
  if (vfs_open(&again, vfs_test_slot(slot).name)) return "a pack entry opened twice";
  if (again != VFS_NONE) return "a refused open left a handle";
  int index = entry_of_slot(directory, handle);
  if (index < 0) return "an opened entry is not in the archive's directory";
  std::vector<uint8_t> expected, got;
  bool decoded = fzfs_read_entry(input, directory, (uint32_t)index, expected);
  uint32_t size = vfs_size(&handle);
  uint32_t before = reports_now();
  bool read = read_in_chunks(&handle, got, kLimit);
  const char* broken = nullptr;
  if (decoded && !read) broken = "a good entry did not read";
  else if (read && !decoded && size <= kLimit) broken = "a damaged entry read as good";
  else if (read && decoded && !std::equal(got.begin(), got.end(), expected.begin())) broken = "the pack read other bytes";
  else if (!read && reports_now() == before) broken = "a failed read was not reported";
  if (!broken && read && decoded && size <= kLimit) {
    char last;
    if (vfs_seek(&handle, 0, SEEK_FROM_END) != size || vfs_read(&handle, &last, 1) != 0) broken = "a read at the end";
    else if (size && (vfs_seek(&handle, -1, SEEK_FROM_END) != size - 1 || vfs_read(&handle, &last, 1) != 1 ||
                      (uint8_t)last != expected[size - 1]))
      broken = "the last byte";
    else broken = check_lines(&handle);
  }
  vfs_close(&handle);
  if (!broken && vfs_is_open(&handle)) broken = "a closed entry stayed open";
  return broken;
}

// Mounts the bytes as an FZFS pack and reads every entry it registered.
inline FEED_RESULT feed_fzfs_archive(const uint8_t* data, size_t size) {
  constexpr uint32_t kSlotsRead = 64;
  FEED_RESULT result;
  std::string path = Scratch::get().write("fzfs", "archive.fz", data, size);
  std::vector<uint8_t> bytes(data, data + size);
  FZFS_MEMORY_INPUT input(bytes);
  FZFS_DIRECTORY directory;
  std::string error;
  bool decoded = fzfs_read_directory(input, directory, error);

  int descriptors = open_descriptors();
  start_empty();
  uint32_t before = reports_now();
  result.accepted = vfs_mount_pack(path.c_str()) == 1;
  result.reports = reports_now() - before;
  if (result.accepted != decoded) result.broken = "the mounted pack and the decoder disagree";
  else if (!result.accepted && result.reports == 0) result.broken = "a refused archive was not reported";
  before = reports_now();
  uint32_t read = 0;
  for (uint32_t slot = 0; slot < VFS_SLOTS && !result.broken && read < kSlotsRead; ++slot) {
    if (vfs_test_slot((VFS_FILE)slot).kind == VFS_KIND_FREE) continue;
    ++read;
    result.broken = check_pack_slot(input, directory, (VFS_FILE)slot);
  }
  result.later_reports = reports_now() - before;
  vfs_shutdown();
  if (!result.broken && open_descriptors() != descriptors) result.broken = "a file was left open";
  return result;
}

// Reads the fuzzer's unpacked form of an archive and packs it as a real one, so
// that mutations reach the checks behind the packed tables. The form: u32 body
// length, the body (the bytes from offset 8), u32 entry count, the entries (20
// bytes each), u32 names length, the names, then the block offsets (u32 each).
// Lengths beyond the input are cut to what is there.
inline std::vector<uint8_t> archive_from_tables(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto take_u32 = [&]() {
    uint32_t v = u32_at(data, size, at);
    at = at + 4 < size ? at + 4 : size;
    return v;
  };
  auto take = [&](uint64_t n) {
    size_t from = at;
    at = n < size - at ? at + (size_t)n : size;
    return std::vector<uint8_t>(data + from, data + at);
  };
  FZFS_ARCHIVE archive;
  archive.body = take(take_u32());
  std::vector<uint8_t> entries = take((uint64_t)take_u32() * FZFS_ENTRY_BYTES);
  std::vector<uint8_t> names = take(take_u32());
  std::vector<uint8_t> offsets = take(size - at);
  for (size_t i = 0; i + FZFS_ENTRY_BYTES <= entries.size(); i += FZFS_ENTRY_BYTES) {
    const uint8_t* p = entries.data() + i;
    archive.directory.entries.push_back({u32_at(p, 20, 0), u32_at(p, 20, 4), u32_at(p, 20, 8), u32_at(p, 20, 12),
                                         u32_at(p, 20, 16)});
  }
  archive.directory.names.assign(names.begin(), names.end());
  for (size_t i = 0; i + 4 <= offsets.size(); i += 4)
    archive.directory.block_offsets.push_back(u32_at(offsets.data(), offsets.size(), i));
  return fzfs_encode(archive);
}

// Packs the unpacked form and mounts and reads it as an archive.
inline FEED_RESULT feed_fzfs_tables(const uint8_t* data, size_t size) {
  std::vector<uint8_t> archive = archive_from_tables(data, size);
  return feed_fzfs_archive(archive.data(), archive.size());
}

// Loads the bytes, mounted as "in.rs2", as a record file whole, record by record
// and by choice.
inline FEED_RESULT load_rs2(const uint8_t* data, size_t size) {
  constexpr uint32_t kRecordBuffer = 16;
  FEED_RESULT result;
  uint32_t before = reports_now();
  uint32_t count = 0;
  uint8_t* block = (uint8_t*)rs2_load("in.rs2", &count);
  result.accepted = block != nullptr;
  result.reports = reports_now() - before;
  if (!block && result.reports == 0) result.broken = "a refused record file was not reported";
  // A loaded block holds count + 1 pointers, then the file from the end of its table.
  uint64_t header_end = 4 + ((uint64_t)count + 1) * 4;
  if (block) {
    uint8_t* first = block + ((size_t)count + 1) * sizeof(uint8_t*);
    uint8_t* end = block + mem_size(block);
    for (uint32_t i = 0; i <= count && !result.broken; ++i) {
      uint8_t* at = rs2_record(block, i);
      if (at < first || at > end || (i && at < rs2_record(block, i - 1))) result.broken = "a record pointer is wrong";
    }
    for (uint32_t i = 0; i < count && !result.broken; ++i) {
      uint32_t from = u32_at(data, size, 4 + (uint64_t)i * 4);
      uint32_t n = rs2_record_size(block, i);
      if (from < header_end || from + (uint64_t)n > size || memcmp(rs2_record(block, i), data + from, n) != 0)
        result.broken = "a record holds other bytes than the file";
    }
  }
  // Record by record, with a heap buffer of exactly the maximum.
  const uint32_t indexes[] = {0, 1, 2, count ? count - 1 : 0, count, 0x40000000u, UINT32_MAX};
  std::vector<uint8_t> buffer(kRecordBuffer);
  for (uint32_t i : indexes) {
    if (result.broken) break;
    uint32_t n = rs2_read_record("in.rs2", i, buffer.data(), kRecordBuffer);
    if (n > kRecordBuffer) result.broken = "a record read overran its maximum";
    else if (block && i < count) {
      uint32_t whole = rs2_record_size(block, i);
      if (n != (whole < kRecordBuffer ? whole : kRecordBuffer) || memcmp(buffer.data(), rs2_record(block, i), n) != 0)
        result.broken = "a record read differs from the whole load";
    }
  }
  // Chosen records into blocks of their own; every table entry is set, null or a block.
  VFS_FILE handle;
  if (!result.broken && vfs_open(&handle, "in.rs2")) {
    uint32_t n = (block ? count : 4) + 2;
    if (n > 32) n = 32;
    uint8_t* unset = (uint8_t*)&handle;
    std::vector<uint8_t*> table(n, unset);
    std::vector<uint8_t> want(n, 1);
    want[n / 2] = 0;
    int loaded = rs2_load_records(&handle, table.data(), want.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
      if (table[i] == unset) {
        if (!result.broken) result.broken = "a record table entry was not set";
        continue;
      }
      if (!result.broken && table[i] && (!loaded || !want[i])) result.broken = "a record table holds a stray entry";
      if (!result.broken && table[i] && block &&
          (i >= count || mem_size(table[i]) != rs2_record_size(block, i) ||
           memcmp(table[i], rs2_record(block, i), mem_size(table[i])) != 0))
        result.broken = "a chosen record differs from the whole load";
      mem_free(table[i]);
    }
    vfs_close(&handle);
  }
  mem_free(block);
  return result;
}

// Loads the bytes as a .pck file of n items; checks every item against the file.
inline const char* check_pck(const uint8_t* data, size_t size, uint32_t n, bool* accepted) {
  std::vector<uint8_t*> table(n ? n : 1, (uint8_t*)data);
  uint32_t before = reports_now();
  uint8_t* block = (uint8_t*)pck_load("in.pck", table.data(), n);
  *accepted = block != nullptr;
  const char* broken = nullptr;
  if (!block) {
    if (reports_now() == before) broken = "a refused offset file was not reported";
    for (uint32_t i = 0; i < n && !broken; ++i) {
      if (table[i]) broken = "a refused offset file left pointers";
    }
    return broken;
  }
  // Item i begins at offset[i] - (4n + 4) in the block; the last ends at the end offset.
  uint64_t header_end = ((uint64_t)n + 1) * 4;
  uint64_t end_offset = u32_at(data, size, (uint64_t)n * 4);
  if (end_offset < header_end || end_offset > size || end_offset - header_end > mem_size(block)) {
    broken = "the block does not hold the data";
  }
  for (uint32_t i = 0; i < n && !broken; ++i) {
    uint64_t from = u32_at(data, size, (uint64_t)i * 4);
    uint64_t to = i + 1 < n ? u32_at(data, size, (uint64_t)(i + 1) * 4) : end_offset;
    if (from < header_end || from > to || to > end_offset || (uintptr_t)table[i] - (uintptr_t)block != from - header_end)
      broken = "an item pointer is wrong";
    else if (memcmp(table[i], data + from, (size_t)(to - from)) != 0) broken = "an item holds other bytes";
  }
  mem_free(block);
  return broken;
}

// Loads the bytes, mounted as "in.pck", as an offset file with the item count its
// first offset implies (the result), and with a few other counts.
inline FEED_RESULT load_pck(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  uint32_t first = u32_at(data, size, 0);
  uint32_t implied = first >= 4 && first / 4 - 1 <= 256 ? first / 4 - 1 : 0;
  uint32_t before = reports_now();
  result.broken = check_pck(data, size, implied, &result.accepted);
  result.reports = reports_now() - before;
  for (uint32_t n : {0u, 1u, 2u, 5u, implied + 1}) {
    bool ignored;
    if (!result.broken) result.broken = check_pck(data, size, n, &ignored);
  }
  return result;
}

// What one input did as a record file and as an offset file.
struct RECORD_RESULTS {
  FEED_RESULT rs2;
  FEED_RESULT pck;
};

// Mounts the bytes as the loose files "in.rs2" and "in.pck" and loads both.
inline RECORD_RESULTS feed_records(const uint8_t* data, size_t size) {
  RECORD_RESULTS results;
  Scratch::get().write("records", "in.rs2", data, size);
  Scratch::get().write("records", "in.pck", data, size);
  start_empty();
  if (!vfs_mount_dir(Scratch::get().folder("records").c_str())) {
    results.rs2.broken = "the scratch folder did not mount";
    return results;
  }
  results.rs2 = load_rs2(data, size);
  results.pck = load_pck(data, size);
  vfs_shutdown();
  return results;
}

// Checks what one tokenized line must hold.
inline const char* check_tokens(const LINE_TOKENIZER& t, size_t line_length) {
  if (t.count < 0 || t.count > TOKEN_MAX_COUNT) return "a token count outside 0 .. 32";
  for (int i = 0; i < TOKEN_MAX_COUNT; ++i) {
    const char* raw = t.raw_text[i];
    const char* lower = t.lower_text[i];
    size_t length = strnlen(raw, TOKEN_MAX_TEXT);
    if (length >= (size_t)TOKEN_MAX_TEXT || strnlen(lower, TOKEN_MAX_TEXT) != length) return "a token text overran";
    if (i >= t.count) {
      if (length || t.int_value[i] || t.float_value[i] != 0.0f || t.start_offset[i]) return "a stale entry";
      continue;
    }
    if (length == 0) return "an empty token";
    if (t.start_offset[i] < 0 || (size_t)t.start_offset[i] >= line_length) return "a start offset outside the line";
    if (i && t.start_offset[i] <= t.start_offset[i - 1]) return "start offsets out of order";
    for (size_t k = 0; k < length; ++k) {
      if (raw[k] == '"') return "a quote mark in a token";
      if (lower[k] != (char)tolower((unsigned char)raw[k])) return "a lower-case text differs";
    }
    if (token_equals(&t, i, lower) != 0) return "a token differs from its own text";
  }
  return nullptr;
}

// Splits the bytes into lines (at LF, CR and NUL) and tokenizes each with one record.
inline FEED_RESULT feed_tokenizer(const uint8_t* data, size_t size) {
  constexpr int kLines = 256;
  FEED_RESULT result;
  result.accepted = true;
  LINE_TOKENIZER t;
  tokenizer_init(&t);
  std::string line;
  int lines = 0;
  for (size_t i = 0; i <= size && !result.broken && lines < kLines; ++i) {
    char c = i < size ? (char)data[i] : '\n';
    if (c != '\n' && c != '\r' && c != 0) {
      line += c;
      continue;
    }
    tokenize_line(&t, line.c_str());
    result.broken = check_tokens(t, line.size());
    line.clear();
    ++lines;
  }
  return result;
}

}  // namespace file_inputs
