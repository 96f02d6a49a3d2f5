// Gathering the units of cells through the map's unit-id layer and the same-cell links.
#include "world/map/unit_collections.h"

#include <algorithm>

#include "units/unit_services.h"
#include "world/map/cell_walks.h"
#include "world/map/map_state.h"

namespace {

// Pushes the units standing on the cell at the head of the chain.
void gather_cell(int x, int y, UNIT** head) {
  for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = u->next_on_cell) {
    u->collection_link = *head;
    *head = u;
  }
}

}  // namespace

UNIT* units_in_rect(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, g_map.width - 1);
  y1 = std::min(y1, g_map.height - 1);
  UNIT* head = nullptr;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) gather_cell(x, y, &head);
  }
  return head;
}

UNIT* units_near_cell(int x, int y, int size) {
  int h = size >> 1;
  return units_in_rect(x - h, y - h, x + h, y + h);
}

UNIT* units_in_view_area(int left, int top, int right, int bottom) {
  UNIT* head = nullptr;
  map_walk_cells_reverse_where(
      MAP_CELL_FILTER::INTERIOR, left, top, right, bottom,
      [](void* c, int x, int y, int, int) {
        gather_cell(x, y, static_cast<UNIT**>(c));
        return 1;
      },
      &head);
  return head;
}
