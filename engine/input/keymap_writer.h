// Writer of "key.map": one "key_<action> <hex scan code> <label>" line per bound
// action.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line of key.map: an action name of the key table, its scan code and label.
struct KEYMAP_LINE {
  std::string action;   // "00" ... "load"
  uint8_t key = 0;      // DirectInput scan code, not 0
  std::string label;    // at most 15 characters
};

// The text of key.map. Labels holding a separator of the line tokenizer (blank,
// tab, comma, '=') are quoted. False with the reason for an action name that is
// empty or not one lower-case token, a key of 0, or a label that is empty, longer
// than 15 characters or holds a quote mark, a line end or byte 0xFF.
bool keymap_encode(const std::vector<KEYMAP_LINE>& lines, std::string& out, std::string& error);
