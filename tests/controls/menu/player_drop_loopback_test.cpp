// Three machines of one network game on loopback, each with its own player-drop panel
// (the panel's state swapped in with the machine), one of them falling silent: the
// others open their panels, drop it by their votes or at the deadline, or close the panels
// when it comes back, and go on with the same turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "controls/menu/player_drop.h"
#include "engine/net/net_session_calls.h"
#include "tests/engine/net/net_fixture.h"

namespace {

using namespace net_fixture;

constexpr int A = 0, B = 1, C = 2;
constexpr uint32_t C_BIT = 1u << C;

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string first_lines(const std::string& text, size_t n) {
  size_t at = 0;
  for (size_t i = 0; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

size_t turns_done(const Machine& m) { return m.net().session.tick_counter / 4; }

class PlayerDropLoopback : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // The panel itself, not the fixture's record of it.
    g_net_session_hooks.open_drop = nullptr;
    g_net_session_hooks.close_drop = nullptr;
    g_net_session_hooks.vote_mask = nullptr;
    for (int i = 0; i < 3; ++i) {
      traces_[i] = ::testing::TempDir() + "drop_loopback_" + std::to_string(::getpid()) + "_" + std::to_string(i);
      std::remove(traces_[i].c_str());
      ms_.push_back(std::make_unique<Machine>(i));
      ms_.back()->bind();
    }
    connect(raw(ms_), {});
    for (int i = 0; i < 3; ++i) {
      setenv("TOLVAR_TURN_LOG", traces_[i].c_str(), 1);
      MPLAY_INFO info = mplay(uint32_t(i), {0, 1, 2});
      EXPECT_EQ(ms_[i]->open(&info), 1);
    }
    unsetenv("TOLVAR_TURN_LOG");
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      Machine::Use use(ms_[i].get());
      g_player_drop = panels_[i];
      close_player_drop();
    }
    g_player_drop = {};
    ms_.clear();
    for (const std::string& t : traces_) std::remove(t.c_str());
    NetTest::TearDown();
  }

  // Frames of the given machines, each with its own panel, until done() or the rounds run out.
  template <class Done>
  bool play(const std::vector<int>& who, Done done, int rounds = 20000) {
    for (int r = 0; r < rounds; ++r) {
      if (done()) return true;
      g_now += 10;
      for (int i : who) {
        g_player_drop = panels_[i];
        ms_[i]->frame();
        panels_[i] = g_player_drop;
      }
    }
    return done();
  }
  // The local player of machine i clicks its toggle in the row of slot.
  void vote(int i, int slot) {
    Machine::Use use(ms_[i].get());
    g_player_drop = panels_[i];
    player_drop_toggle(pdrop_toggle_id(slot, i));
    panels_[i] = g_player_drop;
  }
  bool all_reached(const std::vector<int>& who, size_t turns) const {
    for (int i : who)
      if (turns_done(*ms_[i]) < turns) return false;
    return true;
  }
  // C stops; A and B run until both their panels are open.
  void silence_c() { EXPECT_TRUE(play({A, B}, [&] { return panels_[A].open && panels_[B].open; }, 1000)); }
  // The turns both survivors traced, line for line, up to the shorter trace.
  void expect_same_traces(const std::vector<int>& who, size_t at_least) {
    std::vector<std::string> texts;
    for (int i : who) texts.push_back(read_file(traces_[i]));
    size_t lines = SIZE_MAX;
    for (const std::string& t : texts) lines = std::min<size_t>(lines, size_t(std::count(t.begin(), t.end(), '\n')));
    EXPECT_GE(lines, at_least);
    for (size_t k = 1; k < texts.size(); ++k)
      EXPECT_EQ(first_lines(texts[k], lines), first_lines(texts[0], lines)) << "machine " << who[k];
  }

  std::vector<std::unique_ptr<Machine>> ms_;
  PLAYER_DROP_STATE panels_[3] = {};
  std::string traces_[3];
};

