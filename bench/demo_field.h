// The demo mission's ground for the frame benchmarks: its terrain tiles, cell pictures
// and flags laid into the map, and the terrain palette given to the renderer.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "renderer/draw_interface.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "world/land/terrain_tiles.h"
#include "world/map/map_state.h"

// Lays the demo mission of side `size` into g_map; `tiles` keeps the tile pictures the
// map view reads. False when the demo data cannot be made.
inline bool load_demo_field(int size, DRAW_INTERFACE* draw, std::vector<uint8_t>& tiles) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string error;
  if (!demo_mission(size, files, error)) return false;
  g_map.width = g_map.height = size;
  map_init_cells();
  const std::vector<uint8_t>& rhombs = files["map_rhombs"];
  const std::vector<uint8_t>& flags = files["map_flags"];
  for (int i = 0; i < size * size; ++i) {
    g_map.cells[i].terrain = uint16_t(rhombs[2 * i] | rhombs[2 * i + 1] << 8);
    g_map.flags[i] = uint32_t(flags[4 * i]) | uint32_t(flags[4 * i + 1]) << 8 | uint32_t(flags[4 * i + 2]) << 16 |
                     uint32_t(flags[4 * i + 3]) << 24;
  }
  tiles = demo_terrain_tiles();
  g_terrain_tiles = tiles.data();
  g_terrain_tile_count = DEMO_TILE_COUNT;
  const std::vector<uint16_t> palette = demo_terrain_palette();
  std::memcpy(draw->terrain_palette, palette.data(), sizeof draw->terrain_palette);
  return true;
}
