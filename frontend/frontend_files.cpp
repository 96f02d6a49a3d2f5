// File helpers of the mission front end.
#include "frontend/frontend_files.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/system/files.h"

// Builds paths and moves whole files for the front end through the plat_ file calls. fe_join
// underlies the folder work: the listings, the folder probes and the exchange paths all go through
// it. For a new mission, fe_read_mission runs first and holds every file in memory, then
// fe_make_exchange creates the folders, and fe_replace_togame comes last because it starts by
// deleting. No state is kept between calls: FE_EXCHANGE and the FE_FILE list carry what passes
// from step to step.
std::string fe_join(const std::string& folder, const std::string& path) {
  // An absolute path stands alone; a leading ".\" names the folder itself.
  if (folder.empty() || (!path.empty() && (path[0] == '/' || path[0] == '\\'))) return path;
  // The recursion strips repeated prefixes, so ".\.\a" under "p" becomes "p\a". A bare ".\" is too
  // short to be stripped and is joined as it stands.
  if (path.size() > 2 && path[0] == '.' && (path[1] == '/' || path[1] == '\\')) return fe_join(folder, path.substr(2));
  const char last = folder.back();
  return (last == '/' || last == '\\') ? folder + path : folder + "\\" + path;
}

std::string fe_folder_of(const std::string& path) {
  // The separator stays in the result, so "a\b" gives "a\" and path_kind can cut the name off by
  // the length of this part.
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool fe_read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  const plat_file file = plat_file_open(path.c_str(), FILE_MODE_READ);
  if (file == PLAT_FILE_INVALID) return false;
  const int64_t size = plat_file_size(file);
  // The read call counts in 32 bits, so a larger file is refused here instead of being cut; a
  // negative size is a failure too.
  bool ok = size >= 0 && size <= int64_t(UINT32_MAX);
  if (ok) {
    bytes.assign(size_t(size), 0);
    uint32_t done = 0;
    // A short read counts as a failure. After a false return the vector may hold zeros or part of
    // the file, so use it only on true.
    ok = size == 0 || (plat_file_read(file, bytes.data(), uint32_t(size), &done) && done == uint32_t(size));
  }
  plat_file_close(file);
  return ok;
}

bool fe_write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const plat_file file = plat_file_open(path.c_str(), FILE_MODE_CREATE_ALWAYS);
  if (file == PLAT_FILE_INVALID) return false;
  uint32_t done = 0;
  const bool ok =
      bytes.empty() || (plat_file_write(file, bytes.data(), uint32_t(bytes.size()), &done) && done == bytes.size());
  plat_file_close(file);
  return ok;
}

std::vector<std::string> fe_list_files(const std::string& folder) {
  std::vector<std::string> names;
  plat_find_data data;
  plat_find* find = plat_find_first(fe_join(folder, "*").c_str(), &data);
  // A folder that cannot be listed gives the same empty list as one without plain files, so
  // fe_read_mission asks path_kind first to tell them apart.
  if (!find) return names;
  do {
    if (!data.is_directory) names.push_back(data.name);
  } while (plat_find_next(find, &data));
  plat_find_close(find);
  // Sorting makes the order independent of the platform's listing; it goes by byte value, so "B"
  // comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

bool fe_make_folder(const std::string& folder) {
  std::string partial;
  // The index runs one past the end so that the last part is created without needing a trailing
  // separator: "a\b" creates "a" at index 1 and "a\b" at index 3.
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/' || folder[i] == '\\') {
      // The result is ignored because parents may already exist; the checks after the loop decide
      // whether the folder is there.
      if (!partial.empty() && partial != "/") plat_create_directory(partial.c_str());
    }
    if (i < folder.size()) partial += folder[i];
  }
  plat_find_data data;
  plat_find* find = plat_find_first(fe_join(folder, "*").c_str(), &data);
  if (find) {
    plat_find_close(find);
    return true;
  }
  // An empty folder lists nothing: probe it with a file.
  const std::string probe = fe_join(folder, ".probe");
  const plat_file file = plat_file_open(probe.c_str(), FILE_MODE_CREATE_ALWAYS);
  if (file == PLAT_FILE_INVALID) return false;
  plat_file_close(file);
  plat_file_delete(probe.c_str());
  return true;
}

