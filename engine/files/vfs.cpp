// The virtual file system: the file table and its sources, lookup, registration,
// directory sources and file access; packs are read through the pack reader.
#include "engine/files/vfs.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "engine/files/files_test_seam.h"
#include "engine/files/fzfs.h"
#include "engine/module/debug_log.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"

namespace {

// One slot of the file table.
struct VFS_ENTRY {
  const char* name = nullptr;  // loose: own heap copy of the relative path; pack: into the names table
  uint32_t kind = VFS_KIND_FREE;
  uint32_t source = 0;
  uint32_t offset = 0;         // stored: absolute data offset; blocks: first block index
  SYSFILE file = SYSFILE_CLOSED;  // loose: its file while open
  uint32_t size = 0;           // pack entry: uncompressed size
  uint32_t block_size = 0;     // blocks: uncompressed bytes per block
  uint32_t position = 0;       // pack entry: read position
  uint32_t open = 0;           // pack entry: 1 while open
};

// One data source.
struct VFS_SOURCE {
  uint32_t state = VFS_SOURCE_FREE;
  char path[VFS_PATH_MAX + 1] = {};  // directory (ending in a separator) or pack file
  FZFS_PACK pack;                    // pack: its tables and data file
};

VFS_ENTRY g_vfs_entries[VFS_SLOTS];
VFS_SOURCE g_vfs_sources[VFS_SOURCES];

// Takes the first free slot from the name's home slot; -1 when the table is full.
VFS_FILE register_name(const char* name, uint32_t kind, uint32_t source) {
  uint32_t slot = vfs_home_slot(name);
  for (uint32_t step = 0; step < VFS_SLOTS; ++step, slot = (slot + 1) & (VFS_SLOTS - 1)) {
    VFS_ENTRY& e = g_vfs_entries[slot];
    if (e.kind != VFS_KIND_FREE) continue;
    e = VFS_ENTRY{};
    e.name = name;
    e.kind = kind;
    e.source = source;
    return (VFS_FILE)slot;
  }
  return VFS_NONE;
}

// The first free source, or -1 with a report under ZRFILE that path was not mounted:
// the one search for a source, for directories and packs alike.
int free_source(const char* path) {
  for (uint32_t i = 0; i < VFS_SOURCES; ++i)
    if (g_vfs_sources[i].state == VFS_SOURCE_FREE) return (int)i;
  report_error("ZRFILE", "Too many data sources, %s not mounted\n", path);
  return -1;
}

int ascii_lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

bool same_name(const char* a, const char* b) {
  while (*a && ascii_lower(*a) == ascii_lower(*b)) ++a, ++b;
  return ascii_lower(*a) == ascii_lower(*b);
}

VFS_ENTRY* entry_of(const VFS_FILE* handle) {
  if (!handle || *handle < 0 || *handle >= (VFS_FILE)VFS_SLOTS) return nullptr;
  VFS_ENTRY* e = &g_vfs_entries[*handle];
  return e->kind == VFS_KIND_FREE ? nullptr : e;
}

bool is_pack_entry(const VFS_ENTRY* e) { return e->kind == VFS_KIND_STORED || e->kind == VFS_KIND_BLOCKS; }

bool entry_open(const VFS_ENTRY* e) {
  if (!e) return false;
  return e->kind == VFS_KIND_LOOSE ? e->file != SYSFILE_CLOSED : e->open != 0;
}

// Joins parts into out; false when the result would not fit the layer's paths.
bool join(char (&out)[VFS_PATH_MAX + 1], const char* a, const char* b, const char* c = "") {
  int n = snprintf(out, sizeof out, "%s%s%s", a, b, c);
  return n >= 0 && n <= (int)VFS_PATH_MAX;
}

struct SCAN {
  uint32_t source;
  uint32_t unregistered;   // files lost to a full table
  uint32_t too_long;       // paths lost to the path limit
};

// A name on disk that the layer reads as one part of a path: not empty, not "." or "..",
// and holding no separator of either kind.
bool single_path_part(const char* name) {
  return name[0] && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strpbrk(name, "\\/");
}

void scan_directory(SCAN& scan, const char* relative) {
  const char* root = g_vfs_sources[scan.source].path;
  char pattern[VFS_PATH_MAX + 1];
  if (!join(pattern, root, relative, "*")) {
    ++scan.too_long;
    return;
  }
  plat_find_data data;
  plat_find* find = plat_find_first(pattern, &data);
  if (!find) return;
  do {
    if (data.is_directory) {
      if (!strcmp(data.name, ".") || !strcmp(data.name, "..")) continue;
      // A folder name is one part of the path: one holding '\' is read as several, and
      // "..\..\usr" would take the scan out of the data folder.
      if (!single_path_part(data.name)) {
        log_printf(g_module_debug_log, "ZRFILE: %s%s%s skipped: a backslash in a folder name\n", root, relative,
                   data.name);
        continue;
      }
      char sub[VFS_PATH_MAX + 1];
      if (!join(sub, relative, data.name, "\\")) ++scan.too_long;
      else scan_directory(scan, sub);
      continue;
    }
    // '\' is the layer's separator: a name holding one on disk would be read as
    // a path, and one like "..\x" would lead out of the data folder.
    if (strchr(data.name, '\\')) {
      log_printf(g_module_debug_log, "ZRFILE: %s%s%s skipped: a backslash in a file name\n", root, relative,
                 data.name);
      continue;
    }
    char name[VFS_PATH_MAX + 1];
    if (!join(name, relative, data.name) || strlen(root) + strlen(name) > VFS_PATH_MAX) {
      ++scan.too_long;
      continue;
    }
    VFS_FILE slot = register_name(name, VFS_KIND_LOOSE, scan.source);
    if (slot == VFS_NONE) {
      ++scan.unregistered;
      continue;
    }
    size_t length = strlen(name) + 1;
    char* copy = (char*)mem_alloc(length, "vfs %s", name);
    if (!copy) {
      g_vfs_entries[slot] = VFS_ENTRY{};
      ++scan.unregistered;
      continue;
    }
    memcpy(copy, name, length);
    g_vfs_entries[slot].name = copy;
  } while (plat_find_next(find, &data));
  plat_find_close(find);
}

int open_slot(VFS_ENTRY* e) {
  if (e->kind == VFS_KIND_LOOSE) {
    // One file word per slot: a second user would share it, and either close
    // would break the other, so an open file is not opened again.
    if (e->file != SYSFILE_CLOSED) return 0;
    char path[VFS_PATH_MAX + 1];
    if (!plat_path_stays_inside(e->name) || !join(path, g_vfs_sources[e->source].path, e->name)) return 0;
    return sysfile_open(&e->file, path, 0);
  }
  if (!is_pack_entry(e) || e->open) return 0;
  e->position = 0;
  e->open = 1;
  return 1;
}

struct VFS_LINES : LINE_SOURCE {
  VFS_FILE* handle;
  explicit VFS_LINES(VFS_FILE* h) : handle(h) {}
  uint32_t read(void* buffer, uint32_t n) override { return vfs_read(handle, buffer, n); }
  int64_t tell() override { return vfs_tell(handle); }
  void seek_to(int64_t position) override { vfs_seek(handle, position, SEEK_FROM_START); }
};

void release_everything() {
  fzfs_cache_clear();
  for (VFS_ENTRY& e : g_vfs_entries) {
    if (e.kind == VFS_KIND_LOOSE) {
      sysfile_close(&e.file);
      mem_free((void*)e.name);
    }
  }
  for (VFS_SOURCE& s : g_vfs_sources) fzfs_pack_close(s.pack);
}

// The pack entry of a slot as the pack reader takes it.
FZFS_ENTRY pack_entry_of(const VFS_ENTRY& e) {
  const FZFS_PACK& pack = g_vfs_sources[e.source].pack;
  return FZFS_ENTRY{(uint32_t)(e.name - pack.names.data()), e.kind, e.offset, e.size, e.block_size};
}

}  // namespace

