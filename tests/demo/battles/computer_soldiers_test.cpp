// The demo mission's computer player's soldiers, guns, emplacements and houses on their
// own, 2000 ticks without a command: its soldiers man guns, an emplacement and a house,
// a gun left outside its zone waits for a tractor and is towed or pushed back, its
// howitzer shells our units, its riflemen garrison the house at the start view's edge, and
// the garrison of a house our tank shells from beyond its rifles' reach gets out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "game/mission_scripts.h"
#include "tests/demo/session_fixture.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "units/ai/ai_common.h"
#include "units/classes/house_unit.h"
#include "units/classes/unit_classes.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"
#include "world/players/fog.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

constexpr uint8_t kOutsideGroup = 45, kShellingGroup = 46;

bool scene_group(int g) {
  for (uint8_t s : DEMO_AI_SOLDIER_GROUPS)
    if (g == s) return true;
  return false;
}

// What the 2000 ticks showed.
struct SEEN {
  std::set<uint32_t> manned_kinds;   // class bits of hosts that took a scene soldier
  int gun_waited = 0;                // most cycles an outside gun waited for its tractor
  bool gun_towed = false, gun_pushed = false;
  int howitzer_shots = 0;            // rounds the shelling howitzer spent
  int shelled = 0;                   // our units marked as shelled
  int garrison_most = 0, garrison_last = -1;   // the start view's enemy house
  int pressure_most = 0;
};

// The house under our tank's fire: its garrison, its pressure cycle by cycle, the order
// that sends the garrison out (caught between the thinks and the unit update, which
// carries it out in the same tick) and the tick the house emptied.
struct FIRED_HOUSE {
  HOUSE_UNIT* house = nullptr;
  int garrison_most = 0, garrison_last = 0;
  int pressure_most = 0, pressure_last = 0;
  int rises_by_3 = 0, other_rises = 0;   // cycles the pressure rose
  int ordered_tick = -1, pressure_at_order = 0, garrison_at_order = 0;
  int leave_x = 0, leave_y = 0;          // where the garrison was sent
  // Square distances (the pick's radius) from there to the attacker, to the group point
  // (-1 when the group engaged nobody) and to the house's entry.
  int attacker_distance = -1, group_point_distance = -1, house_distance = -1;
  bool attacker_is_our_tank = false;
  int emptied_tick = -1;
  int outside_at_empty = 0;              // the garrison's soldiers alive on the map then
};

