// Walks over the map cells that a screen rectangle covers, row by row of the isometric
// view, handing each cell with the screen position of its top corner to a visitor.
#pragma once
#include <type_traits>

// Takes cell x, cell y and the screen x and y of the cell's top corner; 0 ends the walk.
typedef int (*MAP_CELL_VISITOR)(void* context, int x, int y, int screen_x, int screen_y);

// Which cell positions a walk hands to its visitor.
enum class MAP_CELL_FILTER {
  ON_MAP,     // inside the map's width and height
  INTERIOR,   // on the map and off the four border rings
  ANY,        // every position, on the map or not
};

// Back to front from the cell under (right, bottom); only cells on the map are visited.
// 0 when the visitor ended the walk, else 1.
int map_walk_cells_reverse(int left, int top, int right, int bottom, MAP_CELL_VISITOR visitor, void* context);
// Front to back from the cell under (left, top); only cells on the map. 0 when ended.
int map_walk_cells_forward(int left, int top, int right, int bottom, MAP_CELL_VISITOR visitor, void* context);
// The forward walk over every cell position, on the map or not. 0 when ended.
int map_walk_cells_unchecked(int left, int top, int right, int bottom, MAP_CELL_VISITOR visitor, void* context);
// The two walks with the filter given.
int map_walk_cells_reverse_where(MAP_CELL_FILTER filter, int left, int top, int right, int bottom,
                                 MAP_CELL_VISITOR visitor, void* context);
int map_walk_cells_forward_where(MAP_CELL_FILTER filter, int left, int top, int right, int bottom,
                                 MAP_CELL_VISITOR visitor, void* context);

// The walks with any callable visitor (x, y, screen x, screen y) -> int.
template <class F>
int map_walk_cells_reverse(int left, int top, int right, int bottom, F&& visit) {
  return map_walk_cells_reverse(
      left, top, right, bottom,
      [](void* c, int x, int y, int sx, int sy) { return (*static_cast<std::remove_reference_t<F>*>(c))(x, y, sx, sy); }, &visit);
}
template <class F>
int map_walk_cells_forward(int left, int top, int right, int bottom, F&& visit) {
  return map_walk_cells_forward(
      left, top, right, bottom,
      [](void* c, int x, int y, int sx, int sy) { return (*static_cast<std::remove_reference_t<F>*>(c))(x, y, sx, sy); }, &visit);
}
template <class F>
int map_walk_cells_unchecked(int left, int top, int right, int bottom, F&& visit) {
  return map_walk_cells_unchecked(
      left, top, right, bottom,
      [](void* c, int x, int y, int sx, int sy) { return (*static_cast<std::remove_reference_t<F>*>(c))(x, y, sx, sy); }, &visit);
}
