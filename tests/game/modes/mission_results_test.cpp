// The results written into the context block at the session's end.
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "game/game_state.h"
#include "game/mission_results.h"
#include "game/rules_fixture.h"

namespace rules_test {
namespace {

// Checks the block of results that the session leaves for its launcher: the result code with
// outcome and detail, one row per player, and the elapsed time. The fixture points the module
// profile at its own context block and replaces the network clock with this variable, so both must
// be in place before the results are written and are taken away again afterwards.
uint32_t g_now = 0;

class MissionResults : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    context_ = MODULE_CONTEXT{};
    profile_.context = &context_;
    g_module_profile = &profile_;
    net_set_clock([] { return g_now; });
  }
  // The profile and the context are members of the fixture, so the global pointer must not outlive
  // them.
  void TearDown() override {
    net_set_clock(nullptr);
    g_module_profile = nullptr;
    RulesTest::TearDown();
  }
  MODULE_CONTEXT context_;
  LAUNCH_PROFILE profile_{};
};

// A leave kind other than 0 outranks the local result: kinds 1, 2 and 3 give codes 5, 4 and 6, and
// 7 falls back to 5. The outcome 3 and detail 9 set by the mission survive only with leave kind 0
// and a result of 0, 1 or 2; otherwise 130 and 0 are written.
TEST_F(MissionResults, CodeOutcomeAndDetailFollowTheLeaveAndTheLocalResult) {
  const struct {
    int leave_kind, local_result;
    int code, outcome, detail;
  } cases[] = {
      {1, 1, 5, 130, 0}, {2, 1, 4, 130, 0}, {3, 1, 6, 130, 0}, {7, 1, 5, 130, 0},
      {0, 0, 3, 3, 9},   {0, 1, 1, 3, 9},   {0, 2, 2, 3, 9},   {0, 5, 2, 130, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "leave " << c.leave_kind << " result " << c.local_result);
    cgame* mode = use<cgame>();
    mode->leave_kind = c.leave_kind;
    mode->local_result = c.local_result;
    mission_set_outcome(3, 9);
    mission_write_results();
    EXPECT_EQ(context_.result_code, c.code);
    EXPECT_EQ(context_.outcome, c.outcome);
    EXPECT_EQ(context_.detail, c.detail);
  }
}

TEST_F(MissionResults, RowsOfPlayersInStatesOneToFourWithRankAndSeconds) {
  cgame* mode = use<cgame>();
  const uint8_t states[5] = {PLAYER_EMPTY, PLAYER_HUMAN, PLAYER_COMPUTER, PLAYER_PRESENT, PLAYER_REMOVED};
  for (int p = 0; p < 5; ++p) {
    g_players[p].state = states[p];
    std::snprintf(g_players[p].name, sizeof g_players[p].name, "P%d", p);
    g_players[p].colour = uint16_t(0xF800 + p);
    // The row's side field is later compared with this nation.
    g_players[p].nation = uint8_t(p % 3);
  }
  // Scores at, just below and far above the thresholds 100 .. 1000.
  const int32_t scores[5] = {0, 99, 100, 550, 5000};
  // The rank is the number of thresholds reached: 99 misses the first, 100 meets it, 550 passes
  // five, and 5000 stops at ten.
  const int32_t ranks[5] = {0, 0, 1, 5, 10};
  for (int p = 0; p < 5; ++p) mode->score[p] = scores[p];
  mode->kills[3][2] = 4;
  mode->losses[4][1] = 6;   // a player who left still has its row
  // The marks planted here and below show which bytes the writer leaves alone.
  std::memset(context_.players[0].name, 'x', sizeof context_.players[0].name);
  context_.players[1].name[31] = 'y';
  std::memset(context_.players[2].spare, 0x5A, sizeof context_.players[2].spare);
  // 0x1000 ms remain before the wrap and 0x2000 + 7000 follow it: 19288 ms, or 19 whole seconds.
  // The unsigned difference gives this without a special case.
  g_game.start_time = 0xFFFFF000u;   // the clock wrapped since the start
  g_now = 0x00002000u + 7000;
  mission_write_results();
  EXPECT_EQ(context_.players[0].name[0], 'x') << "an empty slot's row stays";
  for (int p = 1; p < 5; ++p) {
    SCOPED_TRACE(p);
    const MODULE_PLAYER_ROW& row = context_.players[p];
    EXPECT_STREQ(row.name, g_players[p].name);
    EXPECT_EQ(row.colour, 0xF800 + p);
    EXPECT_EQ(row.side, p % 3);
    EXPECT_EQ(row.score, scores[p]);
    EXPECT_EQ(row.rank, ranks[p]);
  }
  EXPECT_EQ(context_.players[1].name[31], 'y') << "the bytes after the name's end stay";
  EXPECT_EQ(context_.players[2].spare[7], 0x5A);
  EXPECT_EQ(context_.players[3].kills[2], 4);
  EXPECT_EQ(context_.players[4].losses[1], 6);
  EXPECT_EQ(context_.elapsed_seconds, (0x1000 + 0x2000 + 7000) / 1000);
}

}  // namespace
}  // namespace rules_test
