// Files and directories: game paths mapped to host paths without regard to case, a
// table of open files, and directory listings with wildcards.
#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/errors_internal.h"

namespace {

// Gives callers file and directory access through C-style functions while hiding host paths and
// descriptors. A path from the caller goes through resolve, which matches its spelling to what is
// on disk, before it reaches a system call. Opened descriptors live in a table guarded by one
// lock, and callers hold only slot-based handles that fd_of turns back into descriptors for
// reading, writing, seeking and sizing. Listings are read whole, sorted and then handed out one
// entry at a time. Most failures leave an error number and text for the calling thread.
char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// The entry of dir whose name equals name without regard to case; the first by name
// order when several do, so the answer does not depend on the directory's order.
bool find_without_case(const std::string& dir, const std::string& name, std::string& found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (const dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
    // Keeps the smallest name in byte order: with "Data" and "data" both present, "Data" wins
    // because 'D' sorts before 'd'.
    if (!any || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
    any = true;
  }
  closedir(d);
  return any;
}

// Maps a game path to a host path: '\' becomes '/', and each component takes the
// spelling found on disk (the asked spelling when it exists or nothing matches).
std::string resolve(const char* path) {
  // With data/maps/a.map on disk, "Data\Maps\A.MAP" comes out as "data/maps/a.map". Components are
  // settled left to right, since each lookup needs the corrected spelling of the directory before
  // it. Repeated separators collapse into one.
  std::string p(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string out = !p.empty() && p[0] == '/' ? "/" : "";
  size_t start = 0;
  bool first = true;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    std::string part = p.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    if (!first) out += '/';
    first = false;
    if (part != "." && part != "..") {
      struct stat st;
      std::string found;
      // The exact spelling is tried first, which spares a directory scan and lets it win over
      // other spellings. lstat also counts a link whose target is gone as present. Below a missing
      // directory the scan cannot open anything, so the remaining parts stay as asked.
      if (lstat((out + part).c_str(), &st) != 0 && find_without_case(out, part, found)) part = found;
    }
    out += part;
  }
  // A trailing separator must survive, because plat_find_first appends entry names straight onto
  // the resolved directory. The root "/" already ends in one and gets no second.
  if (p.size() > 1 && p.back() == '/' && out.back() != '/') out += '/';
  return out;
}

// Open files: handle h is slot h - 1, so 0 and -1 are never handles.
std::mutex g_files_lock;
// A slot holds an open descriptor, or -1 when free. Slots are not erased, since that would shift
// the handles of other open files.
std::vector<int> g_fds;

// Takes ownership of fd and reuses the lowest free slot before growing the table, so a closed
// handle's number can later name a different file.
plat_file add_file(int fd) {
  std::lock_guard<std::mutex> guard(g_files_lock);
  for (size_t i = 0; i < g_fds.size(); ++i) {
    if (g_fds[i] < 0) {
      g_fds[i] = fd;
      return (plat_file)i + 1;
    }
  }
  g_fds.push_back(fd);
  return (plat_file)g_fds.size();
}

int fd_of(plat_file file) {
  std::lock_guard<std::mutex> guard(g_files_lock);
  if (file < 1 || (size_t)file > g_fds.size() || g_fds[file - 1] < 0) {
    plat_set_error(ERROR_CODE_INVALID_HANDLE, nullptr);
    return -1;
  }
  return g_fds[file - 1];
}

// Must run before any other call that could change errno. Returns 0 so that callers can return its
// result directly as their failure.
int fail_errno() {
  plat_set_error_errno(errno);
  return 0;
}

// Windows-style file time: 100 ns units since 1601.
uint64_t file_time(const struct timespec& t) {
  constexpr uint64_t SECONDS_1601_TO_1970 = 11644473600ull;
  // Fractions below 100 ns are dropped: 1,234 ns adds 12 units. The Unix epoch itself gives
  // 116444736000000000.
  return ((uint64_t)t.tv_sec + SECONDS_1601_TO_1970) * 10000000ull + (uint64_t)t.tv_nsec / 100;
}


// The ranks put "." and ".." ahead of names such as "!x", whose first character sorts lower than a
// dot. The byte comparison at the end separates names that differ only in case, so the order has
// no ties between distinct names.
bool listing_order(const plat_find_data& a, const plat_find_data& b) {
  const auto rank = [](const char* n) { return std::strcmp(n, ".") == 0 ? 0 : std::strcmp(n, "..") == 0 ? 1 : 2; };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  const int c = strcasecmp(a.name, b.name);
  return c != 0 ? c < 0 : std::strcmp(a.name, b.name) < 0;
}

}  // namespace

int plat_wildcard_match(const char* pattern, const char* name) {
  // Without this, "*.*" would demand a dot and miss names such as "readme".
  if (std::strcmp(pattern, "*.*") == 0) pattern = "*";
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      // On a mismatch, the latest star swallows one more character and matching restarts after it.
      // For "*.ini" against "a.b.ini", the first dot fits but 'b' is not 'i', so the star grows
      // until it covers "a.b". Earlier stars need no retry.
      pattern = star + 1;
      name = ++resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0' ? 1 : 0;
}

// A snapshot of the matches taken by plat_find_first, so later changes in the directory do not
// show. The caller owns it and gives it back through plat_find_close.
struct plat_find {
  std::vector<plat_find_data> entries;
  size_t next;
};

int plat_path_stays_inside(const char* path) {
  if (!path || path[0] == '/' || path[0] == '\\') return 0;
  if (((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':') return 0;
  for (const char* part = path; *part;) {
    const size_t length = std::strcspn(part, "/\\");
    // Only a component that is exactly ".." is refused, so "a..b" passes, while "a/../b" fails
    // even though it would end up inside. An empty path passes.
    if (length == 2 && part[0] == '.' && part[1] == '.') return 0;
    part += length;
    if (*part) ++part;
  }
  return 1;
}

int plat_resolve_path(const char* path, char* out, uint32_t size) {
  if (!path || !out || size == 0) return 0;
  const std::string resolved = resolve(path);
  // The size must include the terminator: "data/a" needs 7 bytes. On overflow out becomes an empty
  // string, not a cut-off path that might name something else.
  if (resolved.size() + 1 > size) {
    out[0] = '\0';
    plat_set_error(ERROR_CODE_NAME_TOO_LONG, nullptr);
    return 0;
  }
  std::memcpy(out, resolved.c_str(), resolved.size() + 1);
  return 1;
}

plat_file plat_file_open(const char* path, plat_file_mode mode) {
  if (!path) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
    return PLAT_FILE_INVALID;
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case FILE_MODE_READ: flags |= O_RDONLY; break;
    case FILE_MODE_READ_WRITE: flags |= O_RDWR; break;
    case FILE_MODE_CREATE_ALWAYS: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    default:
      plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
      return PLAT_FILE_INVALID;
  }
  const int fd = open(resolve(path).c_str(), flags, 0666);
  if (fd < 0) {
    plat_set_error_errno(errno);
    return PLAT_FILE_INVALID;
  }
  struct stat st;
  // A directory can be opened read-only without error, so it has to be caught here, before it gets
  // a handle.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    plat_set_error(ERROR_CODE_ACCESS_DENIED, "is a directory");
    return PLAT_FILE_INVALID;
  }
  return add_file(fd);
}

int plat_file_read(plat_file file, void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  const int fd = fd_of(file);
  if (fd < 0) return 0;
  uint32_t total = 0;
  // read may deliver less than asked, so the loop goes on until count is reached or the file ends.
  // Reaching the end is still success, with *done below count; after an error *done holds what
  // arrived before it.
  while (total < count) {
    const ssize_t n = read(fd, (char*)buffer + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done) *done = total;
      return fail_errno();
    }
    if (n == 0) break;
    total += (uint32_t)n;
  }
  if (done) *done = total;
  return 1;
}

