// Procedural pictures and colour tables of the demo: the shared 256-colour game
// palette, the terrain palette of 64 light rows, terrain tiles, the interface
// pack and the colour tables of the land-object kinds.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The colour groups of the game palette, 16 shades each from dark to light.
enum : uint8_t {
  DEMO_GRASS = 0, DEMO_ROAD = 16, DEMO_WATER = 32, DEMO_SAND = 48, DEMO_FIELD = 64, DEMO_STONE = 80,
  DEMO_ROOF = 96, DEMO_WOOD = 112, DEMO_LEAVES = 128, DEMO_GREY = 144,
};

// Terrain tile ids of mappic.rs2.
enum : uint16_t {
  DEMO_TILE_GRASS = 0, DEMO_TILE_MEADOW, DEMO_TILE_ROAD, DEMO_TILE_WATER, DEMO_TILE_SAND, DEMO_TILE_FIELD,
  DEMO_TILE_LANDMARK, DEMO_TILE_COUNT,
};

// The landmark tile: every byte DEMO_LANDMARK_INDEX, whose colour is DEMO_LANDMARK_565 in
// every row of the terrain palette, so the tile shows one colour whatever its light.
constexpr uint8_t DEMO_LANDMARK_INDEX = 255;
constexpr uint16_t DEMO_LANDMARK_565 = 0xF904;   // a bright red no other tile uses

// The game palette entry i as 8-bit channels.
void demo_palette_rgb(int i, int& r, int& g, int& b);
// The game palette as RGB565 words.
std::vector<uint16_t> demo_game_palette();
// The terrain palette: 64 rows of 256 colours, rows 0-31 the light levels, rows
// 32-63 the dithered half steps between them.
std::vector<uint16_t> demo_terrain_palette();
// The minimap colour of a terrain tile.
uint16_t demo_tile_colour(uint16_t tile);
// The tile file: DEMO_TILE_COUNT diamonds of 1024 index bytes.
std::vector<uint8_t> demo_terrain_tiles();
// Every file of pictures and colour tables, by game path.
bool demo_picture_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