int square_distance(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

int garrison_of(const HOUSE_UNIT* h) {
  int n = 0;
  for (const UNIT_SNAPSHOT& p : h->places) n += p.description != nullptr;
  return n;
}

// After the thinks: the garrison's unload order, if the house's think gave one.
void look_for_leave_order(FIRED_HOUSE& f, int tick) {
  HOUSE_UNIT* h = f.house;
  if (f.ordered_tick >= 0 || !unit_orders_waiting(&h->orders)) return;
  const ORDER_ENTRY& e = h->orders.entries[(h->orders.tail - 1) & (ORDER_RING_SIZE - 1)];
  if (e.code != ORDER_UNLOAD) return;
  f.ordered_tick = tick;
  f.pressure_at_order = h->ai_pressure;
  f.garrison_at_order = garrison_of(h);
  f.leave_x = e.arg.x(), f.leave_y = e.arg.y();
  if (const UNIT* a = h->retaliation_target) {
    f.attacker_distance = square_distance(f.leave_x, f.leave_y, a->cell_x, a->cell_y);
    f.attacker_is_our_tank = a->owner == 0 && a->mis_group == DEMO_FIRED_HOUSE_TANK_GROUP;
  }
  if (const MIS_GROUP* g = mission_group(DEMO_FIRED_HOUSE_GROUP); g && g->member_count)
    f.group_point_distance = square_distance(f.leave_x, f.leave_y, g->point_x, g->point_y);
  int32_t x = 0, y = 0;
  h->cell_position(&x, &y);
  f.house_distance = square_distance(f.leave_x, f.leave_y, x, y);
}

// After the tick.
void look_at_fired_house(FIRED_HOUSE& f, int tick) {
  HOUSE_UNIT* h = f.house;
  const int n = garrison_of(h);
  f.garrison_most = std::max(f.garrison_most, n);
  if (f.garrison_last > 0 && n == 0 && f.emptied_tick < 0) {
    f.emptied_tick = tick;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      f.outside_at_empty += u->is_alive() && u->owner == 1 && u->mis_group == DEMO_FIRED_HOUSE_GROUP;
  }
  f.garrison_last = n;
  if (tick % 16 != 15) return;
  const int p = h->ai_pressure;
  f.rises_by_3 += p == f.pressure_last + 3;
  f.other_rises += p > f.pressure_last && p != f.pressure_last + 3;
  f.pressure_last = p;
  f.pressure_most = std::max(f.pressure_most, p);
}

class DemoComputerSoldiers : public SessionTest {
 protected:
  static void world_tick(FIRED_HOUSE* fired = nullptr, int t = 0) {
    age_fog();
    tick_effects();
    if (g_game.game_mode) g_game.game_mode->tick();
    mission_tick();
    if (fired) look_for_leave_order(*fired, t);
    update_units();
    air_wings_tick();
    ++g_game.game_tick;
  }

  // The house of a map site.
  static HOUSE_UNIT* house_at(int x, int y) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (auto* h = dynamic_cast<HOUSE_UNIT*>(u); h && h->cell_x == x && h->cell_y == y) return h;
    return nullptr;
  }

  static void look(SEEN& s, int ammunition_at_start) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (!u->is_alive()) continue;
      int places = 0;
      CREW_RECORD* crew = u->crew_places(&places);
      for (int k = 0; k < places; ++k)
        if (crew[k].snapshot.description && scene_group(crew[k].snapshot.state[0]))
          s.manned_kinds.insert(u->description->flags & (ATG_DESC_CLASS_BIT | GAUB_DESC_CLASS_BIT | MACHINE_DESC_CLASS_BIT));
      if (auto* h = dynamic_cast<HOUSE_UNIT*>(u))
        for (const UNIT_SNAPSHOT& p : h->places)
          if (p.description && scene_group(p.state[0])) s.manned_kinds.insert(HOUSE_DESC_CLASS_BIT);
      if (auto* g = dynamic_cast<GUN_UNIT*>(u); g && g->mis_group == kOutsideGroup) {
        s.gun_waited = std::max(s.gun_waited, int(g->ai_tractor_wait));
        s.gun_towed |= g->tractor != nullptr;
        s.gun_pushed |= g->action == ACTION_MOVE && !g->tractor;
      }
      if (u->mis_group == kShellingGroup && (u->description->flags & GAUB_DESC_CLASS_BIT))
        s.howitzer_shots = std::max(s.howitzer_shots, ammunition_at_start - int(u->ammunition[0]));
      if (u->owner == 0) s.shelled += (u->ai_flags & AIF_SHELLED_MASK) != 0;
    }
    if (HOUSE_UNIT* h = house_at(DEMO_ENEMY_HOUSE_X, DEMO_ENEMY_HOUSE_Y)) {
      int n = 0;
      for (const UNIT_SNAPSHOT& p : h->places) n += p.description != nullptr;
      s.garrison_most = std::max(s.garrison_most, n);
      s.garrison_last = n;
      s.pressure_most = std::max(s.pressure_most, int(h->ai_pressure));
    }
  }
};

