// Aging and revealing the fog layer.
#include "world/players/fog.h"

#include <cstring>

#include "game/game_state.h"
#include "world/map/map_state.h"

uint32_t g_fog_aging_stopped = 0;

namespace {

// The cells of every row inside the map's width (a row of the layer is 256 wide).
int map_columns() { return g_map.width < MAP_SIDE ? (g_map.width > 0 ? g_map.width : 0) : MAP_SIDE; }
int map_rows() { return g_map.height < MAP_SIDE ? (g_map.height > 0 ? g_map.height : 0) : MAP_SIDE; }

}  // namespace

void age_fog() {
  if (g_fog_aging_stopped || ((g_game.game_tick + 4) & (FOG_AGING_PERIOD - 1))) return;
  const int columns = map_columns(), rows = map_rows();
  const int words = columns / 4;
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = &g_map.fog[map_cell_index(0, y)];
    // Four cells at a time; the nibbles never cross a byte, so the order is of no matter.
    for (int w = 0; w < words; ++w) {
      uint32_t four;
      memcpy(&four, row + 4 * w, 4);
      four = (four & 0xF0F0F0F0u) >> 4;
      memcpy(row + 4 * w, &four, 4);
    }
    for (int x = 4 * words; x < columns; ++x) row[x] = (uint8_t)((row[x] & FOG_MARKED_MASK) >> 4);
  }
}

void reveal_map() {
  const uint8_t mask = (uint8_t)(17u * (g_game.local_side_bit & FOG_SEEN_MASK));
  const int columns = map_columns(), rows = map_rows();
  for (int y = 0; y < rows; ++y) {
    uint8_t* row = &g_map.fog[map_cell_index(0, y)];
    for (int x = 0; x < columns; ++x) row[x] |= mask;
  }
}
