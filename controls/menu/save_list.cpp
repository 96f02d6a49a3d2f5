// The save list: the platform's directory listing of the save folder. Each entry keeps
// the file it was read from, so that deleting or loading it never names another save.
#include "controls/menu/save_list.h"

#include <algorithm>
#include <cctype>

#include "platform/system/files.h"

std::vector<SAVE_ENTRY> save_list_read(const char* folder) {
  std::vector<SAVE_ENTRY> out;
  const std::string pattern = std::string(folder ? folder : "") + "*.sss";
  plat_find_data data{};
  plat_find* find = plat_find_first(pattern.c_str(), &data);
  if (!find) return out;
  do {
    if (data.is_directory) continue;
    const std::string file = data.name;
    std::string shown = file.substr(0, file.find('.'));
    for (char& c : shown) c = char(std::toupper(static_cast<unsigned char>(c)));
    out.push_back({shown, file, data.modified});
  } while (plat_find_next(find, &data));
  plat_find_close(find);
  std::sort(out.begin(), out.end(), [](const SAVE_ENTRY& a, const SAVE_ENTRY& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.file < b.file;
  });
  return out;
}

std::string save_entry_load_name(const SAVE_ENTRY& entry) {
  const size_t n = entry.file.size();
  return n >= 4 ? entry.file.substr(0, n - 4) : entry.file;
}
