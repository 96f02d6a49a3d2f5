// Reading FZFS pack entries for the virtual file system, with an 8-block cache
// of unpacked blocks replaced in strict rotation.
#pragma once
#include <cstdint>
#include "engine/files/vfs.h"

constexpr uint32_t FZFS_CACHE_BLOCKS = 8;

// One unpacked block.
struct FZFS_CACHED_BLOCK {
  uint32_t slot;
  uint32_t block;
  uint32_t size;
  uint8_t* buffer;   // null: unused
};

// The cache of unpacked blocks and the index of the one replaced next.
struct FZFS_BLOCK_RING {
  FZFS_CACHED_BLOCK blocks[FZFS_CACHE_BLOCKS];
  uint8_t next;
};
extern FZFS_BLOCK_RING g_fzfs_cache;

// Reads up to n bytes at the entry's position from its pack and advances the
// position; 0 at the end or when the data cannot be read or unpacked. The file table
// hands over the entry of slot (the cache's key) and its source.
uint32_t fzfs_read(VFS_FILE slot, VFS_ENTRY& entry, VFS_SOURCE& source, void* buffer, uint32_t n);
// Frees every cached block.
void fzfs_cache_clear();
