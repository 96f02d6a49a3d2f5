// FZFS packs for the file table: reading a pack's directory and its entries through
// the 8-block cache.
#include "engine/files/fzfs.h"

#include <cstring>
#include <string>

#include "engine/files/files_test_seam.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"

namespace {

// Loads pack directories and serves reads of their entries, either straight from the file or
// through a shared ring of unpacked blocks. fzfs_pack_load replaces a pack's tables only after the
// whole directory has been checked, and it closes its own file handle. fzfs_pack_read then chooses
// by entry kind, and the first read that needs the file opens it and leaves it open until
// fzfs_pack_close. Cached blocks are keyed by file-table slot and block number, so
// fzfs_cache_clear must run before a slot is given to a different entry.
FZFS_BLOCK_RING g_cache;

// An open system file as archive input.
struct SYSFILE_INPUT : FZFS_INPUT {
  SYSFILE* file;
  uint64_t bytes;
  explicit SYSFILE_INPUT(SYSFILE* f) : file(f) {
    int64_t size = sysfile_size(f);
    // A failed size query counts as an empty file, which the directory reader then refuses as
    // shorter than its header.
    bytes = size < 0 ? 0 : (uint64_t)size;
  }
  uint64_t size() override { return bytes; }
  bool read_at(uint64_t offset, void* buffer, uint32_t n) override {
    if (sysfile_seek(file, (int64_t)offset, SEEK_FROM_START) != (int64_t)offset) return false;
    return sysfile_read(file, buffer, n) == n;
  }
};

bool open_pack_file(FZFS_PACK& pack) {
  return pack.file != SYSFILE_CLOSED || sysfile_open(&pack.file, pack.path.c_str(), 0);
}

uint32_t read_stored(FZFS_PACK& pack, const FZFS_ENTRY& e, uint32_t* position, void* buffer, uint32_t n) {
  if (*position >= e.size || !open_pack_file(pack)) return 0;
  // The position is already known to be below the size, so the subtraction cannot wrap. With size
  // 100, position 90 and n 20, 10 bytes are read.
  if (n > e.size - *position) n = e.size - *position;
  int64_t at = (int64_t)e.data_offset + *position;
  if (sysfile_seek(&pack.file, at, SEEK_FROM_START) != at) return 0;
  uint32_t got = sysfile_read(&pack.file, buffer, n);
  *position += got;
  // A short read still counts: the position moves by what arrived, unlike read_blocks, which
  // delivers all or nothing.
  return got;
}

// The cached block b of the entry in slot, unpacked on a miss; null when its
// bytes cannot be read or do not unpack to the block's length.
const FZFS_CACHED_BLOCK* fetch_block(FZFS_PACK& pack, uint32_t slot, const FZFS_ENTRY& e, uint32_t b) {
  for (const FZFS_CACHED_BLOCK& c : g_cache.blocks) {
    if (c.buffer && c.slot == slot && c.block == b) return &c;
  }
  if (!open_pack_file(pack)) return nullptr;
  uint32_t length = fzfs_block_length(e, b);
  // For a block entry, data_offset is an index into block_offsets, not a file position. Block b
  // runs from its own offset to the next one, which is why the last block needs a closing offset.
  uint32_t from = pack.block_offsets[e.data_offset + b], to = pack.block_offsets[e.data_offset + b + 1];
  std::vector<uint8_t> packed(to - from);
  if (sysfile_seek(&pack.file, from, SEEK_FROM_START) != from ||
      sysfile_read(&pack.file, packed.data(), to - from) != to - from) {
    return nullptr;
  }
  // Unpacked straight into the cache buffer, so a block costs its length once; the
  // mount bounded that length (block size and packed bytes).
  uint8_t* buffer = (uint8_t*)mem_alloc(length, "fzfs block");
  if (!buffer) return nullptr;
  if (!fzfs_unpack(packed.data(), to - from, buffer, length)) {
    // A damaged block is never cached as good data.
    mem_free(buffer);
    report_error("ZRFILE", "Damaged block %u of %s in %s\n", b, pack.names.data() + e.name_offset,
                 pack.path.c_str());
    return nullptr;
  }
  // The ring is touched only once the new block is good, so a failed fetch evicts nothing. The
  // returned pointer holds until rotation reaches this place again or the cache is cleared.
  FZFS_CACHED_BLOCK& c = g_cache.blocks[g_cache.next];
  mem_free(c.buffer);
  c = {slot, b, length, buffer};
  g_cache.next = (uint8_t)((g_cache.next + 1) % FZFS_CACHE_BLOCKS);
  return &c;
}

uint32_t read_blocks(FZFS_PACK& pack, uint32_t slot, const FZFS_ENTRY& e, uint32_t* position, void* buffer,
                     uint32_t n) {
  if (*position >= e.size) return 0;
  if (n > e.size - *position) n = e.size - *position;
  if (n == 0) return 0;
  // With 4096-byte blocks, position 5000 starts in block 1 at offset 904, and at most 3192 bytes
  // come from it. Later blocks start at offset 0.
  uint32_t b = *position / e.block_size, o = *position % e.block_size;
  uint8_t* out = (uint8_t*)buffer;
  for (uint32_t left = n; left > 0; ++b, o = 0) {
    const FZFS_CACHED_BLOCK* c = fetch_block(pack, slot, e, b);
    // The position stays where it was on failure, although the buffer may already hold bytes from
    // earlier blocks.
    if (!c) return 0;
    uint32_t take = c->size - o < left ? c->size - o : left;
    memcpy(out, c->buffer + o, take);
    out += take;
    left -= take;
  }
  *position += n;
  return n;
}

}  // namespace

FZFS_LOAD fzfs_pack_load(const char* path, FZFS_PACK& pack, std::vector<FZFS_ENTRY>& entries) {
  SYSFILE file;
  if (!sysfile_open(&file, path, 0)) return FZFS_LOAD_MISSING;
  FZFS_DIRECTORY directory;
  std::string error;
  SYSFILE_INPUT input(&file);
  bool good = fzfs_read_directory(input, directory, error);
  sysfile_close(&file);
  if (!good) {
    report_error("ZRFILE", "Bad archive %s: %s\n", path, error.c_str());
    return FZFS_LOAD_DAMAGED;
  }
  // Reached only with a good directory, so a missing or damaged file leaves the caller's pack and
  // entries as they were.
  fzfs_pack_close(pack);
  pack.path = path;
  pack.names = std::move(directory.names);
  pack.block_offsets = std::move(directory.block_offsets);
  entries = std::move(directory.entries);
  return FZFS_LOAD_DONE;
}

uint32_t fzfs_pack_read(FZFS_PACK& pack, uint32_t slot, const FZFS_ENTRY& entry, uint32_t* position, void* buffer,
                        uint32_t n) {
  if (entry.kind == FZFS_KIND_STORED) return read_stored(pack, entry, position, buffer, n);
  if (entry.kind == FZFS_KIND_BLOCKS) return read_blocks(pack, slot, entry, position, buffer, n);
  return 0;
}

void fzfs_pack_close(FZFS_PACK& pack) {
  sysfile_close(&pack.file);
  pack = FZFS_PACK{};
}

void fzfs_cache_clear() {
  for (FZFS_CACHED_BLOCK& c : g_cache.blocks) {
    mem_free(c.buffer);
    c = FZFS_CACHED_BLOCK{};
  }
  g_cache.next = 0;
}

const FZFS_BLOCK_RING& fzfs_test_cache() { return g_cache; }