int plat_file_write(plat_file file, const void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  const int fd = fd_of(file);
  if (fd < 0) return 0;
  uint32_t total = 0;
  while (total < count) {
    const ssize_t n = write(fd, (const char*)buffer + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (done) *done = total;
      return n < 0 ? fail_errno() : 0;
    }
    total += (uint32_t)n;
  }
  if (done) *done = total;
  return 1;
}

int64_t plat_file_seek(plat_file file, int64_t offset, plat_seek_origin origin) {
  const int fd = fd_of(file);
  if (fd < 0) return -1;
  int whence;
  switch (origin) {
    case SEEK_FROM_START: whence = SEEK_SET; break;
    case SEEK_FROM_CURRENT: whence = SEEK_CUR; break;
    case SEEK_FROM_END: whence = SEEK_END; break;
    default:
      plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
      return -1;
  }
  const off_t at = lseek(fd, (off_t)offset, whence);
  if (at < 0) {
    plat_set_error_errno(errno);
    return -1;
  }
  return (int64_t)at;
}

int64_t plat_file_size(plat_file file) {
  const int fd = fd_of(file);
  struct stat st;
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0) {
    plat_set_error_errno(errno);
    return -1;
  }
  return (int64_t)st.st_size;
}

void plat_file_close(plat_file file) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> guard(g_files_lock);
    if (file < 1 || (size_t)file > g_fds.size()) return;
    fd = g_fds[file - 1];
    // The slot is freed under the lock and the descriptor closed after it. Closing the same handle
    // again finds -1 and does nothing, unless add_file has given the slot away meanwhile.
    g_fds[file - 1] = -1;
  }
  if (fd >= 0) close(fd);
}

