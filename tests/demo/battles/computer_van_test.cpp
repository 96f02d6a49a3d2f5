// The demo mission's computer-player vans in the session's own loop: within 1500 ticks
// one of them is sent to a gun that waits for a tractor (or fetches a passenger), and
// nothing is reported.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "tests/demo/session_fixture.h"
#include "units/ai/ai_common.h"
#include "units/classes/unit_classes.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

class ComputerVan : public SessionTest {};

TEST_F(ComputerVan, ItsVanFetchesWithinFifteenHundredTicks) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  int vans = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    vans += g_players[u->owner < PLAYER_RECORDS ? u->owner : 0].state == PLAYER_COMPUTER && dynamic_cast<FURG_UNIT*>(u);
  ASSERT_GT(vans, 0) << "the computer player has vans";
  bool fetched = false, waiting_gun = false;
  for (int i = 0; i < 6000 && g_game.game_tick < 1500 && !fetched; ++i) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner >= PLAYER_RECORDS || g_players[u->owner].state != PLAYER_COMPUTER) continue;
      waiting_gun |= (u->ai_flags & AIF_WAIT_TRACTOR) != 0;
      auto* v = dynamic_cast<FURG_UNIT*>(u);
      if (!v) continue;
      const bool fetching = v->action == ACTION_SERVE || v->action == ACTION_TOW || v->action == ACTION_PICK_UP;
      fetched |= fetching || v->towed_gun != nullptr;
    }
  }
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
  // The vans fetch only guns that wait for a tractor: the mission leaves some outside
  // their zones.
  EXPECT_TRUE(waiting_gun || fetched) << "no gun of the computer player's waited for a tractor";
  EXPECT_TRUE(fetched) << "a computer van set out to fetch";
}

}  // namespace
