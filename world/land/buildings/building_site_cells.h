// What the bridges and houses share about a site's cells: the walk over them, whether the
// local side sees one, repainting a seen change and the damage reactions once a tick.
#pragma once
#include <cstdint>

#include "world/land/land_descdata.h"
#include "world/map/map_state.h"
#include "world/view/view_sprites.h"

// One site on the building layer: its site cell and the layer value its cells hold (the
// kind's site base plus the site index).
struct BUILDING_SITE_CELLS {
  int cell_x, cell_y;
  int layer_value;

  // Calls fn (x, y) for every cell within 5 of the site cell that holds the site's value,
  // rows top to bottom, columns left to right.
  template <typename FN>
  void each(FN fn) const {
    for (int y = cell_y - 5; y <= cell_y + 5; ++y)
      for (int x = cell_x - 5; x <= cell_x + 5; ++x)
        if (map_cell_on_map(x, y) && g_map.buildings[map_cell_index(x, y)] == layer_value) fn(x, y);
  }
  // Whether the local side sees at least one of the cells now.
  bool local_sees() const;
  // The clause by its method: once at the pixel point, or at the centre of every cell.
  void fire(const EXPLOSION_SPEC& clause, int x, int y, int player) const;
  // The clause and the sound at the pixel point, unless the site reacted in this game tick
  // already (last reaction); 1 when it reacted.
  int react(uint32_t* last_reaction, const EXPLOSION_SPEC& clause, const SOUND_REF& sound, int x, int y,
            int player) const;
};

// The local side takes in a changed site: the seen state follows the state, and the site's
// view sprites of the owner in the layers go for redraw to paint them again.
template <typename FN>
void show_building_site(uint8_t* seen_state, uint8_t state, uint32_t owner, uint32_t layers, FN redraw) {
  *seen_state = state;
  remove_view_sprites(owner, layers);
  redraw();
}
