// The files area's test seam: a look into the file table, its sources and the pack
// reader's block cache, and names registered straight into the table. Only tests call
// these.
#pragma once
#include <cstdint>
#include "engine/files/fzfs.h"
#include "engine/files/vfs.h"

// Home slot of a name: zlib crc32 of its bytes with the terminator, AND 0xFFF.
uint32_t vfs_home_slot(const char* name);
// Slot of name, or -1 (every slot is examined from the home slot on).
VFS_FILE vfs_find(const char* name);
// Registers name in source 0 as the table's registration does; -1 when the table is full.
// The table keeps the pointer: a loose slot's name must be a tagged heap block, which
// the shutdown frees.
VFS_FILE vfs_test_register(const char* name, uint32_t kind);

// A copy of one slot of the table.
struct VFS_TEST_SLOT {
  const char* name;
  uint32_t kind;           // VFS_KIND_FREE when the slot is free
  uint32_t source;
  uint32_t offset;
  uint32_t size;
  uint32_t block_size;
  int64_t name_offset;     // pack entry: its name's offset in the pack's names table; else -1
};
VFS_TEST_SLOT vfs_test_slot(VFS_FILE slot);
// The state of source index (VFS_SOURCE_FREE, VFS_SOURCE_PACK or VFS_SOURCE_DIR).
uint32_t vfs_test_source_state(uint32_t index);

const FZFS_BLOCK_RING& fzfs_test_cache();
