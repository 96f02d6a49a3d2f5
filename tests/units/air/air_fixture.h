// The air support's tests: the units' small world on a 64 x 48 map, plane types whose
// graphics count as loaded (no pictures), and players with stocked plane slots.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/maths/random.h"
#include "tests/units/units_fixture.h"
#include "units/air/wing_classes.h"
#include "world/descriptions/plane_desc.h"
#include "world/players/players.h"

namespace air_test {

// A plane type of the kind's usual values; its pictures count as loaded.
struct TEST_PLANE : PLANE_DESC {
  explicit TEST_PLANE(const char* name) : PLANE_DESC(name) {
    graphics_loaded = 1;
    speed = 4.0f;
    turn = 0.05f;
    fire_speed = 3.0f;
    health = 100;
    sight = 5;
    shot_ahead = 40.0f;
    spy_fuel = 10;
    para_reload = 3;
  }
  ~TEST_PLANE() { graphics_loaded = 0; }
};

class AirTest : public units_test::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    reset_air_wings();
    g_map.width = 64;
    g_map.height = 48;
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    std::memset(g_map.buildings, 0, sizeof g_map.buildings);
    random_set_states(12345, 678);
  }
  void TearDown() override {
    free_air_wings();
    free_player_planes();
    UnitsTest::TearDown();
  }
  // The player's slot of the kind: the type, ready planes and the limit.
  PLANE_SLOT& stock(int player, int kind, PLANE_DESC* type, int ready, int limit, uint32_t return_ticks = 50) {
    PLANE_SLOT& slot = g_players[player].planes[kind];
    slot = PLANE_SLOT{uint32_t(kind), type, return_ticks, limit, nullptr};
    add_planes(&slot, ready);
    return slot;
  }
  static int plane_count(const WING* w) {
    int n = 0;
    for (const PLANE* p = w->planes; p; p = p->next) ++n;
    return n;
  }
  // The planes of the wing by slot.
  static std::vector<PLANE*> by_slot(const WING* w) {
    std::vector<PLANE*> out(plane_count(w));
    for (PLANE* p = w->planes; p; p = p->next) out[p->slot] = p;
    return out;
  }
  // A one-point call of the player's kind at the map pixel point.
  static WING* call(int player, int kind, int n, int x, int y, uint8_t type = ROUTE_TARGET) {
    const SUPPORT_POINT point = {type, uint16_t(x), uint16_t(y)};
    return air_wing_launch(player, kind, n, 1, &point);
  }

  TEST_PLANE bomber_{"bomber"};
  TEST_PLANE spotter_{"spotter"};
  TEST_PLANE transport_{"transport"};
};

}  // namespace air_test
