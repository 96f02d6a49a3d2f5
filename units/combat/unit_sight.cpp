// Sight and visibility: the experience-scaled sight, the rays a living unit casts for its
// owner's side, and who sees the unit from the fog layer.
#include "game/game_state.h"
#include "units/combat/combat.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sight.h"
#include "world/players/sides.h"

int32_t UNIT::sight_range() { return experience_scaled(description->sight, experience); }

void UNIT::update_sight() {
  if ((flags & UF_DEAD) || owner >= UNIT_OWNER_NOBODY) return;
  cast_sight_rays(pixel_x() >> 5, pixel_y() >> 5, sight_range(), g_players[owner].side);
}

void UNIT::update_visibility() {
  const int x = pixel_x() >> 5, y = pixel_y() >> 5;
  const uint8_t seen = map_cell_on_map(x, y) ? uint8_t(g_map.fog[map_cell_index(x, y)] & 0x0F) : 0;
  if (flags & UF_DEAD) {
    team_sight |= seen;   // a wreck once seen stays seen
    return;
  }
  team_sight = seen;
  if (!(seen & (owner <= 12 ? g_side_bits[owner] : 0))) flags &= uint16_t(~UF_COMMAND_MARK);
  if (!(seen & g_game.local_side_bit)) flags &= uint16_t(~UF_SELECTED);
}