TEST_F(PlayerDropLoopback, BothSurvivorsVotesDropTheSilentPlayerBeforeTheDeadline) {
  ASSERT_TRUE(play({A, B, C}, [&] { return all_reached({A, B, C}, 3); }));
  silence_c();
  // Opened on the first frames past 5000 ms without a word from C.
  for (int i : {A, B}) {
    const uint32_t quiet = g_now - ms_[i]->drv().players[C].last_receive;
    EXPECT_GT(quiet, 5000u) << i;
    EXPECT_LE(quiet, 5020u) << i;
  }
  EXPECT_EQ(panels_[A].vote_mask, 0u);
  // One vote is not enough: B still hears nobody agree.
  vote(A, C);
  EXPECT_EQ(panels_[A].vote_mask, C_BIT);
  play({A, B}, [] { return false; }, 800);
  EXPECT_TRUE(ms_[A]->left.empty());
  EXPECT_TRUE(ms_[B]->left.empty());
  EXPECT_TRUE(panels_[A].open && panels_[B].open);
  // B's toggle clicked on A's machine changes nothing there; B's own vote decides.
  {
    Machine::Use use(ms_[A].get());
    g_player_drop = panels_[A];
    player_drop_toggle(pdrop_toggle_id(C, B));
    panels_[A] = g_player_drop;
  }
  EXPECT_EQ(panels_[A].vote_mask, C_BIT);
  EXPECT_EQ(panels_[B].vote_mask, 0u);
  vote(B, C);
  const uint32_t deadline = panels_[A].deadline;
  ASSERT_TRUE(play({A, B}, [&] { return !ms_[A]->left.empty() && !ms_[B]->left.empty(); }, 1000));
  EXPECT_LT(int32_t(g_now - deadline), 0);
  for (int i : {A, B}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(ms_[i]->left.size(), 1u);
    EXPECT_EQ(ms_[i]->left[0].slot, C);
    EXPECT_EQ(ms_[i]->left[0].reason, uint32_t(NET_DROP_SILENT));
  }
  const size_t now_done = turns_done(*ms_[A]);
  ASSERT_TRUE(play({A, B}, [&] { return all_reached({A, B}, now_done + 8); }));
  EXPECT_FALSE(panels_[A].open || panels_[B].open);
  EXPECT_EQ(panels_[A].vote_mask | panels_[B].vote_mask, 0u);
  expect_same_traces({A, B}, now_done + 7);
}

TEST_F(PlayerDropLoopback, WithoutVotesTheDeadlineDropsTheSilentPlayer) {
  ASSERT_TRUE(play({A, B, C}, [&] { return all_reached({A, B, C}, 3); }));
  silence_c();
  const uint32_t deadline = panels_[A].deadline;
  EXPECT_LE(PDROP_COUNTDOWN_MS - (deadline - g_now), 20u);
  EXPECT_LE(int32_t(panels_[B].deadline - deadline), 20);
  ASSERT_FALSE(play({A, B}, [&] { return !ms_[A]->left.empty() || !ms_[B]->left.empty(); },
                    int((PDROP_COUNTDOWN_MS - 100) / 10)));
  EXPECT_EQ(panels_[A].vote_mask, 0u);
  ASSERT_TRUE(play({A, B}, [&] { return !ms_[A]->left.empty() && !ms_[B]->left.empty(); }, 1000));
  EXPECT_GE(int32_t(g_now - deadline), 0);
  EXPECT_EQ(ms_[A]->left[0].slot, C);
  EXPECT_EQ(ms_[B]->left[0].slot, C);
  const size_t now_done = turns_done(*ms_[A]);
  ASSERT_TRUE(play({A, B}, [&] { return all_reached({A, B}, now_done + 5); }));
  EXPECT_FALSE(panels_[A].open || panels_[B].open);
  expect_same_traces({A, B}, now_done + 4);
}

TEST_F(PlayerDropLoopback, APlayerThatComesBackClosesThePanelsAndEveryoneGoesOn) {
  ASSERT_TRUE(play({A, B, C}, [&] { return all_reached({A, B, C}, 3); }));
  silence_c();
  vote(A, C);   // a vote that the others never join
  play({A, B}, [] { return false; }, 300);
  const size_t now_done = turns_done(*ms_[A]);
  ASSERT_TRUE(play({A, B, C}, [&] { return all_reached({A, B, C}, now_done + 6); }));
  for (int i : {A, B, C}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(panels_[i].open, 0);
    EXPECT_EQ(panels_[i].vote_mask, 0u);
    EXPECT_TRUE(ms_[i]->left.empty());
    EXPECT_EQ(ms_[i]->drv().active, 7u);
  }
  expect_same_traces({A, B, C}, now_done + 5);
}

}  // namespace
