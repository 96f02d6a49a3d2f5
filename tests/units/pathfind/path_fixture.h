// Maps drawn as text for the path search tests: the drawing is the map's interior, the
// four border rings are put around it as the map loader marks them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/pathfind/path_context.h"
#include "units/pathfind/path_search.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace path_fixture {

struct CELL {
  int x, y;
  bool operator==(const CELL&) const = default;
};

// Players 0 (side 0) and 1 (side 1) are enemies, player 2 (side 2) is player 0's ally.
class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_sides();
    set_single_play_sides();
    for (int i = 0; i < PLAYER_COUNT; ++i) g_players[i].side = uint8_t(i < 3 ? i : 3);
    compute_alliances();
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    path_search_clear();
    path_state_clear(&record_);
    g_path_context = PATH_CONTEXT{};
    g_path_context.record = &record_;
    use(PATH_MOVER_TRUCK, 0);
  }

  // Mover and owner of the next searches; the layers stay as they are.
  void use(int mover, int owner, int quarter = 0) {
    g_path_context.mover = uint8_t(mover);
    path_context_set_owner(owner);
    quarter_ = quarter;
  }

  // '.' free, '#' all quarters blocked, '~' impassable (bit 14), 'm' a mine side 0 knows,
  // '1' .. '9' and 'A' .. 'E' blocked quarter masks, 'S' start and 'G' goal (free).
  void draw(const std::vector<std::string>& rows) {
    int w = int(rows[0].size()) + 2 * MAP_BORDER_RINGS, h = int(rows.size()) + 2 * MAP_BORDER_RINGS;
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = w;
    g_map.height = h;
    for (int y = 0; y < int(rows.size()); ++y) {
      for (int x = 0; x < int(rows[y].size()); ++x) {
        int cx = x + MAP_BORDER_RINGS, cy = y + MAP_BORDER_RINGS;
        uint32_t& f = flags(cx, cy);
        char c = rows[y][x];
        if (c == '#') f = CELL_BLOCKED_QUARTERS;
        else if (c == '~') f = CELL_IMPASSABLE;
        else if (c == 'm') f = CELL_MINE | (1u << CELL_MINE_KNOWN_SHIFT);
        else if (c >= '1' && c <= '9') f = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'E') f = uint32_t(c - 'A' + 10);
        else if (c == 'S') start_ = {cx, cy};
        else if (c == 'G') goal_ = {cx, cy};
      }
    }
    map_mark_border();
  }

  static uint32_t& flags(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }

  // Searches from the drawn start to the drawn goal with an emptied ring.
  PATH_RESULT search() { return search(start_, goal_); }
  PATH_RESULT search(CELL from, CELL to) {
    path_ring_empty(&record_);
    path_context_set_start(g_path_context.mover, from.x, from.y, quarter_);
    return path_search(from.x, from.y, to.x, to.y);
  }

  std::vector<int> ring() const {
    std::vector<int> out;
    for (int i = record_.ring_head; (i & 63) != (record_.ring_tail & 63); ++i) out.push_back(path_ring_get(&record_, i));
    return out;
  }

  // Walks the ring from a cell with the mover's plans test; the cell where it ends, or
  // {-1, -1} at a step the test refuses.
  CELL walk(CELL from) const {
    CELL c = from;
    for (int d : ring()) {
      static constexpr int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1}, DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
      CELL n{c.x + DX[d], c.y + DY[d]};
      if (!path_test_plans(c.x, c.y, n.x, n.y, d)) return {-1, -1};
      c = n;
    }
    return c;
  }

  // Length of the ring's directions.
  double ring_length() const {
    double length = 0.0;
    for (int d : ring()) length += (d & 1) ? PATH_DIAGONAL_LENGTH : 1.0;
    return length;
  }

  PATH_STATE record_{};
  CELL start_{0, 0}, goal_{0, 0};
  int quarter_ = 0;
};

}  // namespace path_fixture
