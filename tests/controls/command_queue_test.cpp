// The command queue's stand-in: the leave command in the turn block, read by the stream's
// entry forms on every machine alike, and the local player's leave in both kinds of play.
#include <gtest/gtest.h>

#include "controls/command_queue.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "game/game_state.h"
#include "tests/engine/net/net_fixture.h"
#include "world/players/players.h"

namespace {

using namespace net_fixture;

// The machines run the stand-ins themselves, not the transport tests' doubles.
class CommandQueue : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    g_net_session_hooks.encode = nullptr;
    g_net_session_hooks.execute = nullptr;
    g_net_session_hooks.side_left = nullptr;
    cmd_queue_clear();
    saved_game_ = g_game;
    for (int i = 0; i < PLAYER_RECORDS; ++i) saved_states_[i] = g_players[i].state;
  }
  void TearDown() override {
    cmd_queue_clear();
    g_game = saved_game_;
    for (int i = 0; i < PLAYER_RECORDS; ++i) g_players[i].state = saved_states_[i];
    NetTest::TearDown();
  }
  static Bytes own_block(Machine& m) {
    const NET_BLOCK& b = m.drv().own_current;
    return Bytes(b.bytes, b.bytes + b.length);
  }

 private:
  GAME_STATE saved_game_{};
  uint8_t saved_states_[PLAYER_RECORDS] = {};
};

TEST_F(CommandQueue, AQueuedLeaveTravelsOnceAfterTheCheckValue) {
  Machine m(0);
  m.single_play();
  Machine::Use use(&m);
  cmd_stream_encode();
  EXPECT_EQ(own_block(m).size(), 2u) << "an empty queue: the check value alone";
  cmd_queue_quit();
  cmd_queue_quit();
  cmd_stream_encode();
  const Bytes with_leave = own_block(m);
  ASSERT_EQ(with_leave.size(), 4u);
  EXPECT_EQ(with_leave[2], 0x23);
  EXPECT_EQ(with_leave[3], 0x01);
  cmd_stream_encode();
  EXPECT_EQ(own_block(m).size(), 2u) << "the queue is empty again";
  cmd_queue_quit();
  cmd_queue_clear();
  cmd_stream_encode();
  EXPECT_EQ(own_block(m).size(), 2u) << "a cleared queue sends nothing";
}

// Every machine reads a block entry by entry; only a leave entry of a well-formed block
// starts the drop of the player whose block it is.
TEST_F(CommandQueue, OnlyAWellFormedLeaveEntryStartsThePlayersDrop) {
  const struct {
    const char* what;
    Bytes entries;   // after the check value
    bool leaves;
  } cases[] = {
      {"the leave", {0x23, 0x01}, true},
      {"nothing", {}, false},
      {"after a unit command whose modifiers look like a session entry", {0x01, 0x23, 0x23, 0x01}, true},
      {"after a unit command with a point and a parameter", {0xC4, 1, 2, 3, 4, 5, 6, 0, 0x23, 0x01}, true},
      {"inside a selection delta", {0x20, 0, 2, 0x23, 0x01}, false},
      {"a side result of value 1", {0x23, 0x00, 0x01}, false},
      {"a pause whose value is 0x23", {0x22, 0x23, 0x01, 0x00}, false},
      {"after a support call with a parameter and a point", {0x21, 0xC2, 5, 1, 2, 3, 4, 0x23, 0x01}, true},
      {"after a save", {0x23, 0x02, 0x23, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0x23, 0x01}, true},
      {"after a code with bit 5 and no fields", {0x24, 0x23, 0x01}, true},
      {"in a block whose last entry is cut", {0x23, 0x01, 0xC4, 1, 2, 3}, false},
      {"in a block with a delta past the selection", {0x23, 0x01, 0x20, 100, 40}, false},
      {"in a block with a save name without its end", {0x23, 0x01, 0x23, 0x02, 1, 2, 3}, false},
      {"an unknown session kind", {0x23, 0x03, 0x01}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ms = machines({0, 1});
    Machine& a = *ms[0];
    Machine::Use use(&a);
    const Bytes block = cat({u16(0x1234), c.entries});
    cmd_stream_execute(1, block.data(), (uint32_t)block.size());
    EXPECT_EQ(a.drv().players[1].drop_countdown, c.leaves ? 3 : -1);
    EXPECT_EQ(a.drv().players[0].drop_countdown, -1);
  }
  // A slot outside the table runs nothing.
  auto ms = machines({0, 1});
  Machine::Use use(ms[0].get());
  const Bytes leave = {0x34, 0x12, 0x23, 0x01};
  cmd_stream_execute(12, leave.data(), 4);
  cmd_stream_execute(-1, leave.data(), 4);
  EXPECT_EQ(ms[0]->drv().players[1].drop_countdown, -1);
}

// Network play: the quit goes into the next turn's block and the player is removed when
// its drop runs, at the end of its turn (here the only player); single play removes at once.
TEST_F(CommandQueue, TheLocalPlayerLeavesThroughItsBlockInNetworkPlayAndAtOnceInSinglePlay) {
  auto ms = machines({0});
  Machine& m = *ms[0];
  g_game.network_play = 1;
  g_game.local_player = 0;
  g_players[0].state = PLAYER_HUMAN;
  {
    Machine::Use use(&m);
    local_player_leave();
  }
  EXPECT_EQ(g_players[0].state, PLAYER_HUMAN) << "not before the block ran";
  ASSERT_TRUE(run({&m}, [&] { return g_players[0].state == PLAYER_REMOVED; }, 100, 40));
  EXPECT_EQ(m.drv().store.turn, 2u) << "the leave went with the first block";
  {
    Machine::Use use(&m);
    EXPECT_EQ(net_leave_settled(), 1) << "nobody else waits for its blocks";
    // Once it left, the quit queues nothing more.
    local_player_leave();
    cmd_stream_encode();
    EXPECT_EQ(m.drv().own_current.length, 2u);
  }

  g_game.network_play = 0;
  g_players[0].state = PLAYER_HUMAN;
  local_player_leave();
  EXPECT_EQ(g_players[0].state, PLAYER_REMOVED);
}

// A player that others drop is removed from the game as the game mode does it; one
// already removed, or never there, stays as it is.
TEST_F(CommandQueue, ADroppedPlayerIsRemovedFromTheGame) {
  const struct {
    uint8_t before, after;
  } cases[] = {
      {PLAYER_HUMAN, PLAYER_REMOVED},
      {PLAYER_COMPUTER, PLAYER_REMOVED},
      {PLAYER_PRESENT, PLAYER_REMOVED},
      {PLAYER_EMPTY, PLAYER_EMPTY},
      {PLAYER_REMOVED, PLAYER_REMOVED},
  };
  for (const auto& c : cases) {
    g_players[3].state = c.before;
    cgame_side_left(3, NET_DROP_SILENT);
    EXPECT_EQ(g_players[3].state, c.after) << int(c.before);
  }
  cgame_side_left(-1, NET_DROP_LEFT);
  cgame_side_left(PLAYER_RECORDS, NET_DROP_LEFT);
}

}  // namespace
