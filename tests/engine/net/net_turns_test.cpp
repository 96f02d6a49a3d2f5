// The lockstep turn logic: command latency, the tick schedule, check values, silent and
// leaving players, and pauses, with machines side by side over loopback sessions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/net/net_driver.h"
#include "tests/engine/net/net_fixture.h"

namespace {

using namespace net_fixture;

class NetTurns : public NetTest {};

// The blocks a machine executed for one slot, in order.
std::vector<Bytes> blocks_of(const Machine& m, int slot) {
  std::vector<Bytes> out;
  for (const Executed& e : m.executed)
    if (e.slot == slot) out.push_back(e.block);
  return out;
}

size_t turns_done(const Machine& m) { return m.net().session.tick_counter / 4; }

TEST_F(NetTurns, ACommandActsThreeTicksAfterTheBoundaryWhenQueuedBeforeItAndSevenWhenAfter) {
  struct Case {
    uint32_t ticks_before;   // ticks that have run when the command is queued
    uint32_t acts_at;        // the tick in which its block is executed
  } cases[] = {
      {4, 4 + 3},    // just before the first tick of turn 2
      {5, 4 + 7},    // just after it: that turn's block is already encoded
      {8, 8 + 3},
  };
  for (const Case& c : cases) {
    Machine m(0);
    m.single_play();
    ASSERT_TRUE(run({&m}, [&] { return m.net().session.tick_counter == c.ticks_before; }, 100, 40));
    m.commands.push_back({0xC0});
    ASSERT_TRUE(run({&m}, [&] { return !m.executed.empty() && m.executed.back().block.size() == 3; }, 100, 40));
    EXPECT_EQ(m.executed.back().tick, c.acts_at) << c.ticks_before;
  }
}

TEST_F(NetTurns, TickIsDueBySignedDifferenceAcrossTheClockWrap) {
  struct Case {
    uint32_t due, frame;
    int ran;
  } cases[] = {
      {100, 99, 0},
      {100, 100, 1},
      {0xFFFFFFF0u, 0x00000010u, 1},
      {0x00000010u, 0xFFFFFFF0u, 0},
      {0x7FFFFFF0u, 0x80000010u, 1},
  };
  for (const Case& c : cases) {
    Machine m(0);
    m.single_play();
    m.game().next_tick_time = c.due;
    g_now = c.frame;
    Machine::Use use(&m);
    m.game().frame_time = c.frame;
    EXPECT_EQ(net_tick(), c.ran) << std::hex << c.due << " " << c.frame;
  }
}

TEST_F(NetTurns, NetworkTicksKeepTheirScheduleAndSinglePlaySlides) {
  // A network game of one player: due times add up; the last tick of a turn restarts from now.
  auto ms = machines({0});
  Machine& net = *ms[0];
  uint32_t start = g_now;
  const uint32_t frames[] = {start + 5, start + 45, start + 85, start + 125};
  const uint32_t due_after[] = {start + 40, start + 80, start + 120, start + 165};
  for (int i = 0; i < 4; ++i) {
    g_now = frames[i];
    EXPECT_EQ(net.frame(), 1) << i;
    EXPECT_EQ(net.game().next_tick_time, due_after[i]) << i;
  }
  // Single play: a frame 100 ms late moves the due time half way to now, plus a tick.
  Machine single(0);
  single.single_play();
  g_now = start + 100;
  single.game().next_tick_time = start;
  EXPECT_EQ(single.frame(), 1);
  EXPECT_EQ(single.game().next_tick_time, start + 50 + 40);
  EXPECT_EQ(single.frame(), 1);   // at most one tick per call, however late
  EXPECT_EQ(single.net().session.tick_counter, 2u);
}

TEST_F(NetTurns, ACheckValueMismatchDropsThatPlayerAtOnceWithReasonZero) {
  auto ms = machines({0, 1});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  b.corrupt_check_at_turn = 3;
  ASSERT_TRUE(run(raw(ms), [&] { return !a.left.empty() && !b.left.empty(); }));
  EXPECT_EQ(a.left, (std::vector<Left>{{1, NET_DROP_MISMATCH, 3}}));
  EXPECT_EQ(b.left, (std::vector<Left>{{0, NET_DROP_MISMATCH, 3}}));
  EXPECT_EQ(blocks_of(a, 1).size(), 2u);   // B's block of turn 3 is not executed
  EXPECT_EQ(blocks_of(b, 0).size(), 2u);
  // Each goes on alone.
  ASSERT_TRUE(run(raw(ms), [&] { return turns_done(a) >= 6 && turns_done(b) >= 6; }));
  EXPECT_EQ(a.drv().active, 1u);
  EXPECT_EQ(b.drv().active, 2u);
}

TEST_F(NetTurns, ASilentPlayerOpensTheDropPanelAndItsSilentBitClearsWithItsNextPacket) {
  auto ms = machines({0, 1});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  ASSERT_TRUE(run(raw(ms), [&] { return turns_done(a) >= 2 && turns_done(b) >= 2; }));
  // Only A runs: it waits at the last tick of a turn and, after 5000 ms, sees B lagging.
  ASSERT_TRUE(run({&a}, [&] { return a.panel().open != 0; }, 1000));
  EXPECT_GT(g_now - a.drv().players[1].last_receive, 5000u);
  EXPECT_LE(g_now - a.drv().players[1].last_receive, 5010u);
  EXPECT_EQ(a.drv().lagging, 2u);
  EXPECT_EQ(a.drv().silent, 2u);
  EXPECT_EQ(a.panel().opens, 1u);
  EXPECT_TRUE(a.left.empty());
  // B's next packet clears its silent bit at once; the lag stays until the next check.
  b.frame();
  a.receive();
  EXPECT_EQ(a.drv().silent, 0u);
  EXPECT_EQ(a.drv().lagging, 2u);
  // The turn then completes and the panel closes, with nobody dropped.
  const size_t done = turns_done(a);
  ASSERT_TRUE(run(raw(ms), [&] { return turns_done(a) > done; }));
  EXPECT_EQ(a.panel().open, 0);
  EXPECT_EQ(a.drv().lagging, 0u);
  EXPECT_EQ(a.drv().active, 3u);
  EXPECT_TRUE(a.left.empty());
}

TEST_F(NetTurns, ASilentPlayerIsDroppedOnlyOnceEveryResponsivePlayerVotes) {
  auto ms = machines({0, 1, 2});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  ASSERT_TRUE(run(raw(ms), [&] { return turns_done(a) >= 3 && turns_done(b) >= 3; }));
  // C stops; A votes to drop it, B does not: one responsive player keeps C in the game.
  a.vote_for_lagging = true;
  run({&a, &b}, [] { return false; }, 800);
  EXPECT_EQ(a.drv().lagging, 4u);
  EXPECT_EQ(b.drv().lagging, 4u);
  EXPECT_TRUE(a.left.empty());
  EXPECT_TRUE(b.left.empty());
  b.vote_for_lagging = true;
  ASSERT_TRUE(run({&a, &b}, [&] { return !a.left.empty() && !b.left.empty(); }, 1000));
  EXPECT_EQ(a.left[0].slot, 2);
  EXPECT_EQ(a.left[0].reason, NET_DROP_SILENT);
  EXPECT_EQ(b.left[0].slot, 2);
  EXPECT_EQ(b.left[0].reason, NET_DROP_SILENT);
  // Both go on in step, executing the same blocks.
  ASSERT_TRUE(run({&a, &b}, [&] { return turns_done(a) >= 12 && turns_done(b) >= 12; }));
  size_t common = std::min(a.executed.size(), b.executed.size());
  for (size_t i = 0; i < common; ++i) {
    EXPECT_EQ(a.executed[i].slot, b.executed[i].slot) << i;
    EXPECT_EQ(a.executed[i].block, b.executed[i].block) << i;
  }
  EXPECT_EQ(a.drv().active, 3u);
  EXPECT_EQ(b.drv().active, 3u);
}

TEST_F(NetTurns, APlayerThatLeavesIsDroppedAfterItsCountdown) {
  auto ms = machines({0, 1, 2});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  Machine& c = *ms[2];
  b.commands = {{}, {}, {kLeaveCommand}};   // B leaves in turn 3
  ASSERT_TRUE(run(raw(ms), [&] { return !a.left.empty() && !c.left.empty(); }));
  // Dropped after turn T + 2 on the others and after T + 1 on its own machine.
  EXPECT_EQ(a.left, (std::vector<Left>{{1, NET_DROP_LEFT, 5}}));
  EXPECT_EQ(c.left, (std::vector<Left>{{1, NET_DROP_LEFT, 5}}));
  EXPECT_EQ(b.left, (std::vector<Left>{{1, NET_DROP_LEFT, 4}}));
  // Its blocks after the leave carry only the check value.
  std::vector<Bytes> from_b = blocks_of(a, 1);
  ASSERT_EQ(from_b.size(), 5u);
  EXPECT_EQ(from_b[2].size(), 3u);
  EXPECT_EQ(from_b[3].size(), 2u);
  EXPECT_EQ(from_b[4].size(), 2u);
  EXPECT_EQ(blocks_of(c, 1), from_b);
  EXPECT_EQ(a.drv().active, 5u);
}

TEST_F(NetTurns, WhilePausedTurnsCompleteButTheGameTickStands) {
  Machine m(0);
  m.single_play();
  m.game().pause_flags = 1;
  ASSERT_TRUE(run({&m}, [&] { return m.net().session.tick_counter == 40; }, 100, 40));
  EXPECT_EQ(m.executed.size(), 10u);
  EXPECT_EQ(m.game().game_tick, 0u);
  m.game().pause_flags = 0;
  ASSERT_TRUE(run({&m}, [&] { return m.net().session.tick_counter == 44; }, 100, 40));
  EXPECT_EQ(m.game().game_tick, 4u);
  EXPECT_EQ(m.executed.size(), 11u);
}

TEST_F(NetTurns, AOneTickTurnEncodesItsBlockOnceWhileItWaits) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  a.game().ticks_per_turn = 1;
  for (int i = 0; i < 5; ++i) {
    g_now += 50;
    EXPECT_EQ(a.frame(), 0);   // B's block never comes
  }
  EXPECT_EQ(a.drv().out_turn, 1);
}

}  // namespace