TEST_F(DemoComputerSoldiers, TheyManGunsAndHousesWaitForTractorsAndShellUs) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_EQ(g_players[1].state, PLAYER_COMPUTER);
  EXPECT_EQ(g_misc_desc.ai_domwaitunload, 8) << "misc\\misc's wait";
  int ammunition = -1;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->mis_group == kShellingGroup && (u->description->flags & GAUB_DESC_CLASS_BIT)) ammunition = u->ammunition[0];
  ASSERT_GT(ammunition, 0) << "the shelling howitzer";
  FIRED_HOUSE fired;
  fired.house = house_at(DEMO_FIRED_HOUSE_X, DEMO_FIRED_HOUSE_Y);
  ASSERT_TRUE(fired.house) << "the house under our tank's fire";
  SEEN s;
  for (int t = 0; t < 2000; ++t) {
    world_tick(&fired, t);
    if (t % 16 == 15) look(s, ammunition);
    look_at_fired_house(fired, t);
  }
  std::printf("[ computer soldiers ] fired house: garrison most %d, pressure most %d, %d rises by 3 and %d others; "
              "ordered out at tick %d with pressure %d and %d inside to (%d, %d): %d cells from the attacker, %d from "
              "the group point, %d from the house; emptied at tick %d with %d outside, %d inside at the end\n",
              fired.garrison_most, fired.pressure_most, fired.rises_by_3, fired.other_rises, fired.ordered_tick,
              fired.pressure_at_order, fired.garrison_at_order, fired.leave_x, fired.leave_y, fired.attacker_distance,
              fired.group_point_distance, fired.house_distance, fired.emptied_tick, fired.outside_at_empty,
              fired.garrison_last);
  std::printf("[ computer soldiers ] manned kinds %zu, gun waited %d, towed %d, pushed %d, howitzer shots %d, "
              "shelled %d, garrison most %d last %d, pressure most %d\n",
              s.manned_kinds.size(), s.gun_waited, s.gun_towed, s.gun_pushed, s.howitzer_shots, s.shelled,
              s.garrison_most, s.garrison_last, s.pressure_most);
  EXPECT_TRUE(s.manned_kinds.count(ATG_DESC_CLASS_BIT)) << "a soldier took the second place of its group's gun";
  EXPECT_TRUE(s.manned_kinds.count(MACHINE_DESC_CLASS_BIT)) << "the empty emplacement";
  EXPECT_TRUE(s.manned_kinds.count(HOUSE_DESC_CLASS_BIT)) << "the empty house";
  EXPECT_GT(s.gun_waited, 0) << "a gun outside its zone waited for a tractor";
  EXPECT_TRUE(s.gun_towed || s.gun_pushed) << "and was towed or pushed back";
  EXPECT_GT(s.howitzer_shots, 0);
  EXPECT_GT(s.shelled, 0) << "the howitzer's targets were ours";
  EXPECT_GT(s.garrison_most, 0) << "the enemy garrisoned the start view's house";
  // The house under our tank's fire, which its riflemen cannot answer: garrisoned, its
  // pressure up 3 a cycle past 3 x the wait, then left, the garrison out alive and sent
  // within 7 cells of the group point, or of the attacker when the group engaged nobody.
  const int wait = g_misc_desc.ai_domwaitunload;
  EXPECT_GT(fired.garrison_most, 0) << "the riflemen garrisoned the house";
  EXPECT_GE(fired.rises_by_3, wait + 1) << "the pressure rose by 3 a cycle";
  EXPECT_EQ(fired.other_rises, 0);
  EXPECT_GE(fired.ordered_tick, 0) << "the garrison was sent out";
  EXPECT_TRUE(fired.attacker_is_our_tank);
  EXPECT_GT(fired.pressure_at_order, 3 * wait);
  EXPECT_GT(fired.garrison_at_order, 0) << "by the pressure, not by losses";
  EXPECT_GE(fired.emptied_tick, fired.ordered_tick);
  EXPECT_GT(fired.outside_at_empty, 0) << "its soldiers alive outside";
  if (fired.group_point_distance >= 0) EXPECT_LE(fired.group_point_distance, 7);
  else EXPECT_LE(fired.attacker_distance, 7) << "sent towards the attacker";
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
