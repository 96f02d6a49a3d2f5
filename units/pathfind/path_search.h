// The bounded path search: a straight walk toward the goal, wall followers where it is
// blocked (at most 32 heads), and a back-trace over the reached cells that writes up to 61
// directions into the context's path record.
#pragma once
#include <cstdint>

#include "units/pathfind/path_context.h"

constexpr int PATH_TOUCHED_MAX = 8192;    // cells one grid's touched list holds
constexpr int PATH_TRACE_MAX = 2048;      // back-trace steps
constexpr int PATH_HEADS_MAX = 32;
constexpr int PATH_HEAD_STEPS_MAX = 1023; // a head with this many steps is dropped
constexpr int PATH_WRITTEN_MAX = 61;      // directions one search writes
constexpr double PATH_DIAGONAL_LENGTH = 1.4142135623;

struct PATH_RESULT {
  double length;          // 1 per straight, 1.4142135623 per diagonal step of the whole trace
  int32_t distance_sq;    // squared distance of the end cell from the goal; 0 when reached
  int32_t end_x;          // the goal, or the reached cell of the lowest rating
  int32_t end_y;
};

// How the last search ended, with the sizes it reached (benchmarks and tests).
enum : uint8_t {
  PATH_END_GOAL = 0,          // a head reached the goal
  PATH_END_NO_HEADS = 1,      // every head was dropped
  PATH_END_HEADS_FULL = 2,    // 32 heads were pending
  PATH_END_TOUCHED_FULL = 3,  // a touched list would have passed its 8192 cells
  PATH_END_OUTSIDE = 4,       // start or goal outside the map's interior: nothing searched
};
struct PATH_SEARCH_FIGURES {
  uint8_t end;                // PATH_END_*
  bool trace_cut;             // the back-trace passed 2048 steps or left the grid
  uint32_t touched_most;      // the longest of the four touched lists
  uint32_t trace_steps;
  uint32_t heads_most;        // most heads pending at once
};

// Searches from (x0, y0) to (x1, y1) for the context's mover with its plans test and
// appends the way to the context record's ring (the caller empties it first), stopping
// when ring_tail reaches 61. A start or goal outside the map's interior gives the empty
// result: no direction, length 0, the start as end cell. A back-trace cut short writes
// nothing and gives length 0 with the end cell found.
//
// Worst case per call: the search reaches at most 8192 cells, expands each straight once
// and follows from each at most once per direction and mode: 17 head steps of at most 8
// step tests, about 1.1 million tests. The back-trace takes at most 2048 steps of 8 rays,
// each ending at its line's visit bound (at most 256 cells): about 4.2 million tests.
PATH_RESULT path_search(int x0, int y0, int x1, int y1);
// Zeroes the cells the last search touched in the four grids and empties the lists.
void path_search_reset();
// Zeroes the four grids wholly and empties the lists.
void path_search_clear();
// The first path request after the module is loaded clears the grids wholly.
void path_search_first_use();
const PATH_SEARCH_FIGURES& path_search_figures();

// Read access to the scratch grids (x, y inside the 256 x 256 grid), for tests.
int path_line_mark(int x, int y);
int path_step_mark(int x, int y);
int path_expand_mark(int x, int y);
int path_follow_marks(int x, int y);