FE_EXCHANGE fe_exchange(const std::string& base) {
  FE_EXCHANGE exchange;
  exchange.base = base;
  exchange.root = fe_join(base, "XCHNG");
  exchange.togame = fe_join(base, "XCHNG\\TOGAME");
  exchange.fromgame = fe_join(base, "XCHNG\\FROMGAME");
  exchange.tmpgame = fe_join(base, "xchng\\tmpgame");
  return exchange;
}

bool fe_make_exchange(const FE_EXCHANGE& exchange, std::string& error) {
  // The root needs no entry of its own, since fe_make_folder creates it as the parent of TOGAME.
  // Folders made before a failure stay.
  for (const std::string* folder : {&exchange.togame, &exchange.fromgame, &exchange.tmpgame}) {
    if (!fe_make_folder(*folder)) {
      error = "cannot create the folder " + *folder;
      return false;
    }
  }
  return true;
}

namespace {

// What stands at a path: 0 nothing, 1 a folder, 2 something else (a file).
int path_kind(const std::string& path) {
  if (!plat_file_exists(path.c_str())) return 0;
  // Trailing separators would leave an empty name, so they go first. One character is kept: "/"
  // then yields an empty name and counts as a folder below.
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  const std::string name = trimmed.substr(fe_folder_of(trimmed).size());
  if (name.empty() || name == "." || name == "..") return 1;
  plat_find_data data;
  plat_find* find = plat_find_first(fe_join(fe_folder_of(trimmed), "*").c_str(), &data);
  // A path that exists but is not found in its parent's listing counts as a file, so a mission
  // there is refused.
  int kind = 2;
  if (find) {
    do {
      // A match that differs in case is only provisional: looking for "map", a file "Map" sets 2,
      // and a later folder "map" sets 1 and ends the search.
      if (strcasecmp(data.name, name.c_str()) == 0) {
        kind = data.is_directory ? 1 : 2;
        if (strcmp(data.name, name.c_str()) == 0) break;
      }
    } while (plat_find_next(find, &data));
    plat_find_close(find);
  }
  return kind;
}

}  // namespace

bool fe_read_mission(const std::string& mission, std::vector<FE_FILE>& files, std::string& error) {
  files.clear();
  const int kind = path_kind(mission);
  if (kind != 1) {
    error = kind == 0 ? "the mission folder " + mission + " does not exist"
                      : "the mission " + mission + " is a file, not a folder";
    return false;
  }
  const std::vector<std::string> names = fe_list_files(mission);
  if (names.empty()) {
    error = "the mission folder " + mission + " holds no files";
    return false;
  }
  for (const std::string& name : names) {
    FE_FILE file{name, {}};
    if (!fe_read_file(fe_join(mission, name), file.bytes)) {
      error = "cannot read " + fe_join(mission, name);
      files.clear();
      return false;
    }
    files.push_back(std::move(file));
  }
  return true;
}

bool fe_replace_togame(const FE_EXCHANGE& exchange, const std::vector<FE_FILE>& files, std::string& error) {
  for (const std::string& old : fe_list_files(exchange.togame)) plat_file_delete(fe_join(exchange.togame, old).c_str());
  for (const FE_FILE& file : files) {
    // The old files have already been deleted here, so a failure leaves only part of the new set
    // in place; the caller must not start the game on it.
    if (!fe_write_file(fe_join(exchange.togame, file.name), file.bytes)) {
      error = "cannot write " + fe_join(exchange.togame, file.name);
      return false;
    }
  }
  return true;
}
