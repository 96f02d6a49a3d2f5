// The site-cell helpers of the bridges and houses.
#include "world/land/buildings/building_site_cells.h"

#include "game/game_state.h"

// Looks up fog and fires damage effects over the cells that hold a site's layer value.
bool BUILDING_SITE_CELLS::local_sees() const {
  bool seen = false;
  each([&](int x, int y) { seen |= (g_map.fog[map_cell_index(x, y)] & g_game.local_side_bit) != 0; });
  return seen;
}

void BUILDING_SITE_CELLS::fire(const EXPLOSION_SPEC& clause, int x, int y, int player) const {
  if (clause.method == EXPLOSION_METHOD_ONE) explosion_spec_fire(&clause, x, y, player);
  // The cell's centre is 16 pixels past its corner: cell 3 gives 112.
  if (clause.method == EXPLOSION_METHOD_CELL)
    each([&](int cx, int cy) { explosion_spec_fire(&clause, cx * 32 + 16, cy * 32 + 16, player); });
}

int BUILDING_SITE_CELLS::react(uint32_t* last_reaction, const EXPLOSION_SPEC& clause, const SOUND_REF& sound, int x,
                               int y, int player) const {
  // Several hits in one game tick make one explosion and one sound; the tick is stored only when
  // the site does react.
  if (*last_reaction == g_game.game_tick) return 0;
  fire(clause, x, y, player);
  play_sound_ref_at(&sound, x, y);
  *last_reaction = g_game.game_tick;
  return 1;
}