namespace {

// Three machines where A and C cannot reach each other: each learns the other's block only
// through B's relays, which it asks for when it waits. Nobody votes, so nobody is dropped.
TEST_F(NetTurns, AStalledTurnCompletesThroughTheRelaysAskedFor) {
  const uint32_t opened = g_now;
  auto ms = machines({0, 1, 2});
  Machine& a = *ms[0];
  Machine& b = *ms[1];
  Machine& c = *ms[2];
  RawPeer sink(9);   // where A's packets to C and C's to A go
  auto cut = [&](Machine& m, Machine& away) {
    std::vector<net_peer> peers = {{b.id(), "127.0.0.1", net_session_port(b.session())},
                                   {away.id(), "127.0.0.1", net_session_port(sink.session())}};
    ASSERT_EQ(net_session_set_peers(m.session(), peers.data(), 2), 1);
  };
  cut(a, c);
  cut(c, a);
  ASSERT_TRUE(run(raw(ms), [&] { return turns_done(a) >= 2 && turns_done(c) >= 2; }, 20000, 10));
  EXPECT_TRUE(a.left.empty());
  EXPECT_TRUE(c.left.empty());
  EXPECT_EQ(a.drv().active, 7u);
  EXPECT_EQ(c.drv().active, 7u);
  EXPECT_EQ(a.drv().relays.refused, 0u);
  EXPECT_EQ(a.drv().relays.mismatches, 0u);
  // Nothing of C ever reached A directly: what A ran of C came relayed.
  EXPECT_EQ(a.drv().players[2].last_receive, opened + 10000);
  // Every machine ran the same blocks of the turns done everywhere.
  for (int slot : {0, 1, 2}) {
    std::vector<Bytes> at_a = blocks_of(a, slot), at_b = blocks_of(b, slot), at_c = blocks_of(c, slot);
    size_t n = std::min({at_a.size(), at_b.size(), at_c.size()});
    ASSERT_GE(n, 2u);
    at_a.resize(n), at_b.resize(n), at_c.resize(n);
    EXPECT_EQ(at_a, at_b) << slot;
    EXPECT_EQ(at_c, at_b) << slot;
  }
}

}  // namespace