int plat_file_delete(const char* path) {
  if (!path) return 0;
  return unlink(resolve(path).c_str()) == 0 ? 1 : fail_errno();
}

int plat_create_directory(const char* path) {
  if (!path) return 0;
  return mkdir(resolve(path).c_str(), 0777) == 0 ? 1 : fail_errno();
}

int plat_file_exists(const char* path) {
  struct stat st;
  return path && stat(resolve(path).c_str(), &st) == 0 ? 1 : 0;
}

plat_find* plat_find_first(const char* pattern, plat_find_data* data) {
  if (!pattern || !data) {
    plat_set_error(ERROR_CODE_INVALID_PARAMETER, nullptr);
    return nullptr;
  }
  std::string p(pattern);
  std::replace(p.begin(), p.end(), '\\', '/');
  const size_t slash = p.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : resolve(p.substr(0, slash + 1).c_str());
  const std::string name_pattern = slash == std::string::npos ? p : p.substr(slash + 1);

  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    plat_set_error(ERROR_CODE_PATH_NOT_FOUND, std::strerror(errno));
    return nullptr;
  }
  plat_find* find = new plat_find{{}, 0};
  while (const dirent* e = readdir(d)) {
    const size_t length = std::strlen(e->d_name);
    // Names that would not fit the caller's fixed buffer are left out rather than cut. A pattern
    // ending in a separator has an empty name part and matches nothing.
    if (length >= sizeof data->name || name_pattern.empty() || !plat_wildcard_match(name_pattern.c_str(), e->d_name))
      continue;
    plat_find_data entry{};
    std::memcpy(entry.name, e->d_name, length + 1);
    struct stat st;
    const std::string full = dir + e->d_name;
    // stat describes a link's target; lstat steps in when the target is missing, so the link is
    // still listed with its own data.
    if (stat(full.c_str(), &st) == 0 || lstat(full.c_str(), &st) == 0) {
      entry.is_directory = S_ISDIR(st.st_mode) ? 1 : 0;
      entry.modified = file_time(st.st_mtim);
      entry.size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    }
    find->entries.push_back(entry);
  }
  closedir(d);
  if (find->entries.empty()) {
    delete find;
    plat_set_error(ERROR_CODE_FILE_NOT_FOUND, "no file matches");
    return nullptr;
  }
  // Name order keeps listings, and everything registered from them, the same on every machine.
  std::sort(find->entries.begin(), find->entries.end(), listing_order);
  // Delivers the first entry and moves next to 1. It cannot run out here, because an empty list
  // has already returned.
  plat_find_next(find, data);
  return find;
}

int plat_find_next(plat_find* find, plat_find_data* data) {
  if (!find || !data) return 0;
  if (find->next >= find->entries.size()) {
    plat_set_error(ERROR_CODE_NO_MORE_FILES, "no more files");
    return 0;
  }
  *data = find->entries[find->next++];
  return 1;
}

void plat_find_close(plat_find* find) { delete find; }
