// Files and directories. Game paths may use backslashes and any letter case: each
// component is matched without regard to case against what is on disk.
#pragma once
#include <cstdint>

typedef intptr_t plat_file;
constexpr plat_file PLAT_FILE_INVALID = -1;

enum plat_file_mode : int {
  FILE_MODE_READ = 0,            // existing file, read only
  FILE_MODE_READ_WRITE = 1,      // existing file, read and write, shared
  FILE_MODE_CREATE_ALWAYS = 2,   // created or truncated, read and write
};
enum plat_seek_origin : int { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// Maps a game path to the host path that exists (or, for a part that does not
// exist, the spelling asked for). Returns 0 when out is too small.
int plat_resolve_path(const char* path, char* out, uint32_t size);

// 1 when a game path from outside input (data, saves, packets, the context
// block) stays below the folder it is joined to: not absolute (no leading
// separator, no drive letter) and no ".." component, with either separator.
// The profile's and the launcher's own paths, which may go anywhere, are not
// passed through it.
int plat_path_stays_inside(const char* path);

plat_file plat_file_open(const char* path, plat_file_mode mode);
// Reads up to count bytes; *done receives the number read. 1 on success.
int plat_file_read(plat_file file, void* buffer, uint32_t count, uint32_t* done);
int plat_file_write(plat_file file, const void* buffer, uint32_t count, uint32_t* done);
// Moves the file position; returns the new position or -1.
int64_t plat_file_seek(plat_file file, int64_t offset, plat_seek_origin origin);
// Size in bytes, or -1.
int64_t plat_file_size(plat_file file);
void plat_file_close(plat_file file);
int plat_file_delete(const char* path);
int plat_create_directory(const char* path);
int plat_file_exists(const char* path);

// Matches a name against a pattern: '*' any run, '?' one character, without
// regard to case; "*.*" matches every name. 1 on a match.
int plat_wildcard_match(const char* pattern, const char* name);

// Directory listing.
struct plat_find_data {
  char name[260];
  int32_t is_directory;
  uint64_t modified;   // modification time, 100 ns units since 1601 (comparable values)
  uint64_t size;
};
struct plat_find;
// Lists the entries of a directory matching a pattern ("dir\*" or "dir\*.ext"; '*'
// and '?' wildcards, matched without case). Null when nothing matches.
plat_find* plat_find_first(const char* pattern, plat_find_data* data);
int plat_find_next(plat_find* find, plat_find_data* data);
void plat_find_close(plat_find* find);
