// Loaders of byte ranges, .pck and .rs2 files, every input checked against the
// size of the file before anything is read or pointed at.
#include "engine/files/loaders.h"

#include <cstring>
#include <vector>

#include "common/byte_order.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"

namespace {

constexpr const char* TAG = "ZRFILE";

// Reads exactly n bytes at offset; short or failed reads are reported, unless
// the file layer reported why already.
bool read_exact(VFS_FILE* handle, const char* name, uint64_t offset, void* buffer, uint32_t n) {
  uint32_t reports = error_report_trace().count;
  if (vfs_seek(handle, (int64_t)offset, SEEK_FROM_START) == (int64_t)offset && vfs_read(handle, buffer, n) == n)
    return true;
  if (error_report_trace().count == reports) report_error(TAG, "Can't read %s\n", name);
  return false;
}

bool read_words(VFS_FILE* handle, const char* name, uint64_t offset, uint32_t* words, uint32_t n) {
  std::vector<uint8_t> bytes((size_t)n * 4);
  if (n && !read_exact(handle, name, offset, bytes.data(), n * 4)) return false;
  for (uint32_t i = 0; i < n; ++i) words[i] = get_u32_le(bytes.data() + (size_t)i * 4);
  return true;
}

// Checks that the offsets lie in order between the end of the header and the end of the file.
bool offsets_fit(const uint32_t* offsets, uint32_t n, uint64_t header_end, uint64_t file_size) {
  if (n == 0) return true;
  if (offsets[0] < header_end || offsets[n - 1] > file_size) return false;
  for (uint32_t i = 1; i < n; ++i) {
    if (offsets[i] < offsets[i - 1]) return false;
  }
  return true;
}

// Resolves offset and length (-1 meaning the start and the rest) against the size.
bool resolve_range(VFS_FILE* handle, const char* name, int32_t offset, int32_t* length, uint64_t* start) {
  uint64_t size = vfs_size(handle);
  if (offset < -1 || *length < -1 || (offset >= 0 && (uint64_t)offset > size)) {
    report_error(TAG, "Bad range %d+%d of %s (%llu bytes)\n", offset, *length, name, (unsigned long long)size);
    return false;
  }
  *start = offset == -1 ? 0 : (uint64_t)offset;
  if (*length == -1) *length = (int32_t)(size - *start > INT32_MAX ? INT32_MAX : size - *start);
  if (*start + (uint64_t)*length > size) {
    report_error(TAG, "Bad range %d+%d of %s (%llu bytes)\n", offset, *length, name, (unsigned long long)size);
    return false;
  }
  return true;
}

// Record i of an open .rs2 file: its span, checked against the file. Absent
// (i not below the count) gives false with *absent set and no report.
bool rs2_span(VFS_FILE* handle, const char* name, uint32_t i, uint32_t* from, uint32_t* to, bool* absent) {
  *absent = false;
  uint64_t size = vfs_size(handle);
  uint32_t count;
  if (size < 4 || !read_words(handle, name, 0, &count, 1)) {
    if (size < 4) report_error(TAG, "Bad record file %s: shorter than its header\n", name);
    return false;
  }
  uint64_t header_end = 4 + ((uint64_t)count + 1) * 4;
  if (header_end > size) {
    report_error(TAG, "Bad record file %s: %u records do not fit\n", name, count);
    return false;
  }
  if (i >= count) {
    *absent = true;
    return false;
  }
  uint32_t pair[2];
  if (!read_words(handle, name, 4 + (uint64_t)i * 4, pair, 2)) return false;
  if (!offsets_fit(pair, 2, header_end, size)) {
    report_error(TAG, "Bad record file %s: record %u lies outside the file\n", name, i);
    return false;
  }
  *from = pair[0];
  *to = pair[1];
  return true;
}

void* load_record(VFS_FILE* handle, const char* name, uint32_t i, bool* failed) {
  uint32_t from, to;
  bool absent;
  *failed = false;
  if (!rs2_span(handle, name, i, &from, &to, &absent)) {
    *failed = !absent;
    return nullptr;
  }
  if (from == to) return nullptr;
  void* block = mem_alloc(to - from, "rec#%i", (int)i);
  if (!block) {
    report_error_id(TAG, TEXT_PCK_NO_MEMORY);
    *failed = true;
    return nullptr;
  }
  if (!read_exact(handle, name, from, block, to - from)) {
    mem_free(block);
    *failed = true;
    return nullptr;
  }
  return block;
}

}  // namespace

int file_open_checked(const char* name, VFS_FILE* handle, int quiet) {
  if (vfs_open(handle, name)) return 1;
  if (!quiet) report_error(TAG, "File not found %s\n", name);
  return 0;
}

int file_read_range(const char* name, int32_t offset, void* buffer, int32_t length) {
  VFS_OPEN_FILE file;
  uint64_t start;
  if (!file_open_checked(name, &file.handle, 0) || !resolve_range(&file.handle, name, offset, &length, &start))
    return 0;
  return length == 0 || read_exact(&file.handle, name, start, buffer, (uint32_t)length);
}

