// FZFS packs in the virtual file system: mounting and reading entries through
// the 8-block cache.
#include "engine/files/fzfs.h"

#include <cstring>
#include <string>

#include "engine/module/error_report.h"
#include "engine/files/fzfs_format.h"
#include "engine/module/memory.h"

FZFS_BLOCK_RING g_fzfs_cache;

namespace {

// An open system file as archive input.
struct SYSFILE_INPUT : FZFS_INPUT {
  SYSFILE* file;
  uint64_t bytes;
  explicit SYSFILE_INPUT(SYSFILE* f) : file(f) {
    int64_t size = sysfile_size(f);
    bytes = size < 0 ? 0 : (uint64_t)size;
  }
  uint64_t size() override { return bytes; }
  bool read_at(uint64_t offset, void* buffer, uint32_t n) override {
    if (sysfile_seek(file, (int64_t)offset, SEEK_FROM_START) != (int64_t)offset) return false;
    return sysfile_read(file, buffer, n) == n;
  }
};

bool open_pack_file(VFS_SOURCE& source) {
  return source.pack_file != SYSFILE_CLOSED || sysfile_open(&source.pack_file, source.path, 0);
}

uint32_t read_stored(VFS_ENTRY& e, VFS_SOURCE& source, void* buffer, uint32_t n) {
  if (e.position >= e.size || !open_pack_file(source)) return 0;
  if (n > e.size - e.position) n = e.size - e.position;
  int64_t at = (int64_t)e.offset + e.position;
  if (sysfile_seek(&source.pack_file, at, SEEK_FROM_START) != at) return 0;
  uint32_t got = sysfile_read(&source.pack_file, buffer, n);
  e.position += got;
  return got;
}

// The cached block b of the entry in slot, unpacked on a miss; null when its
// bytes cannot be read or do not unpack to the block's length.
const FZFS_CACHED_BLOCK* fetch_block(VFS_FILE slot, const VFS_ENTRY& e, VFS_SOURCE& source, uint32_t b) {
  for (const FZFS_CACHED_BLOCK& c : g_fzfs_cache.blocks) {
    if (c.buffer && c.slot == (uint32_t)slot && c.block == b) return &c;
  }
  if (!open_pack_file(source)) return nullptr;
  FZFS_ENTRY entry{0, e.kind, e.offset, e.size, e.block_size};
  uint32_t length = fzfs_block_length(entry, b);
  uint32_t from = source.block_offsets[e.offset + b], to = source.block_offsets[e.offset + b + 1];
  std::vector<uint8_t> packed(to - from);
  if (sysfile_seek(&source.pack_file, from, SEEK_FROM_START) != from ||
      sysfile_read(&source.pack_file, packed.data(), to - from) != to - from) {
    return nullptr;
  }
  // Unpacked first into a buffer that grows with the output, so that a block's
  // claimed length is taken only once its bytes really unpack to it.
  std::vector<uint8_t> unpacked;
  if (!fzfs_unpack_growing(packed.data(), to - from, length, unpacked)) {
    // A damaged block is never cached as good data.
    report_error("ZRFILE", "Damaged block %u of %s in %s\n", b, e.name, source.path);
    return nullptr;
  }
  uint8_t* buffer = (uint8_t*)mem_alloc(length, "fzfs block");
  if (!buffer) return nullptr;
  memcpy(buffer, unpacked.data(), length);
  FZFS_CACHED_BLOCK& c = g_fzfs_cache.blocks[g_fzfs_cache.next];
  mem_free(c.buffer);
  c = {(uint32_t)slot, b, length, buffer};
  g_fzfs_cache.next = (uint8_t)((g_fzfs_cache.next + 1) % FZFS_CACHE_BLOCKS);
  return &c;
}

uint32_t read_blocks(VFS_FILE slot, VFS_ENTRY& e, VFS_SOURCE& source, void* buffer, uint32_t n) {
  if (e.position >= e.size) return 0;
  if (n > e.size - e.position) n = e.size - e.position;
  if (n == 0) return 0;
  uint32_t b = e.position / e.block_size, o = e.position % e.block_size;
  uint8_t* out = (uint8_t*)buffer;
  for (uint32_t left = n; left > 0; ++b, o = 0) {
    const FZFS_CACHED_BLOCK* c = fetch_block(slot, e, source, b);
    if (!c) return 0;
    uint32_t take = c->size - o < left ? c->size - o : left;
    memcpy(out, c->buffer + o, take);
    out += take;
    left -= take;
  }
  e.position += n;
  return n;
}

}  // namespace

int vfs_mount_pack(const char* path) {
  const int index = vfs_free_source(path);
  if (index < 0) return 0;
  if (strlen(path) > VFS_PATH_MAX) {
    report_error("ZRFILE", "Data path too long: %s\n", path);
    return 0;
  }
  SYSFILE file;
  if (!sysfile_open(&file, path, 0)) return 0;
  FZFS_DIRECTORY directory;
  std::string error;
  SYSFILE_INPUT input(&file);
  bool good = fzfs_read_directory(input, directory, error);
  sysfile_close(&file);
  if (!good) {
    report_error("ZRFILE", "Bad archive %s: %s\n", path, error.c_str());
    return 0;
  }
  VFS_SOURCE& source = g_vfs_sources[index];
  source = VFS_SOURCE{};
  source.state = VFS_SOURCE_PACK;
  strcpy(source.path, path);
  source.names = std::move(directory.names);
  source.block_offsets = std::move(directory.block_offsets);
  uint32_t unregistered = 0;
  for (const FZFS_ENTRY& entry : directory.entries) {
    if (vfs_register_pack_entry(source.names.data() + entry.name_offset, entry.kind, (uint32_t)index, entry.data_offset,
                                entry.size, entry.block_size) == VFS_NONE)
      ++unregistered;
  }
  if (unregistered) report_error("ZRFILE", "File table full: %u files of %s left out\n", unregistered, path);
  return 1;
}

uint32_t fzfs_read(VFS_FILE slot, VFS_ENTRY& e, VFS_SOURCE& source, void* buffer, uint32_t n) {
  if (e.kind == VFS_KIND_STORED) return read_stored(e, source, buffer, n);
  if (e.kind == VFS_KIND_BLOCKS) return read_blocks(slot, e, source, buffer, n);
  return 0;
}

void fzfs_cache_clear() {
  for (FZFS_CACHED_BLOCK& c : g_fzfs_cache.blocks) {
    mem_free(c.buffer);
    c = FZFS_CACHED_BLOCK{};
  }
  g_fzfs_cache.next = 0;
}
