// Soldiers on the small test map: a rifle description with two weapons (the second
// attacks points), mines, animation speeds and crouching, soldiers placed on their
// sub-positions, and the unit update run as the game tick runs it.
#pragma once
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/combat/combat_fixture.h"
#include "units/pathfind/path_search.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"
#include "world/map/mines.h"

namespace soldier_test {

class RIFLE_DESC : public GUNER_DESC {
 public:
  explicit RIFLE_DESC(const char* name) : GUNER_DESC(name) {
    health = 100;
    ammo1 = 20;
    ammo2 = 30;
    sight = {6, 0};
    crouch_sight = {4, 0};
    alarm_range = {5, 0};
    can_attack_point = 2;
    can_be_crushed = 1;
    move_speed = {256, 0};
    crouch_move_speed = {128, 0};
    for (auto& sequence : anim_speed) sequence[0] = sequence[1] = {64, 0};
    mine_stock = 10;
    lay_mine_time = {20, 0};
    get_mine_time = {15, 0};
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create("guner", display_name); }
  int load_graphics() override { return 1; }
};

class SoldierTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    occupancy_clear_counts();
    std::memset(g_map.planning, 0, sizeof g_map.planning);
    map_mark_border();
    path_search_clear();
    g_misc_desc = MISC_DESC{};
    g_mines_desc = MINES_DESC{};
    g_move_result = MOVE_GOING;
    g_updating_unit = nullptr;
    for (int i = 0; i < 2; ++i) {
      WEAPON_RECORD& w = rifle_.weapons[i];
      w.shot = &shot_;
      w.range = {160, 0};
      w.dead_zone = {i ? 48 : 0, 0};
      w.damage = {20, 0};
      w.delay = {0, 0};
      w.speed = {16, 0};
      w.ammo_counter = i;
      w.ammo_per_shot = 1;
      w.reload_time = {10, 0};
    }
  }

  // A soldier of the rifle description on quarter q of cell (x, y), seen by every side.
  GUNER_UNIT* soldier(int player, int x, int y, int q = 0, RIFLE_DESC* desc = nullptr) {
    RIFLE_DESC* d = desc ? desc : &rifle_;
    UNIT* u = create_unit(d, player);
    if (!u) return nullptr;
    PLACEMENT_RECORD r{0, 0, uint16_t(d->health), 0, {uint16_t(d->ammo1), uint16_t(d->ammo2)},
                       x * 32 + quarter_point_x(q), y * 32 + quarter_point_y(q), 0};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    auto* s = static_cast<GUNER_UNIT*>(u);
    s->work_timer = 0;
    return s;
  }

  // One tick of the soldier alone, as the update walk runs it.
  static void tick(UNIT* u) {
    as_shooter(u);
    g_updating_unit = u;
    if (u->flags & UF_DEAD) u->tick_dead();
    else u->tick_alive();
    g_updating_unit = nullptr;
    ++g_game.game_tick;
  }
  // Whole game ticks of the units, with the path requests served.
  static void run_ticks(int n) {
    for (int i = 0; i < n; ++i) {
      update_units();
      ++g_game.game_tick;
    }
  }
  static uint32_t& cell_flags(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }

  RIFLE_DESC rifle_{"rifle"};
  RIFLE_DESC foe_desc_{"foe"};
};

}  // namespace soldier_test