void* file_load(const char* name, int32_t offset, int32_t length) {
  VFS_OPEN_FILE file;
  uint64_t start;
  if (!file_open_checked(name, &file.handle, 0) || !resolve_range(&file.handle, name, offset, &length, &start))
    return nullptr;
  if (length == 0) return nullptr;
  void* block = mem_alloc((uint32_t)length, "fl %s", name);
  // Reported, so that the caller's giving up is never silent (length 0 is the quiet null).
  if (!block) report_error_id(TAG, TEXT_PCK_NO_MEMORY);
  if (block && !read_exact(&file.handle, name, start, block, (uint32_t)length)) {
    mem_free(block);
    return nullptr;
  }
  return block;
}

void* pck_load(const char* name, uint8_t** table, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) table[i] = nullptr;
  VFS_OPEN_FILE file;
  if (!file_open_checked(name, &file.handle, 0)) return nullptr;
  uint64_t size = vfs_size(&file.handle);
  uint64_t header_end = ((uint64_t)n + 1) * 4;
  if (header_end > size) {
    report_error(TAG, "Bad offset file %s: %u items do not fit\n", name, n);
    return nullptr;
  }
  std::vector<uint32_t> offsets(n + 1);
  if (!read_words(&file.handle, name, 0, offsets.data(), n + 1)) return nullptr;
  if (!offsets_fit(offsets.data(), n + 1, header_end, size)) {
    report_error(TAG, "Bad offset file %s: offsets out of order or past the data\n", name);
    return nullptr;
  }
  // The block holds everything from the end of the table to the end offset. A file
  // without data still gets a block: an empty file is not a lack of memory.
  uint32_t data_size = offsets[n] - (uint32_t)header_end;
  uint8_t* block = (uint8_t*)mem_alloc(data_size ? data_size : 1, "pck %s", name);
  if (!block) {
    report_error_id(TAG, TEXT_PCK_NO_MEMORY);
    return nullptr;
  }
  if (data_size && !read_exact(&file.handle, name, header_end, block, data_size)) {
    mem_free(block);
    return nullptr;
  }
  for (uint32_t i = 0; i < n; ++i) table[i] = block + (offsets[i] - header_end);
  return block;
}

void* rs2_load(const char* name, uint32_t* count_out) {
  VFS_OPEN_FILE file;
  if (!file_open_checked(name, &file.handle, 0)) return nullptr;
  uint64_t size = vfs_size(&file.handle);
  uint32_t count;
  if (size < 4) {
    report_error(TAG, "Bad record file %s: shorter than its header\n", name);
    return nullptr;
  }
  if (!read_words(&file.handle, name, 0, &count, 1)) return nullptr;
  uint64_t header_end = 4 + ((uint64_t)count + 1) * 4;
  if (header_end > size) {
    report_error(TAG, "Bad record file %s: %u records do not fit\n", name, count);
    return nullptr;
  }
  std::vector<uint32_t> offsets((size_t)count + 1);
  if (!read_words(&file.handle, name, 4, offsets.data(), count + 1)) return nullptr;
  if (!offsets_fit(offsets.data(), count + 1, header_end, size)) {
    report_error(TAG, "Bad record file %s: offsets out of order or past the data\n", name);
    return nullptr;
  }
  // Pointers for every record and the end, then the file from the end of its table.
  uint64_t table_bytes = ((uint64_t)count + 1) * sizeof(uint8_t*);
  uint64_t data_size = size - header_end;
  void* block = mem_alloc(table_bytes + data_size, "rs2 %s", name);
  if (!block) {
    report_error_id(TAG, TEXT_PCK_NO_MEMORY);
    return nullptr;
  }
  uint8_t* data = (uint8_t*)block + table_bytes;
  if (data_size && !read_exact(&file.handle, name, header_end, data, (uint32_t)data_size)) {
    mem_free(block);
    return nullptr;
  }
  uint8_t** records = (uint8_t**)block;
  for (uint32_t i = 0; i <= count; ++i) records[i] = data + (offsets[i] - header_end);
  if (count_out) *count_out = count;
  return block;
}

uint32_t rs2_read_record(const char* name, uint32_t i, void* buffer, uint32_t maximum) {
  VFS_OPEN_FILE file;
  if (!file_open_checked(name, &file.handle, 0)) return 0;
  uint32_t from, to;
  bool absent;
  if (!rs2_span(&file.handle, name, i, &from, &to, &absent)) {
    if (absent) report_error(TAG, "Record %u not in %s\n", i, name);
    return 0;
  }
  uint32_t n = to - from < maximum ? to - from : maximum;
  if (n == 0 || !read_exact(&file.handle, name, from, buffer, n)) return 0;
  return n;
}

int rs2_load_records(VFS_FILE* handle, uint8_t** table, const uint8_t* want, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) table[i] = nullptr;
  if (!vfs_is_open(handle)) return 0;
  const char* name = vfs_name(handle);
  for (uint32_t i = 0; i < n; ++i) {
    if (!want[i]) continue;
    bool failed;
    table[i] = (uint8_t*)load_record(handle, name, i, &failed);
    if (!failed) continue;
    for (uint32_t j = 0; j < i; ++j) {
      mem_free(table[j]);
      table[j] = nullptr;
    }
    return 0;
  }
  return 1;
}
