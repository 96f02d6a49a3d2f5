// Inside the platform layer: ini-style text files (sections of key=value lines) read
// and edited line by line, shared by the profile files and the settings store.
#pragma once
#include <string>
#include <vector>

namespace plat_ini {

// A file's lines without their line ends; written back with the ends it had.
struct ini_text {
  std::vector<std::string> lines;
  bool crlf = false;
};

// Reads a file; false when it is missing or unreadable.
bool read_file(const std::string& host_path, ini_text& text);
// Replaces the file through a temporary file and a rename, so a reader never sees half of it.
bool write_file(const std::string& host_path, const ini_text& text);

// Index of the header line of a section (first one, case-insensitive); -1 when absent.
int find_section(const ini_text& text, const std::string& section);
// The trimmed value of a key in a section (first one, case-insensitive); false when absent.
bool get_value(const ini_text& text, const std::string& section, const std::string& key, std::string& value);
// Replaces the key's line, or adds it at the end of its section, creating the section at the end.
void set_value(ini_text& text, const std::string& section, const std::string& key, const std::string& value);
// Removes every line of the key in the section.
void remove_key(ini_text& text, const std::string& section, const std::string& key);
// Adds an empty section at the end unless it exists.
void add_section(ini_text& text, const std::string& section);
// Removes the section's header and lines.
void remove_section(ini_text& text, const std::string& section);

// Whether a name or value can be written without changing how the file reads back.
bool writable_section(const std::string& section);
bool writable_key(const std::string& key);
bool writable_value(const std::string& value);

}  // namespace plat_ini
