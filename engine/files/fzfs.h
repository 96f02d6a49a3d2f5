// The pack reader as the file table uses it: a pack's directory read into a mounted
// pack, and reads of its entries through an 8-block cache of unpacked blocks replaced
// in strict rotation. The file table owns the packs and the slots; the reader keeps
// only the cache.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/files/fzfs_format.h"
#include "engine/files/sysfile.h"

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

// What a mounted pack keeps: its path, its unpacked tables and the file its data are
// read from.
struct FZFS_PACK {
  std::string path;
  std::vector<uint32_t> block_offsets;
  std::vector<char> names;
  SYSFILE file = SYSFILE_CLOSED;   // opened by the first read, kept until closed
};

enum FZFS_LOAD : int { FZFS_LOAD_MISSING = 0, FZFS_LOAD_DAMAGED = -1, FZFS_LOAD_DONE = 1 };
// Reads the directory of the pack at path into pack and entries. A damaged pack is
// reported under ZRFILE; a missing one is not.
FZFS_LOAD fzfs_pack_load(const char* path, FZFS_PACK& pack, std::vector<FZFS_ENTRY>& entries);
// Reads up to n bytes at *position of the pack's entry and advances the position; 0 at
// the end or when the data cannot be read or unpacked. slot keys the entry in the cache.
uint32_t fzfs_pack_read(FZFS_PACK& pack, uint32_t slot, const FZFS_ENTRY& entry, uint32_t* position, void* buffer,
                        uint32_t n);
// Closes the pack's file and forgets its tables.
void fzfs_pack_close(FZFS_PACK& pack);
// Frees every cached block.
void fzfs_cache_clear();
