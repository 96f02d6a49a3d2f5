// The terrain tiles that the map uses: one block of 64 by 32-pixel diamonds, the cells'
// terrain words renumbered into it, and the terrain palette.
#pragma once
#include <cstdint>

constexpr uint32_t TERRAIN_TILE_BYTES = 1024;
constexpr uint32_t TERRAIN_TILE_IDS = 2048;
constexpr uint16_t TERRAIN_NO_TILE = 0xFFFF;

// The loaded block ("rhombes", one tile per different id the map uses); null when none.
extern uint8_t* g_terrain_tiles;
extern uint32_t g_terrain_tile_count;
// Loaded index -> file tile id, 0xFFFF past the last; valid until the next load.
extern uint16_t g_terrain_used_ids[TERRAIN_TILE_IDS];
// The terrain palette (64 light levels of 256 colours) that rhomb.pl fills while no renderer
// is there; with one, rhomb.pl fills the renderer's own table.
extern uint16_t g_terrain_palette[64 * 256];

// Renumbers the map's terrain words in the order the rows first use each tile, registers
// rhomb.pl and reads the used tiles of mappic.rs2 in one pass. 0 when the palette cannot be
// registered or the file cannot be opened (reported) or the block cannot be had.
int load_terrain_tiles();
void free_terrain_tiles();
// The tile of cell (x, y) for drawing; null when no tile is loaded for it.
const uint8_t* terrain_tile_of_cell(int x, int y);
// The file's terrain word of a loaded word: its tile id back in bits 0-10.
uint16_t terrain_file_word(uint16_t word);