namespace {

std::string read_text(const std::string& path) {
  std::string out;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
  }
  return out;
}

// Each machine traces the turns it ran to the file it was opened with: machines of one
// game write the same lines, and a machine opened without the variable writes nothing.
TEST_F(NetTurns, TheTurnTraceIsTheSameOnEveryMachine) {
  const std::string dir = ::testing::TempDir();
  const std::string path_a = dir + "turnlog_a.txt", path_b = dir + "turnlog_b.txt";
  remove(path_a.c_str());
  remove(path_b.c_str());
  std::vector<std::unique_ptr<Machine>> ms;
  {
    ms.push_back(std::make_unique<Machine>(0));
    ms.push_back(std::make_unique<Machine>(1));
    ms.push_back(std::make_unique<Machine>(2));
    for (auto& m : ms) m->bind();
    connect(raw(ms), {});
    const char* paths[] = {path_a.c_str(), path_b.c_str(), ""};
    for (int i = 0; i < 3; ++i) {
      setenv("TOLVAR_TURN_LOG", paths[i], 1);
      MPLAY_INFO info = mplay((uint32_t)i, {0, 1, 2});
      ASSERT_EQ(ms[i]->open(&info), 1);
    }
    unsetenv("TOLVAR_TURN_LOG");
  }
  ms[1]->commands = {{0x42}, {}, {0x43, 0x44}};
  ASSERT_TRUE(run(raw(ms), [&] { return turns_done(*ms[0]) >= 4 && turns_done(*ms[1]) >= 4; }));
  ms[0]->open(nullptr);   // closes the trace
  ms[1]->open(nullptr);
  std::string a = read_text(path_a), b = read_text(path_b);
  EXPECT_EQ(a.substr(0, a.find("turn 4 ")), b.substr(0, b.find("turn 4 ")));
  EXPECT_EQ(a.rfind("turn 1 players 0,1,2 hash ", 0), 0u) << a;
  EXPECT_NE(a.find("\nturn 3 players 0,1,2 hash "), std::string::npos) << a;
  // The hash covers the blocks: turns with other commands hash differently.
  std::string line1 = a.substr(0, a.find('\n')), line2 = a.substr(a.find('\n') + 1);
  line2 = line2.substr(0, line2.find('\n'));
  auto block_hash = [](const std::string& line) { return line.substr(line.find(" hash ") + 6, 16); };
  EXPECT_NE(block_hash(line1), block_hash(line2));
  EXPECT_NE(line1.find(" world "), std::string::npos) << "the world's state after the blocks";
  remove(path_a.c_str());
  remove(path_b.c_str());
}

}  // namespace
