// Procedural pictures and colour tables of the demo.
#include "tools/mkdemo/pictures/demo_pictures.h"

#include "engine/pictures/palette_writer.h"
#include "engine/files/rs2_writer.h"
#include "tools/mkdemo/pictures/demo_font.h"
#include "tools/mkdemo/interface/demo_loadscreen.h"
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/interface/demo_widgets.h"
#include "tools/rle/rle_codec.h"

namespace {
// Dark and light ends of each 16-shade group.
struct GROUP {
  int r0, g0, b0, r1, g1, b1;
};
const GROUP kGroups[] = {
    {20, 60, 16, 120, 200, 90},    // grass
    {70, 50, 30, 190, 160, 120},   // road
    {10, 30, 90, 90, 150, 230},    // water
    {120, 100, 60, 240, 220, 160},  // sand
    {90, 90, 20, 230, 210, 90},    // field
    {60, 60, 64, 200, 200, 205},   // stone
    {90, 20, 16, 230, 90, 70},     // roof
    {40, 24, 12, 140, 100, 60},    // wood
    {8, 40, 10, 70, 150, 50},      // leaves
};

// A small deterministic hash for texture noise.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Pixels per row of a terrain diamond: 3, 7, ..., 63, then 61, 57, ..., 1.
int diamond_row(int row) { return row < 16 ? 3 + 4 * row : 61 - 4 * (row - 16); }

uint8_t tile_group(uint16_t tile) {
  switch (tile) {
    case DEMO_TILE_MEADOW: return DEMO_LEAVES;
    case DEMO_TILE_ROAD: return DEMO_ROAD;
    case DEMO_TILE_WATER: return DEMO_WATER;
    case DEMO_TILE_SAND: return DEMO_SAND;
    case DEMO_TILE_FIELD: return DEMO_FIELD;
    default: return DEMO_GRASS;
  }
}

// The pause mark: a framed box with the word in it, bright or dim.
std::vector<uint8_t> pause_picture(bool bright) {
  RleImage image;
  image.width = 64;
  image.height = 16;
  image.index.assign(64 * 16, 0);
  const uint8_t frame = bright ? DEMO_GREY + 15 : DEMO_GREY + 8, fill = DEMO_STONE + 3;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) image.index[y * 64 + x] = (x == 0 || y == 0 || x == 63 || y == 15) ? frame : fill;
  const char* word = "PAUSE";
  for (int k = 0; word[k]; ++k) {
    const uint8_t* rows = demo_glyph_rows(uint8_t(word[k]));
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x)
        if (rows[y] & (0x10 >> x)) image.index[(4 + y) * 64 + 17 + k * 6 + x] = frame;
  }
  image.transparent = -1;
  return rle_encode(image, RLE_TAG_OPAQUE);
}
}  // namespace

void demo_palette_rgb(int i, int& r, int& g, int& b) {
  const int group = i / 16, shade = i % 16;
  if (group < int(sizeof kGroups / sizeof kGroups[0])) {
    const GROUP& c = kGroups[group];
    r = c.r0 + (c.r1 - c.r0) * shade / 15;
    g = c.g0 + (c.g1 - c.g0) * shade / 15;
    b = c.b0 + (c.b1 - c.b0) * shade / 15;
    return;
  }
  r = g = b = (i - DEMO_GREY) * 255 / (255 - DEMO_GREY);   // a grey ramp for the rest
}

std::vector<uint16_t> demo_game_palette() {
  std::vector<uint16_t> colours(256);
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    demo_palette_rgb(i, r, g, b);
    colours[i] = rgb565(r, g, b);
  }
  return colours;
}

std::vector<uint16_t> demo_terrain_palette() {
  std::vector<uint16_t> colours(64 * 256);
  for (int row = 0; row < 64; ++row) {
    // Level 24 shows the colours as they are; the dithered rows lie half a step up.
    const int level2 = 2 * (row % 32) + (row >= 32 ? 1 : 0);
    for (int i = 0; i < 256; ++i) {
      int r, g, b;
      demo_palette_rgb(i, r, g, b);
      const int scale = 16 + level2 * 240 / 48;   // in 1/256: level 0 is dark, level 24 is 256
      colours[row * 256 + i] = rgb565(clamp255(r * scale / 256), clamp255(g * scale / 256), clamp255(b * scale / 256));
    }
    colours[row * 256 + DEMO_LANDMARK_INDEX] = DEMO_LANDMARK_565;
  }
  return colours;
}

