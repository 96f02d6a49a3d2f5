// A machine whose player left: it runs no more turns, and it answers until the players
// still in the game hold its last block, a peer that went silent excepted, for a bounded
// time at most.
#include <gtest/gtest.h>

#include "engine/net/net_driver.h"
#include "tests/engine/net/net_fixture.h"

namespace {

using namespace net_fixture;

class NetLeave : public NetTest {
 protected:
  static bool has_left(Machine& m) { return !(m.drv().active & (1u << m.drv().local)); }
  static int settled(Machine& m) {
    Machine::Use use(&m);
    return net_leave_settled();
  }
  // Everything waiting at the machine's socket is lost.
  static void lose_incoming(Machine& m) {
    Bytes buffer(NET_SESSION_MAX_DATAGRAM);
    for (;;) {
      uint32_t from = 0, to = 0, size = (uint32_t)buffer.size();
      if (net_session_receive(m.session(), &from, &to, buffer.data(), &size) != NET_SESSION_OK) break;
    }
  }
};

// A and B leave in the same turn; B loses A's block of that turn on the way. A can run
// its last turn without it (B's later blocks are filled in for a leaving player), but B
// cannot: A keeps answering, a machine that stopped here would leave B waiting for good.
TEST_F(NetLeave, TwoPlayersLeavingInOneTurnEachWaitUntilTheOtherHoldsItsLastBlock) {
  auto ms = machines({0, 1, 2});
  Machine &a = *ms[0], &b = *ms[1], &c = *ms[2];
  a.commands = b.commands = {{}, {}, {}, {kLeaveCommand}};   // both leave in turn 4
  bool lost = false, a_waited = false;
  bool gone[3] = {false, false, false};
  for (int round = 0; round < 2000 && !(gone[0] && gone[1] && c.left.size() == 2); ++round) {
    g_now += 10;
    for (int i = 0; i < 3; ++i) {
      if (gone[i]) continue;
      Machine& m = *ms[i];
      m.frame();
      if (&m == &a && !lost && a.drv().out_turn == 4) {
        lose_incoming(b);   // A's block of turn 4 to B
        lost = true;
      }
      if (has_left(m) && settled(m)) gone[i] = true;
      if (&m == &a && has_left(a) && !settled(a)) a_waited = true;
    }
  }
  ASSERT_TRUE(lost);
  EXPECT_TRUE(a_waited) << "A left before B had its block";
  ASSERT_TRUE(gone[0] && gone[1]) << "a leaving machine never settled";
  // Each ran turns 1 to 5 and left after turn 5; C dropped both after turn 6 and went on.
  for (Machine* m : {&a, &b}) {
    EXPECT_EQ(m->drv().store.turn, 6u) << m->slot();
    EXPECT_EQ(m->executed.size(), 15u) << m->slot();
  }
  EXPECT_EQ(a.executed.size(), b.executed.size());
  for (size_t i = 0; i < a.executed.size() && i < b.executed.size(); ++i)
    EXPECT_EQ(a.executed[i].block, b.executed[i].block) << i;
  EXPECT_EQ(a.left, (std::vector<Left>{{0, NET_DROP_LEFT, 5}}));
  EXPECT_EQ(b.left, (std::vector<Left>{{1, NET_DROP_LEFT, 5}}));
  EXPECT_EQ(c.left, (std::vector<Left>{{0, NET_DROP_LEFT, 6}, {1, NET_DROP_LEFT, 6}}));
  // Nothing more runs at a machine that left, however long its frames go on.
  const size_t ran = a.executed.size();
  for (int i = 0; i < 100; ++i) {
    g_now += 40;
    EXPECT_EQ(a.frame(), 0);
  }
  EXPECT_EQ(a.executed.size(), ran);
}

// The same loss, but B is gone for good right after it: A stops waiting once B has sent
// nothing for longer than a keep-alive interval and a resend.
TEST_F(NetLeave, APeerThatWentSilentIsNotWaitedFor) {
  auto ms = machines({0, 1, 2});
  Machine &a = *ms[0], &b = *ms[1], &c = *ms[2];
  a.commands = b.commands = {{}, {}, {}, {kLeaveCommand}};
  bool lost = false, b_running = true;
  uint32_t b_stopped_at = 0, a_left_at = 0;
  for (int round = 0; round < 2000 && !(has_left(a) && settled(a)); ++round) {
    g_now += 10;
    a.frame();
    if (!lost && a.drv().out_turn == 4) {
      lose_incoming(b);
      lost = true;
    }
    if (b_running) {
      b.frame();
      // B is gone once its own block of turn 4 went out: the others can run that turn.
      if (lost && b.drv().out_turn >= 4) {
        b_running = false;
        b_stopped_at = g_now;
      }
    }
    c.frame();
    if (has_left(a) && !a_left_at) a_left_at = g_now;
  }
  ASSERT_FALSE(b_running);
  ASSERT_NE(a_left_at, 0u);
  EXPECT_TRUE(has_left(a) && settled(a));
  EXPECT_GE(g_now - b_stopped_at, 3000u) << "A gave up on B while B could still have been heard";
  EXPECT_LT(g_now - a_left_at, 10000u) << "A waited out the whole bound instead";
}

// A peer that keeps talking but never acknowledges the last block holds a leaving machine
// only for the bound, then it goes.
TEST_F(NetLeave, APeerThatNeverAcknowledgesHoldsALeavingMachineOnlyForTheBound) {
  RawPeer r(1);
  auto ms = machines({0}, {&r});
  Machine& a = *ms[0];
  a.commands = {{}, {kLeaveCommand}};   // A leaves in turn 2 and runs turn 3
  // R plays turns 1 and 2 with A's check values, leaving in turn 2 too (so A fills in its
  // turn 3); after that it sends only empty packets, acknowledging nothing.
  uint32_t sync = 12345;
  Bytes blocks[3];
  for (int t = 1; t <= 2; ++t) {
    sync = random_next_state(sync);
    blocks[t] = u16((uint16_t)random_value_of(sync));
  }
  blocks[2].push_back(kLeaveCommand);
  uint32_t left_at = 0;
  for (int round = 0; round < 3000 && !(left_at && settled(a)); ++round) {
    g_now += 10;
    a.frame();
    const uint16_t turn = a.drv().store.turn;
    if (!has_left(a) && turn <= 2)
      r.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(turn), blocks[turn]})}}));
    else
      r.send_to(a, raw_packet({}));
    r.take_all();
    if (has_left(a) && !left_at) left_at = g_now;
  }
  ASSERT_NE(left_at, 0u) << "A never ran its last turn";
  EXPECT_EQ(a.drv().store.turn, 4u);
  EXPECT_TRUE(settled(a));
  EXPECT_GT(g_now - left_at, 10000u) << "A went before the bound though R still talked";
  EXPECT_LT(g_now - left_at, 10100u);
}

}  // namespace
