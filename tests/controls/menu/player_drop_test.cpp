// The player-drop panel's votes and countdown as the transport's lag check drives them,
// on machines of the network fixture (no picture pack there: the panel shows nothing).
#include <gtest/gtest.h>

#include "controls/menu/player_drop.h"
#include "engine/module/error_report.h"
#include "engine/net/net_session_calls.h"
#include "tests/engine/net/net_fixture.h"

namespace {

using namespace net_fixture;

size_t turns_done(const Machine& m) { return m.net().session.tick_counter / 4; }

class PlayerDrop : public NetTest {
 protected:
  void use_the_panel() {
    g_net_session_hooks.open_drop = nullptr;
    g_net_session_hooks.close_drop = nullptr;
    g_net_session_hooks.vote_mask = nullptr;
  }
  void TearDown() override {
    close_player_drop();
    NetTest::TearDown();
  }
};

TEST_F(PlayerDrop, WithoutItsPackTheCountdownStillRunsAndItsDeadlineDropsTheSilentPlayer) {
  auto ms = machines({0, 1});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  ASSERT_TRUE(run({&a, &b}, [&] { return turns_done(a) >= 2 && turns_done(b) >= 2; }));
  use_the_panel();
  error_report_trace_reset();
  ASSERT_TRUE(run({&a}, [&] { return g_player_drop.open != 0; }, 1000));
  EXPECT_EQ(g_player_drop.panel, nullptr);
  const uint32_t reports = error_report_trace().count;
  EXPECT_GE(reports, 1u);
  const uint32_t deadline = g_player_drop.deadline;
  EXPECT_EQ(deadline, g_now + PDROP_COUNTDOWN_MS);
  // The lag check opens it every frame: the deadline stays, nothing more is reported.
  run({&a}, [] { return false; }, 100);
  EXPECT_EQ(g_player_drop.deadline, deadline);
  EXPECT_EQ(error_report_trace().count, reports);
  EXPECT_EQ(player_drop_vote_mask(), 0u);
  // Only the local voter's toggles count.
  Machine::Use use(&a);
  player_drop_toggle(pdrop_toggle_id(1, 1));
  EXPECT_EQ(g_player_drop.vote_mask, 0u);
  player_drop_toggle(pdrop_toggle_id(1, 0));
  EXPECT_EQ(g_player_drop.vote_mask, 2u);
  player_drop_toggle(pdrop_toggle_id(1, 0));
  EXPECT_EQ(g_player_drop.vote_mask, 0u);
  // At the deadline every active silent player is voted for, and B is dropped.
  ASSERT_TRUE(run({&a}, [&] { return !a.left.empty(); }, 8000));
  EXPECT_GE(g_now, deadline);
  EXPECT_EQ(a.left[0].slot, 1);
  EXPECT_EQ(a.left[0].reason, uint32_t(NET_DROP_SILENT));
  ASSERT_TRUE(run({&a}, [] { return g_player_drop.open == 0; }, 1000));
}

TEST_F(PlayerDrop, APlayerThatReturnsClosesThePanelWithNobodyDropped) {
  auto ms = machines({0, 1});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  ASSERT_TRUE(run({&a, &b}, [&] { return turns_done(a) >= 2 && turns_done(b) >= 2; }));
  use_the_panel();
  ASSERT_TRUE(run({&a}, [&] { return g_player_drop.open != 0; }, 1000));
  ASSERT_TRUE(run({&a, &b}, [&] { return g_player_drop.open == 0; }, 2000));
  EXPECT_EQ(g_player_drop.vote_mask, 0u);
  EXPECT_TRUE(a.left.empty());
}

}  // namespace