uint16_t demo_tile_colour(uint16_t tile) {
  if (tile == DEMO_TILE_LANDMARK) return DEMO_LANDMARK_565;
  int r, g, b;
  demo_palette_rgb(tile_group(tile) + 8, r, g, b);
  return rgb565(r, g, b);
}

std::vector<uint8_t> demo_terrain_tiles() {
  std::vector<uint8_t> tiles;
  for (uint16_t tile = 0; tile < DEMO_TILE_COUNT; ++tile) {
    const uint8_t base = tile_group(tile);
    if (tile == DEMO_TILE_LANDMARK) {
      tiles.insert(tiles.end(), 1024, DEMO_LANDMARK_INDEX);
      continue;
    }
    for (int row = 0; row < 32; ++row) {
      const int n = diamond_row(row);
      for (int x = 0; x < n; ++x) {
        int shade = 8 + int(hash(uint32_t(x), uint32_t(row), tile) % 5) - 2;
        if (tile == DEMO_TILE_WATER && ((x + 2 * row) % 11) == 0) shade += 4;   // ripples
        if (tile == DEMO_TILE_FIELD && (x % 6) < 2) shade -= 3;                  // furrows
        if (tile == DEMO_TILE_ROAD && hash(uint32_t(x), uint32_t(row), 99) % 9 == 0) shade -= 3;
        tiles.push_back(uint8_t(base + (shade < 0 ? 0 : shade > 15 ? 15 : shade)));
      }
    }
  }
  return tiles;
}

bool demo_picture_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  const std::vector<uint8_t> game = palette_encode(demo_game_palette());
  // Colour tables of the land-object kinds, the soldiers and the players (kinds 0, 3, 8).
  for (const char* name : {"fre.pl", "trop.pl", "cliff.pl", "lay.pl", "pont.pl", "tree.pl", "vor.pl", "zabor.pl",
                           "sold.pl"})
    files[name] = game;
  // The user palette: the display's overlay colours (1-8, 63, 64 + player) and the flag
  // game's frames (16 a foreign flag, 17 an own one) and its 13 flag colours from entry
  // 128, grey then one a group.
  std::vector<uint16_t> user = demo_user_colours(demo_game_palette());
  user[16] = rgb565(230, 40, 30);
  user[17] = rgb565(40, 220, 60);
  user[128] = rgb565(160, 160, 160);
  for (int v = 1; v < 13; ++v) user[128 + v] = rgb565(40 + 17 * v, 200 - 13 * v, 60 + 15 * (v % 5) * 4);
  files["user.pl"] = palette_encode(user);
  std::vector<uint8_t> stand;
  for (int copy = 0; copy < 8; ++copy) stand.insert(stand.end(), game.begin(), game.end());
  files["stand.pl"] = stand;   // read as its first 4096 bytes
  files["rhomb.pl"] = palette_encode(demo_terrain_palette());
  // The interface palette: the game colours with black and white at the ends.
  std::vector<uint16_t> interface = demo_game_palette();
  interface[0] = 0;
  interface[255] = 0xFFFF;
  files["intr.pl"] = palette_encode(interface);
  // A table of 4-byte entries (kinds 6 and 7): the grey ramp with rising levels.
  std::vector<PALETTE_LEVEL_ENTRY> levels(256);
  for (int i = 0; i < 256; ++i) levels[i] = PALETTE_LEVEL_ENTRY{rgb565(i, i, i), uint8_t(i / 2)};
  files["misc\\shade.pl"] = palette_encode_levels(levels);
  files["mappic.rs2"] = demo_terrain_tiles();

  // The interface pack: fonts at 11 (interface), 12 (messages, chat), 13 (small),
  // 14 (clock, double size), the pause mark at 15 and 16; the stand-in bottom panel's
  // rectangle table at 0 and its button at 17 to 19.
  std::vector<std::vector<uint8_t>> pack(17);
  if (!demo_font(1, pack[11], error) || !demo_font(2, pack[14], error)) return false;
  pack[12] = pack[13] = pack[11];
  pack[15] = pause_picture(true);
  pack[16] = pause_picture(false);
  if (!demo_loadscreen(files["loadscr.dat"], error)) return false;
  if (!demo_interface_records(pack, error)) return false;
  if (!demo_widget_files(files, error)) return false;
  return rs2_encode(pack, files["intrpic.dat"], error, 4);
}
