// The demo mission's start vehicles sent to far cells and run for 1000 ticks from fresh
// loads: the units, the map layers and the synchronised generator come out alike, also on
// a machine of another local player whose local generator was seeded otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "tests/demo/session_fixture.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {

using namespace session_fixture;

struct WORLD {
  uint64_t hash;
  int moved;      // vehicles off their start cell
  int planned;    // paths searched
};

// The world hash of the turn trace, and what the moves did.
WORLD world_state() {
  WORLD w{world_state_hash(), 0, 0};
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (const PATH_STATE* p = u->path_record()) w.planned += int(p->search_count);
  return w;
}

bool is_vehicle(const UNIT* u) { return (u->description->flags & VEHICLE_DESC_CLASS_BIT) != 0; }

class MovementDeterminism : public SessionTest {
 protected:
  // A fresh load on the machine of the local player, its local generator reseeded; every
  // start vehicle ordered to the cell across the map's centre from it; then the ticks.
  WORLD run(uint32_t local_player, uint32_t local_seed, int ticks) {
    copy_mission();
    EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
    g_game.local_player = local_player;
    random_set_states(random_sync_state(), local_seed);
    const int last = g_map.width - 5;
    vehicles_ = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (!is_vehicle(u)) continue;
      ++vehicles_;
      u->flags |= UF_HOLD_FIRE;   // they drive past each other without a fight
      const int x = std::clamp(g_map.width - 1 - u->cell_x, 4, last), y = std::clamp(g_map.height - 1 - u->cell_y, 4, last);
      EXPECT_EQ(unit_push_order_xy(&u->orders, ORDER_MOVE, int16_t(x), int16_t(y)), 1);
    }
    // By id: soldiers that fall meanwhile leave the table's order.
    std::vector<std::pair<UNIT_ID, std::pair<int, int>>> start;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (is_vehicle(u)) start.push_back({u->id, {u->cell_x, u->cell_y}});
    for (int t = 0; t < ticks; ++t) {
      update_units();
      ++g_game.game_tick;
    }
    WORLD w = world_state();
    for (const auto& [id, cell] : start)
      if (const UNIT* u = unit_by_id(id); u && cell != std::pair<int, int>{u->cell_x, u->cell_y}) ++w.moved;
    KorModule_Done();
    return w;
  }
  int vehicles_ = 0;
};

TEST_F(MovementDeterminism, ThousandTicksOfMovingVehiclesComeOutAlikeOnEveryMachine) {
  const WORLD first = run(0, 0x1234567u, 1000);
  EXPECT_GE(vehicles_, 10);
  EXPECT_EQ(first.moved, vehicles_ - 2) << "all but the immobile SU-85 and T-34 drove off";
  EXPECT_GE(first.planned, vehicles_) << "every vehicle asked for a path";
  const WORLD again = run(0, 0x1234567u, 1000);
  EXPECT_EQ(again.hash, first.hash);
  const WORLD other = run(2, 0xBADC0DEu, 1000);
  EXPECT_EQ(other.hash, first.hash) << "another local player and local seed";
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
