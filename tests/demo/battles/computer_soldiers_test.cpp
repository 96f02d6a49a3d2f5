// The demo mission's computer player's soldiers, guns, emplacements and houses on their
// own, 2000 ticks without a command: its soldiers man guns, an emplacement and a house,
// a gun left outside its zone waits for a tractor and is towed or pushed back, its
// howitzer shells our units, and its riflemen garrison the house at the start view's edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "game/game_mode.h"
#include "game/game_state.h"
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

class DemoComputerSoldiers : public SessionTest {
 protected:
  static void world_tick() {
    age_fog();
    tick_effects();
    if (g_game.game_mode) g_game.game_mode->tick();
    mission_tick();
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
  SEEN s;
  for (int t = 0; t < 2000; ++t) {
    world_tick();
    if (t % 16 == 15) look(s, ammunition);
  }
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
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