uint32_t vfs_home_slot(const char* name) {
  return (uint32_t)crc32(0, (const Bytef*)name, (uInt)strlen(name) + 1) & (VFS_SLOTS - 1);
}

VFS_FILE vfs_find(const char* name) {
  uint32_t slot = vfs_home_slot(name);
  for (uint32_t step = 0; step < VFS_SLOTS; ++step, slot = (slot + 1) & (VFS_SLOTS - 1)) {
    const VFS_ENTRY& e = g_vfs_entries[slot];
    if (e.kind != VFS_KIND_FREE && e.name && same_name(e.name, name)) return (VFS_FILE)slot;
  }
  return VFS_NONE;
}

int vfs_mount_pack(const char* path) {
  const int index = free_source(path);
  if (index < 0) return 0;
  if (strlen(path) > VFS_PATH_MAX) {
    report_error("ZRFILE", "Data path too long: %s\n", path);
    return 0;
  }
  VFS_SOURCE& source = g_vfs_sources[index];
  std::vector<FZFS_ENTRY> entries;
  if (fzfs_pack_load(path, source.pack, entries) != FZFS_LOAD_DONE) return 0;
  source.state = VFS_SOURCE_PACK;
  strcpy(source.path, path);
  uint32_t unregistered = 0;
  for (const FZFS_ENTRY& entry : entries) {
    VFS_FILE slot = register_name(source.pack.names.data() + entry.name_offset, entry.kind, (uint32_t)index);
    if (slot == VFS_NONE) {
      ++unregistered;
      continue;
    }
    VFS_ENTRY& e = g_vfs_entries[slot];
    e.offset = entry.data_offset;
    e.size = entry.size;
    e.block_size = entry.block_size;
  }
  if (unregistered) report_error("ZRFILE", "File table full: %u files of %s left out\n", unregistered, path);
  return 1;
}

