// Loading the terrain tiles that the map's cells use, in the order of first use.
#include "world/land/terrain_tiles.h"

#include "engine/module/module_globals.h"
#include "renderer/draw_interface.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "world/map/map_state.h"

uint8_t* g_terrain_tiles = nullptr;
uint32_t g_terrain_tile_count = 0;
uint16_t g_terrain_used_ids[TERRAIN_TILE_IDS];
uint16_t g_terrain_palette[64 * 256];

namespace {
constexpr uint16_t TILE_MASK = 0x7FF;
constexpr uint16_t HEIGHT_MASK = 0xF800;

// Renumbers every cell's tile; answers the number of different tiles and the highest id.
uint32_t renumber_cells(uint16_t index_of[TERRAIN_TILE_IDS], uint32_t* highest) {
  for (uint32_t t = 0; t < TERRAIN_TILE_IDS; ++t) index_of[t] = TERRAIN_NO_TILE;
  for (uint16_t& id : g_terrain_used_ids) id = TERRAIN_NO_TILE;
  uint32_t n = 0;
  *highest = 0;
  for (int y = 0; y < g_map.height; ++y) {
    for (int x = 0; x < g_map.width; ++x) {
      uint16_t& word = g_map.cells[map_cell_index(x, y)].terrain;
      uint16_t t = word & TILE_MASK;
      if (index_of[t] == TERRAIN_NO_TILE) {
        index_of[t] = (uint16_t)n;
        g_terrain_used_ids[n++] = t;
        if (t > *highest) *highest = t;
      }
      word = (uint16_t)((word & HEIGHT_MASK) | index_of[t]);
    }
  }
  return n;
}
}  // namespace

int load_terrain_tiles() {
  free_terrain_tiles();
  uint16_t index_of[TERRAIN_TILE_IDS];
  uint32_t highest = 0;
  uint32_t n = renumber_cells(index_of, &highest);
  // The renderer draws the diamonds through its own table; the module's stands in without one.
  uint16_t* palette = g_draw_interface ? &g_draw_interface->terrain_palette[0][0] : g_terrain_palette;
  pal_unregister(palette);   // a second load replaces the entry, never stacks it
  if (!pal_register(PAL_KIND_TERRAIN_BIG, "rhomb.pl", palette)) return 0;
  VFS_OPEN_FILE file;
  if (!file_open_checked("mappic.rs2", &file.handle, 0)) return 0;
  if (n == 0) return 1;   // a map of no cells uses no tile
  g_terrain_tiles = static_cast<uint8_t*>(mem_alloc((size_t)n * TERRAIN_TILE_BYTES, "rhombes"));
  if (!g_terrain_tiles) return 0;
  // Tiles that a short file lacks stay blank.
  memset(g_terrain_tiles, 0, (size_t)n * TERRAIN_TILE_BYTES);
  g_terrain_tile_count = n;
  for (uint32_t t = 0; t <= highest; ++t) {
    if (index_of[t] == TERRAIN_NO_TILE) vfs_seek(&file.handle, TERRAIN_TILE_BYTES, 1);
    else vfs_read(&file.handle, g_terrain_tiles + (size_t)index_of[t] * TERRAIN_TILE_BYTES, TERRAIN_TILE_BYTES);
  }
  return 1;
}

void free_terrain_tiles() {
  mem_free(g_terrain_tiles);
  g_terrain_tiles = nullptr;
  g_terrain_tile_count = 0;
}

const uint8_t* terrain_tile_of_cell(int x, int y) {
  if (!map_cell_on_map(x, y)) return nullptr;
  uint32_t index = g_map.cells[map_cell_index(x, y)].terrain & TILE_MASK;
  if (index >= g_terrain_tile_count) return nullptr;
  return g_terrain_tiles + (size_t)index * TERRAIN_TILE_BYTES;
}

uint16_t terrain_file_word(uint16_t word) {
  return (uint16_t)((word & HEIGHT_MASK) | (g_terrain_used_ids[word & TILE_MASK] & TILE_MASK));
}
