// File helpers of the mission front end over the platform's file layer: whole-file
// reads and writes, folder listings and the exchange folder beside the profile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Joins a folder ("" = current directory) and a relative game path.
std::string fe_join(const std::string& folder, const std::string& path);
// The folder part of a path, with its trailing separator; "" when it has none.
std::string fe_folder_of(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool fe_read_file(const std::string& path, std::vector<uint8_t>& bytes);
// Creates (or replaces) a file with the bytes; false when it cannot be written.
bool fe_write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// The plain files of a folder (no subfolders), sorted by name.
std::vector<std::string> fe_list_files(const std::string& folder);
// Creates a folder and its missing parents; true when it exists afterwards.
bool fe_make_folder(const std::string& folder);

// The exchange folders beside the profile: "XCHNG\TOGAME", "XCHNG\FROMGAME" and
// "xchng\tmpgame".
struct FE_EXCHANGE {
  std::string base;       // folder of the profile ("" = current directory)
  std::string togame;     // base + "XCHNG\TOGAME"
  std::string fromgame;   // base + "XCHNG\FROMGAME"
  std::string tmpgame;    // base + "xchng\tmpgame"
  std::string root;       // base + "XCHNG"
};
FE_EXCHANGE fe_exchange(const std::string& base);
// Creates the three folders; false with the reason when one cannot be made.
bool fe_make_exchange(const FE_EXCHANGE& exchange, std::string& error);
// A file's name and bytes, read whole.
struct FE_FILE {
  std::string name;
  std::vector<uint8_t> bytes;
};
// Reads every file of the mission folder. False with the reason when the folder is
// missing, is a file, holds no file, or a file cannot be read.
bool fe_read_mission(const std::string& mission, std::vector<FE_FILE>& files, std::string& error);
// Replaces the files of XCHNG\TOGAME by the given ones: the old ones go only once
// everything is in hand. False with the reason when a write fails.
bool fe_replace_togame(const FE_EXCHANGE& exchange, const std::vector<FE_FILE>& files, std::string& error);

