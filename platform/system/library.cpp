// Dynamic libraries by file name, the executable's directory and the per-thread last error.
#include "platform/system/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/system/errors_internal.h"
#include "platform/system/files.h"

namespace {

// Loads shared libraries from explicit paths, finds symbols in them, and keeps the error state
// that the file and profile code also report into. The number and text are per thread and are set
// together, so one thread's failure does not overwrite another's. Successful calls do not reset
// them, so they mean something only after a call has reported failure.
thread_local uint32_t t_error = 0;
thread_local std::string t_error_text;

std::string dl_error_text(const char* fallback) {
  // dlerror hands over its message and clears it, so it is called just once here and the text is
  // copied at once.
  const char* text = dlerror();
  return text ? text : fallback;
}

// The host path of a candidate name when a file is there; empty otherwise.
std::string existing(const std::string& candidate) {
  char resolved[4096];
  if (!plat_resolve_path(candidate.c_str(), resolved, sizeof resolved)) return std::string();
  return access(resolved, F_OK) == 0 ? std::string(resolved) : std::string();
}

}  // namespace

void plat_set_error(uint32_t code, const char* text) {
  t_error = code;
  if (text) {
    t_error_text = text;
  } else {
    t_error_text = "error " + std::to_string(code);
  }
}

// Several errno values share one code, and those without a case become a general failure. The text
// still comes from the original value, so the detail is kept there.
void plat_set_error_errno(int e) {
  uint32_t code;
  switch (e) {
    case ENOENT: code = ERROR_CODE_FILE_NOT_FOUND; break;
    case ENOTDIR: code = ERROR_CODE_PATH_NOT_FOUND; break;
    case EMFILE:
    case ENFILE: code = ERROR_CODE_TOO_MANY_OPEN_FILES; break;
    case EACCES:
    case EPERM:
    case EISDIR: code = ERROR_CODE_ACCESS_DENIED; break;
    case EBADF: code = ERROR_CODE_INVALID_HANDLE; break;
    case ENOMEM: code = ERROR_CODE_NOT_ENOUGH_MEMORY; break;
    case EROFS: code = ERROR_CODE_WRITE_PROTECT; break;
    case EINVAL: code = ERROR_CODE_INVALID_PARAMETER; break;
    case ENOSPC: code = ERROR_CODE_DISK_FULL; break;
    case EEXIST: code = ERROR_CODE_ALREADY_EXISTS; break;
    case ENAMETOOLONG: code = ERROR_CODE_NAME_TOO_LONG; break;
    case EIO: code = ERROR_CODE_IO_DEVICE; break;
    default: code = ERROR_CODE_GENERAL_FAILURE; break;
  }
  plat_set_error(code, std::strerror(e));
}

uint32_t plat_last_error() { return t_error; }

// The pointer refers to this thread's string and holds only until the thread's next error is set.
const char* plat_last_error_text() { return t_error == 0 ? "" : t_error_text.c_str(); }

void plat_set_last_error(uint32_t code) { plat_set_error(code, code == 0 ? "" : nullptr); }

const char* plat_executable_dir() {
  static const std::string dir = [] {
    char path[4096];
    // readlink does not terminate the buffer, so the string is built from the returned length.
    // "/opt/game/bin" gives "/opt/game/"; a failed read falls back to "./". The result is worked
    // out once and kept.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string("./");
    std::string exe(path, (size_t)n);
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  }();
  return dir.c_str();
}

plat_library plat_load_library(const char* name) {
  if (!name || !name[0]) {
    plat_set_error(ERROR_CODE_MODULE_NOT_FOUND, "no library name");
    return nullptr;
  }
  const std::string wanted(name);
  std::string path;
  // Either way the path given to dlopen contains a slash, so dlopen does not go through its own
  // search directories for it.
  if (wanted.find('/') != std::string::npos || wanted.find('\\') != std::string::npos) {
    path = existing(wanted);
  } else {
    // Beside the running program first, then in the current directory.
    path = existing(plat_executable_dir() + wanted);
    if (path.empty()) path = existing("./" + wanted);
  }
  if (path.empty()) {
    plat_set_error(ERROR_CODE_MODULE_NOT_FOUND, (wanted + ": library not found").c_str());
    return nullptr;
  }
  // Discards any message left by an earlier call, so the text reported below belongs to this load.
  dlerror();
  // RTLD_NOW makes unresolved functions fail here rather than at their first call, and RTLD_LOCAL
  // keeps the library's symbols from serving libraries loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // The file is there but does not load (bad format, missing dependency or symbol).
    plat_set_error(ERROR_CODE_BAD_EXECUTABLE, dl_error_text("cannot load library").c_str());
    return nullptr;
  }
  return library;
}

void* plat_find_symbol(plat_library library, const char* name) {
  if (!library || !name) {
    plat_set_error(ERROR_CODE_INVALID_HANDLE, nullptr);
    return nullptr;
  }
  dlerror();
  // The pointer is usable only while the library stays loaded.
  void* symbol = dlsym(library, name);
  if (!symbol) {
    plat_set_error(ERROR_CODE_PROCEDURE_NOT_FOUND, dl_error_text("symbol not found").c_str());
    return nullptr;
  }
  return symbol;
}

void plat_free_library(plat_library library) {
  // Drops one reference; a library loaded twice stays until it has been freed twice.
  if (library) dlclose(library);
}
