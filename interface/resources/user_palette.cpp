// The user palette and its generator.
#include "interface/resources/user_palette.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/vfs.h"
#include "engine/module/error_report.h"
#include "engine/pictures/palette.h"
#include "world/players/players.h"

// Keeps a colour file's raw bytes and produces from them a palette that carries the players'
// current colours. load_user_palette fills the raw bytes before it registers the palette, since
// user_palette_generate starts from them. user_palette_colour reads the separate registered table.
uint8_t g_user_palette_raw[USER_PALETTE_COLOURS * 2];
uint16_t g_user_palette[USER_PALETTE_COLOURS + USER_PALETTE_SPARE];
const char* const USER_PALETTE_SOURCE = "!user!";

namespace {
constexpr const char* FILE_NAME = "user.pl";
}

int load_user_palette() {
  VFS_OPEN_FILE file;
  if (!file_open_checked(FILE_NAME, &file.handle, 0)) return 0;
  if (vfs_size(&file.handle) < sizeof g_user_palette_raw) {
    report_error("I_GRAPH", "%s holds fewer than 256 colours\n", FILE_NAME);
    return 0;
  }
  if (vfs_read(&file.handle, g_user_palette_raw, sizeof g_user_palette_raw) != sizeof g_user_palette_raw) {
    report_error("I_GRAPH", "Can't read %s\n", FILE_NAME);
    return 0;
  }
  pal_unregister(g_user_palette);   // a second session registers it again
  return pal_register(PAL_KIND_INTERFACE, USER_PALETTE_SOURCE, g_user_palette);
}

uint32_t user_palette_generate(const char*, void* destination, uint32_t maximum) {
  uint8_t colours[sizeof g_user_palette_raw];
  // Patches a copy, so the raw bytes stay as read and each call takes the players' colours afresh.
  std::memcpy(colours, g_user_palette_raw, sizeof colours);
  for (int p = 0; p < PLAYER_RECORDS; ++p) {
    const uint16_t c = g_players[p].colour;
    // Low byte first: player 2 is entry 66, bytes 132 and 133.
    colours[2 * (USER_PALETTE_PLAYER_FIRST + p)] = uint8_t(c);
    colours[2 * (USER_PALETTE_PLAYER_FIRST + p) + 1] = uint8_t(c >> 8);
  }
  const uint32_t n = maximum < sizeof colours ? maximum : uint32_t(sizeof colours);
  std::memcpy(destination, colours, n);
  return n;
}

uint16_t user_palette_colour(int index) {
  return index >= 0 && index < USER_PALETTE_COLOURS ? g_user_palette[index] : 0;
}
