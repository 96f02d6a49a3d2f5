// Loaders of game data through the virtual file system: byte ranges, offset-table
// files (.pck) and record files (.rs2). Every failure is reported under ZRFILE.
#pragma once
#include <cstdint>
#include "engine/files/vfs.h"

constexpr uint32_t TEXT_PCK_NO_MEMORY = 22;   // report text when a loader's block cannot be had

// Opens a virtual file; a missing one reports "File not found %s\n" unless quiet.
int file_open_checked(const char* name, VFS_FILE* handle, int quiet);
// Reads length bytes at offset into buffer (offset -1: the start; length -1: to
// the end, which the caller's buffer must hold). 1 on success, also for length 0;
// 0 with a report when the file is missing, the range lies past its end or
// the block cannot be allocated.
int file_read_range(const char* name, int32_t offset, void* buffer, int32_t length);
// The same range in a new block tagged "fl <name>"; null for length 0 (no report)
// and on failure (reported).
void* file_load(const char* name, int32_t offset, int32_t length);

// Loads a .pck file of n items: n offsets, an end offset, then the data. The block
// holds the data; table[i] receives the address of item i (it ends where item
// i + 1 begins, the last at the end of the block). Null on failure (reported),
// the table then all null.
void* pck_load(const char* name, uint8_t** table, uint32_t n);

// Loads a .rs2 record file whole. The block begins with count + 1 pointers: entry
// i is the start of record i, entry count the end of the last record (see
// rs2_record). *count receives the record count when count is not null.
void* rs2_load(const char* name, uint32_t* count);
// Record i of a block from rs2_load, and its size in bytes.
inline uint8_t* rs2_record(void* block, uint32_t i) { return ((uint8_t**)block)[i]; }
inline uint32_t rs2_record_size(void* block, uint32_t i) {
  return (uint32_t)(((uint8_t**)block)[i + 1] - ((uint8_t**)block)[i]);
}
// Reads at most maximum bytes of record i into buffer; the count read, 0 for an
// empty record or a failure (a record the file lacks is reported).
uint32_t rs2_read_record(const char* name, uint32_t i, void* buffer, uint32_t maximum);
// Loads the records i < n with want[i] set from an open .rs2 file, each into a
// block of its own tagged "rec#<i>"; unwanted, empty and absent records give null.
// 1 on success; 0 with a report when the file is damaged or memory runs out (the
// table is then all null). The caller opens and closes the file.
int rs2_load_records(VFS_FILE* handle, uint8_t** table, const uint8_t* want, uint32_t n);
