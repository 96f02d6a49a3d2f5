// The key map: 42 named actions, each with the scan code that triggers it and the
// label shown for it, read from key.map; loading it also loads the interface texts.
#pragma once
#include <cstdint>

constexpr int KEY_BINDING_COUNT = 42;
constexpr int KEY_LABEL_SIZE = 16;   // at most 15 characters and the terminator

// One action's key: the scan code (an index into the key state, 0 = none) and the
// key's name for the player.
struct KEY_BINDING {
  uint8_t key;
  char label[KEY_LABEL_SIZE];
};

// Action indexes, in table order.
enum : int {
  KEYMAP_00, KEYMAP_01, KEYMAP_02, KEYMAP_10, KEYMAP_11, KEYMAP_12, KEYMAP_20, KEYMAP_21, KEYMAP_22,
  KEYMAP_HM, KEYMAP_HF, KEYMAP_GIVE, KEYMAP_BCHAT, KEYMAP_CCHAT, KEYMAP_SCHAT, KEYMAP_LA, KEYMAP_NU,
  KEYMAP_PAUSE, KEYMAP_INFO,
  KEYMAP_G0, KEYMAP_G1, KEYMAP_G2, KEYMAP_G3, KEYMAP_G4, KEYMAP_G5, KEYMAP_G6, KEYMAP_G7, KEYMAP_G8, KEYMAP_G9,
  KEYMAP_L0, KEYMAP_L1, KEYMAP_L2, KEYMAP_L3, KEYMAP_L4, KEYMAP_L5, KEYMAP_L6, KEYMAP_L7,
  KEYMAP_MENU, KEYMAP_BRIEF, KEYMAP_QUIT, KEYMAP_SAVE, KEYMAP_LOAD,
};

// The table: zero at the module's load, never cleared, so an action missing from a
// later key.map keeps its binding.
extern KEY_BINDING g_key_bindings[KEY_BINDING_COUNT];
// The action names of key.map, in table order ("00" ... "load").
extern const char* const g_key_action_names[KEY_BINDING_COUNT];

// Loads the interface texts, then reads key.map from the current directory or,
// when it is not there, through the data paths (a missing file is reported). 0
// when key.map is found nowhere, otherwise whether the texts were loaded.
int keymap_load();
// Applies one key.map line: "key_<action> <hex scan code> <label>", the first
// token compared in lower case; other lines change nothing. Always 1.
int keymap_parse_line(const char* line);
// Frees the interface texts; the key table stays.
void keymap_free();
