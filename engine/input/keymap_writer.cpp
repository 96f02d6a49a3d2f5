// Writer of "key.map".
#include "engine/input/keymap_writer.h"

#include <cstdio>

// Builds the text in a local string and assigns out only once every line has passed its checks, so
// a rejected line leaves out unchanged and sets error.
bool keymap_encode(const std::vector<KEYMAP_LINE>& lines, std::string& out, std::string& error) {
  std::string text = "- key map: action, DirectInput scan code (hexadecimal), label\r\n";
  for (const KEYMAP_LINE& line : lines) {
    bool name_ok = !line.action.empty() && line.action.size() < 16;
    for (char c : line.action) name_ok = name_ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    if (!name_ok || line.key == 0) {
      error = "action \"" + line.action + "\" needs a lower-case name and a scan code";
      return false;
    }
    // The explicit length 5 keeps the zero byte in the set; a label containing one would be cut
    // short by %s below.
    if (line.label.empty() || line.label.size() > 15 ||
        line.label.find_first_of(std::string("\"\r\n\xFF\0", 5)) != std::string::npos) {
      error = "the label of " + line.action + " must have 1 to 15 characters without quotes or line ends";
      return false;
    }
    const bool quoted = line.label.find_first_of(" \t,=\x1A") != std::string::npos;
    // The longest row is 42 characters: 4 + 15 + 1 + 2 + 1 + 17 + 2.
    char row[96];
    snprintf(row, sizeof row, "key_%s %x %s%s%s\r\n", line.action.c_str(), line.key, quoted ? "\"" : "",
             line.label.c_str(), quoted ? "\"" : "");
    text += row;
  }
  out = text;
  return true;
}
