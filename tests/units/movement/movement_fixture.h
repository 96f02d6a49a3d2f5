// Vehicles on the small test map of the unit tests: a wheeled and a tracked description,
// the demo curves in the curve table, and vehicles put on their cells by hand.
#pragma once
#include "units/movement/move_curves_writer.h"
#include "units/movement/move_geometry.h"
#include "units/pathfind/path_search.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/units_fixture.h"

namespace movement_test {

class VEHICLE_TEST_DESC : public VEHICLE_DESC {
 public:
  VEHICLE_TEST_DESC(const char* name, const char* keyword) : VEHICLE_DESC(name), keyword_(keyword) {
    health = 100;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create(keyword_, display_name); }
  int load_graphics() override { return 1; }

 private:
  const char* keyword_;
};

class SOLDIER_TEST_DESC : public units_test::TEST_DESC {
 public:
  SOLDIER_TEST_DESC() : TEST_DESC("soldier", "guner") { flags |= GUNER_DESC_CLASS_BIT; }
};

class MovementTest : public units_test::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    std::memset(g_map.planning, 0, sizeof g_map.planning);
    occupancy_clear_counts();
    map_mark_border();
    for (int p = 0; p < PLAYER_RECORDS; ++p) g_players[p].vehicle_mask = 0xFFFF0000u;
    // Side 1 (player 2) is the enemy of side 0: its soldiers do not close cells to it.
    g_players[0].vehicle_mask = g_players[1].vehicle_mask = 0xFFFF0000u & ~0x00F00000u;
    curves_ = move_curves_demo();
    for (int i = 0; i < MOVE_CURVES; ++i)
      g_move_curves[i] = MOVE_CURVE{uint8_t(curves_[size_t(i)].size()), curves_[size_t(i)].data()};
    truck_.move_speed = {512, 0};
    truck_.turn_delay = {0, 0};
    truck_.track_type = 1;
    truck_.moving_damage = 30;
    tank_.move_speed = {512, 0};
    tank_.track_type = 0;
    soldier_.can_be_crushed = 1;
    path_search_clear();
    g_move_result = MOVE_GOING;
    g_updating_unit = nullptr;
  }
  void TearDown() override {
    for (MOVE_CURVE& c : g_move_curves) c = MOVE_CURVE{0, nullptr};
    UnitsTest::TearDown();
  }

  // A vehicle standing at the centre of its cell, facing 0, with a one-cell footprint.
  MOVING_UNIT* vehicle(VEHICLE_TEST_DESC* desc, int player, int x, int y) {
    auto* u = static_cast<MOVING_UNIT*>(create_unit(desc, player));
    u->cell_x = int16_t(x), u->cell_y = int16_t(y);
    u->offset_x = u->offset_y = int16_t(CELL_CENTRE_SUB);
    u->waypoint_x = u->waypoint_y = int16_t(CELL_CENTRE_SUB);
    u->health = 100;
    u->facing = u->wanted_facing = 0;
    u->step_history[0] = u->step_history[1] = MOVE_NO_STEP;
    u->step_history[2] = 0;
    path_state_clear(&u->path);
    u->link_cell();
    footprint_init(&u->footprint);
    footprint_move(&u->footprint, x, y, MOVE_NO_STEP, 0);
    return u;
  }
  GUNER_UNIT* soldier(int player, int x, int y, int px = 16, int py = 16) {
    auto* u = static_cast<GUNER_UNIT*>(create_unit(&soldier_, player));
    u->cell_x = int16_t(x), u->cell_y = int16_t(y);
    u->offset_x = int16_t(px << 8), u->offset_y = int16_t(py << 8);
    u->health = 20;
    u->quarter = uint8_t((px >> 4) + 2 * (py >> 4));
    u->occupancy_mask = uint8_t(1u << g_players[player].side);
    path_state_clear(&u->path);
    u->link_cell();
    spot_init(&u->spot);
    spot_set(&u->spot, x, y, u->quarter, u->occupancy_mask);
    return u;
  }
  static void give_path(MOVING_UNIT* u, std::initializer_list<int> directions) {
    path_ring_empty(&u->path);
    for (int d : directions) path_ring_append(&u->path, d);
    u->path.status = PATH_NEW;
  }
  // Ticks of move_tick as the unit's update runs it, until a result other than moving or
  // turning or the limit; the last result.
  static int drive(MOVING_UNIT* u, int limit = 400) {
    int r = MOVE_GOING;
    for (int t = 0; t < limit; ++t) {
      g_updating_unit = u;
      r = u->move_tick();
      g_updating_unit = nullptr;
      if (r != MOVE_GOING && r != MOVE_TURNING) return r;
    }
    return r;
  }
  static uint32_t& flags(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }

  std::vector<std::vector<MOVE_CURVE_POINT>> curves_;
  VEHICLE_TEST_DESC truck_{"truck", "jeep"};
  VEHICLE_TEST_DESC tank_{"tank", "tank"};
  SOLDIER_TEST_DESC soldier_;
};

}  // namespace movement_test
