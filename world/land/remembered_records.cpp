// Who learns of a destroyed land object, and when its record may leave the map.
#include "world/land/remembered_records.h"

#include "game/game_state.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

uint32_t land_sides_seeing(int x, int y) {
  return map_cell_on_map(x, y) ? g_map.fog[map_cell_index(x, y)] & 0xFu : 0;
}

bool land_local_sees(int x, int y) { return (land_sides_seeing(x, y) & g_game.local_side_bit) != 0; }

void land_set_known_sides(MAP_OBJECT_RECORD* r, uint32_t sides) {
  r->position = (uint8_t)((r->position & 0xF0) | (sides & 0xF));
}

namespace {
// Takes the sides off a destroyed record; removes it once no side in play remembers it.
int forget(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides, uint32_t layers) {
  uint32_t knew = land_known_sides(record);
  if (knew & sides & g_game.local_side_bit)
    remove_view_sprites(map_object_owner(map_object_index(record)), layers);
  uint32_t left = knew & ~sides;
  land_set_known_sides(record, left);
  if (left & g_sides_in_play) return LAND_RECORD_KEPT;
  remove_map_object(x, y, record);
  return LAND_RECORD_REMOVED;
}
}  // namespace

int land_record_destroyed(int x, int y, MAP_OBJECT_RECORD* record, uint32_t layers) {
  return forget(x, y, record, land_sides_seeing(x, y), layers);
}

int land_record_seen(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides, bool destroyed, uint32_t layers) {
  sides &= 0xF;
  if (destroyed) return forget(x, y, record, sides, layers);
  uint32_t knew = land_known_sides(record);
  land_set_known_sides(record, knew | sides);
  return (sides & g_game.local_side_bit & ~knew) ? LAND_RECORD_DRAW : LAND_RECORD_KEPT;
}