int vfs_mount_dir(const char* path) {
  const int found = free_source(path);
  if (found < 0) return 0;
  const uint32_t index = (uint32_t)found;
  VFS_SOURCE& source = g_vfs_sources[index];
  size_t length = strlen(path);
  bool separated = length > 0 && (path[length - 1] == '\\' || path[length - 1] == '/');
  if (!join(source.path, path, separated || length == 0 ? "" : "\\")) {
    report_error("ZRFILE", "Data path too long: %s\n", path);
    source = VFS_SOURCE{};
    return 0;
  }
  source.state = VFS_SOURCE_DIR;
  SCAN scan{index, 0, 0};
  scan_directory(scan, "");
  if (scan.unregistered) report_error("ZRFILE", "File table full: %u files of %s left out\n", scan.unregistered, path);
  if (scan.too_long) report_error("ZRFILE", "Paths too long: %u entries of %s left out\n", scan.too_long, path);
  return 1;
}

int vfs_open(VFS_FILE* handle, const char* name) {
  *handle = vfs_find(name);
  if (*handle == VFS_NONE) return 0;
  if (open_slot(&g_vfs_entries[*handle])) return 1;
  // The handle of a failed open must not reach the slot another user holds open.
  *handle = VFS_NONE;
  return 0;
}

int vfs_is_open(const VFS_FILE* handle) { return entry_open(entry_of(handle)); }

const char* vfs_name(const VFS_FILE* handle) {
  const VFS_ENTRY* e = entry_of(handle);
  return entry_open(e) ? e->name : nullptr;
}

void vfs_close(VFS_FILE* handle) {
  VFS_ENTRY* e = entry_of(handle);
  if (e) {
    if (e->kind == VFS_KIND_LOOSE) sysfile_close(&e->file);
    else e->open = 0;
  }
  if (handle) *handle = VFS_NONE;
}

uint32_t vfs_read(VFS_FILE* handle, void* buffer, uint32_t n) {
  VFS_ENTRY* e = entry_of(handle);
  if (!entry_open(e)) return 0;
  if (e->kind == VFS_KIND_LOOSE) return sysfile_read(&e->file, buffer, n);
  VFS_SOURCE& source = g_vfs_sources[e->source];
  if (source.state != VFS_SOURCE_PACK) return 0;
  return fzfs_pack_read(source.pack, (uint32_t)*handle, pack_entry_of(*e), &e->position, buffer, n);
}

uint32_t vfs_size(VFS_FILE* handle) {
  VFS_ENTRY* e = entry_of(handle);
  if (!entry_open(e)) return 0;
  if (e->kind != VFS_KIND_LOOSE) return e->size;
  int64_t size = sysfile_size(&e->file);
  return size < 0 ? 0 : size > UINT32_MAX ? UINT32_MAX : (uint32_t)size;
}

int64_t vfs_seek(VFS_FILE* handle, int64_t offset, int origin) {
  VFS_ENTRY* e = entry_of(handle);
  if (!entry_open(e)) return -1;
  if (e->kind == VFS_KIND_LOOSE) return sysfile_seek(&e->file, offset, origin);
  int64_t base = origin == SEEK_FROM_START ? 0 : origin == SEEK_FROM_CURRENT ? (int64_t)e->position : (int64_t)e->size;
  if (origin < 0 || origin > 2) return -1;
  int64_t target = base + offset;
  if (target < 0 || target > UINT32_MAX) return -1;
  e->position = (uint32_t)target;
  return target;
}

int64_t vfs_tell(VFS_FILE* handle) {
  VFS_ENTRY* e = entry_of(handle);
  if (!entry_open(e)) return -1;
  return e->kind == VFS_KIND_LOOSE ? sysfile_tell(&e->file) : (int64_t)e->position;
}

int32_t vfs_read_line(VFS_FILE* handle, char* buffer, uint32_t n) {
  if (!vfs_is_open(handle)) return 0;
  VFS_LINES lines(handle);
  return read_line_from(lines, buffer, n);
}

void vfs_reset() {
  release_everything();
  for (VFS_ENTRY& e : g_vfs_entries) e = VFS_ENTRY{};
  for (VFS_SOURCE& s : g_vfs_sources) s = VFS_SOURCE{};
}

void vfs_shutdown() { vfs_reset(); }

VFS_FILE vfs_test_register(const char* name, uint32_t kind) { return register_name(name, kind, 0); }

VFS_TEST_SLOT vfs_test_slot(VFS_FILE slot) {
  const VFS_ENTRY& e = g_vfs_entries[(uint32_t)slot & (VFS_SLOTS - 1)];
  const bool packed = is_pack_entry(&e) && g_vfs_sources[e.source].state == VFS_SOURCE_PACK;
  return VFS_TEST_SLOT{e.name, e.kind, e.source, e.offset, e.size, e.block_size,
                       packed ? (int64_t)(e.name - g_vfs_sources[e.source].pack.names.data()) : -1};
}

uint32_t vfs_test_source_state(uint32_t index) { return g_vfs_sources[index % VFS_SOURCES].state; }
