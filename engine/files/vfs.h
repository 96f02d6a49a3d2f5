// The virtual file system: one table of 4096 named files gathered from up to 16
// sources (directory trees and FZFS packs); a file's handle is its slot.
#pragma once
#include <cstdint>
#include "engine/files/sysfile.h"

typedef int32_t VFS_FILE;            // slot index; -1 none
constexpr VFS_FILE VFS_NONE = -1;
constexpr uint32_t VFS_SLOTS = 4096;
constexpr uint32_t VFS_SOURCES = 16;
constexpr uint32_t VFS_PATH_MAX = 255;   // longest path the layer joins or scans

enum : uint32_t { VFS_KIND_FREE = 0, VFS_KIND_LOOSE = 1, VFS_KIND_STORED = 2, VFS_KIND_BLOCKS = 8 };
enum : uint32_t { VFS_SOURCE_FREE = 0, VFS_SOURCE_PACK = 1, VFS_SOURCE_DIR = 2 };

// Mounts a directory tree (every file below it, by its path relative to it).
// 0 when no source is free.
int vfs_mount_dir(const char* path);
// Mounts an FZFS pack; a pack that is missing gives 0, one that is damaged 0
// with a report under ZRFILE.
int vfs_mount_pack(const char* path);

// Looks name up (without regard to case), stores the slot in *handle and opens
// it; 1 on success, else 0 with *handle -1. A file that is open already, from a
// pack or loose, is not opened a second time.
int vfs_open(VFS_FILE* handle, const char* name);
int vfs_is_open(const VFS_FILE* handle);
// The name the table holds for an open file; null when not open.
const char* vfs_name(const VFS_FILE* handle);
// Closes and sets *handle to -1.
void vfs_close(VFS_FILE* handle);
// Reads up to n bytes at the position; the count read (0 when not open, at the
// end, or when a packed block is damaged).
uint32_t vfs_read(VFS_FILE* handle, void* buffer, uint32_t n);
// Size in bytes, 0 when not open.
uint32_t vfs_size(VFS_FILE* handle);
// Moves the position (origin 0 start, 1 current, 2 end); new position, or -1
// when not open or the position would be negative.
int64_t vfs_seek(VFS_FILE* handle, int64_t offset, int origin);
int64_t vfs_tell(VFS_FILE* handle);
// Reads one line (the line rule of sysfile.h); its length, -1 at the end, 0 when
// not open.
int32_t vfs_read_line(VFS_FILE* handle, char* buffer, uint32_t n);
// Keeps a virtual file's open and close together: closes it on every way out of scope.
struct VFS_OPEN_FILE {
  VFS_FILE handle = VFS_NONE;
  VFS_OPEN_FILE() = default;
  VFS_OPEN_FILE(const VFS_OPEN_FILE&) = delete;
  VFS_OPEN_FILE& operator=(const VFS_OPEN_FILE&) = delete;
  ~VFS_OPEN_FILE() { vfs_close(&handle); }
};

// Forgets every slot, source and cached block, releasing what they hold.
void vfs_reset();
// Closes and frees everything, then resets.
void vfs_shutdown();
