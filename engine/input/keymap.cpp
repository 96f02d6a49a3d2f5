// Reading key.map into the table of 42 key bindings.
#include "engine/input/keymap.h"

#include <cstring>

#include "engine/input/interface_texts.h"
#include "engine/files/loaders.h"
#include "engine/files/sysfile.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"

// Turns key.map into g_key_bindings one text line at a time. keymap_load takes a single source,
// the current directory before the data paths, and passes its lines to keymap_parse_line, which
// finds the action by name and overwrites that entry. When an action appears twice, the later line
// wins.
KEY_BINDING g_key_bindings[KEY_BINDING_COUNT];

// A name's position is its KEYMAP_ index, so this order must match the enum in keymap.h.
const char* const g_key_action_names[KEY_BINDING_COUNT] = {
    "00", "01", "02", "10", "11", "12", "20", "21", "22", "hm", "hf", "give", "bchat", "cchat",
    "schat", "la", "nu", "pause", "info", "g0", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8",
    "g9", "l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "menu", "brief", "quit", "save", "load",
};

namespace {

const char kFileName[] = "key.map";
const char kPrefix[] = "key_";
constexpr uint32_t LINE_SIZE = 256;   // lines of up to 255 characters

// Hexadecimal digits as the file writes them; the result is cut to one byte.
uint8_t parse_hex(const char* text) {
  uint32_t value = 0;
  for (const char* c = text; *c; ++c) {
    const uint32_t digit = (*c >= 'a' && *c <= 'z') ? uint32_t(*c - 'a' + 10) : uint32_t(*c - '0');
    // Each digit moves the value up four bits: "c8" gives 12 * 16 + 8 = 200. Only the low byte is
    // returned, so "1c8" gives 200 too.
    value = value * 16 + digit;
  }
  return uint8_t(value);
}

int action_index(const char* name) {
  for (int i = 0; i < KEY_BINDING_COUNT; ++i)
    if (std::strcmp(name, g_key_action_names[i]) == 0) return i;
  return -1;
}

}  // namespace

int keymap_parse_line(const char* line) {
  if (!line || !*line) return 1;
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, line);
  if (tokens.count == 0) return 1;
  const char* first = tokens.lower_text[0];
  if (std::strncmp(first, kPrefix, sizeof kPrefix - 1) != 0) return 1;
  const int action = action_index(first + sizeof kPrefix - 1);
  if (action < 0) return 1;
  KEY_BINDING& binding = g_key_bindings[action];
  binding.key = parse_hex(tokens.lower_text[1]);
  // A label longer than the entry keeps its first 15 characters.
  const char* label = tokens.raw_text[2];
  // Zeroing the entry first removes the tail of a longer old label and leaves a terminator after
  // the 15 bytes at most copied below.
  std::memset(binding.label, 0, sizeof binding.label);
  std::memcpy(binding.label, label, strnlen(label, KEY_LABEL_SIZE - 1));
  return 1;
}

int keymap_load() {
  const int texts = interface_texts_load();
  char line[LINE_SIZE];
  SYSFILE local = SYSFILE_CLOSED;
  if (sysfile_open(&local, kFileName, 0)) {
    while (sysfile_read_line(&local, line, sizeof line) >= 0) keymap_parse_line(line);
    sysfile_close(&local);
    // The bindings are already applied here, even when a failed text load makes this 0.
    return texts;
  }
  VFS_OPEN_FILE file;
  if (!file_open_checked(kFileName, &file.handle, 0)) return 0;
  while (vfs_read_line(&file.handle, line, sizeof line) >= 0) keymap_parse_line(line);
  return texts;
}

void keymap_free() { interface_texts_free(); }
