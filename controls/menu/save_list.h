// The saved games of the save folder as the menu's save and load pages list them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SAVE_ENTRY {
  std::string shown;   // the name cut at its first '.', upper-cased
  std::string file;    // the file's own name in the folder
  uint64_t modified;
};

// Every "*.sss" of the folder (the folder ends in its separator), in any letter case,
// newest first, ties by file name.
std::vector<SAVE_ENTRY> save_list_read(const char* folder);
// The name a load asks for: the file's own name without its ".sss".
std::string save_entry_load_name(const SAVE_ENTRY& entry);
