// A network game's save: three launchers given the same TOLVAR_SAVE_TURNS save in the same
// turn, with one save identity and player set, and bodies alike but for what each machine
// keeps for itself (clock, alert times, local generator, local result, leave kind,
// countdown, view); each resumes its own save and both go on alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "demo_fixture.h"
#include "frontend/save_preparer.h"
#include "platform/net/net_session.h"

namespace {

using namespace demo_fixture;
using Bytes = std::vector<uint8_t>;

constexpr int kPlayers = 3;
constexpr uint32_t kSaveTurn = 12, kQuitTurn = 20;

// Offsets inside the network body (magic onward), from its fixed parts.
constexpr size_t kClock = 8, kGenerators = kClock + 20 + 4, kGameMode = kGenerators + 8, kGameModeBytes = 3844;

void zero(Bytes& b, size_t at, size_t n) {
  for (size_t i = 0; i < n && at + i < b.size(); ++i) b[at + i] = 0;
}
uint32_t u32(const Bytes& b, size_t at) { return u32_at(b, at); }

// Blanks the machine's own fields of a network body.
void blank_own_fields(Bytes& body, size_t emitters_bytes) {
  zero(body, kClock, 4);                         // save time
  zero(body, kClock + 12, 4);                    // start time: each machine's own clock
  zero(body, kGenerators + 4, 4);                // the local generator
  zero(body, kGameMode + 528, 8);                // local result, leave kind
  zero(body, kGameMode + kGameModeBytes - 4, 4); // the local countdown
  // The catalogues, briefing and players come next; the map's alert times are found
  // after its fixed layers.
  size_t at = kGameMode + kGameModeBytes;
  for (int c = 0; c < 4; ++c) at += 4 + 20 * size_t(u32(body, at));
  at += 4 + u32(body, at);   // briefing
  for (int p = 0; p < 13; ++p) {
    at += 32 + 1 + 2 + 1 + 1 + 1 + 1 + 8;
    for (int k = 0; k < 4; ++k) at += 16 + 2 * size_t(u32(body, at + 12));
    for (int s = 0; s < 2; ++s) {
      at += 3;
      for (int u = 0; u < 4; ++u) at += 1 + (body[at] ? 4 : 0);
    }
  }
  at += 15;
  const size_t effect_heads = at + 12 + 3 * 262144 + 131072;
  const size_t alerts = at + 12 + 3 * 262144 + 2 * 131072 + 2 * 65536;
  zero(body, alerts, 4096);
  // After the alert times: the minimap and clipped-records blocks, then the map-object
  // pool, whose trees carry whether the local side has seen them fall.
  size_t pool = alerts + 4096;
  for (int block = 0; block < 2; ++block) pool += 4 + u32(body, pool);
  const size_t capacity = u32(body, pool);
  for (size_t i = 0, at = pool + 8; i < capacity && at + 5 <= body.size(); ++i, at += 5) {
    const uint16_t code = uint16_t(body[at + 3] | body[at + 4] << 8);
    if (code != 0xFFFF && (code >> 11) == 3) body[at + 4] &= uint8_t(~0x01);   // the tree's seen-down bit
  }
  zero(body, body.size() - 80, 80);              // the view
  // Effects are presentation (the commanding machine's markers among them): their cell
  // chains and their pool, which ends the pools before the emitters and the view.
  zero(body, effect_heads, 131072);
  const size_t emitters = body.size() - 80 - 4 - emitters_bytes;
  ASSERT_EQ(u32(body, emitters), emitters_bytes);
  zero(body, emitters - 131072 - 4, 131072 + 4);
}

TEST(SavegameNetwork, ThreeLaunchersSaveTheSameTurnAlikeAndResumeAlike) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  TempFolder second("demo"), third("demo");
  for (const TempFolder* copy : {&second, &third})
    fs::copy(demo.path(), copy->path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path folders[kPlayers] = {demo.path(), second.path(), third.path()};
  int ports[kPlayers];
  NET_SESSION* held[kPlayers];
  for (int i = 0; i < kPlayers; ++i) {
    held[i] = net_session_create(uint32_t(i + 1), nullptr, 0, "127.0.0.1", 0);
    ASSERT_NE(held[i], nullptr);
    ports[i] = net_session_port(held[i]);
  }
  for (NET_SESSION* h : held) net_session_release(h);
  const char* const names[kPlayers] = {"Anna,russian,0,0x001F", "Boris,german,1,0xF800", "Cyril,allied,2,0x07E0"};
  for (int i = 0; i < kPlayers; ++i) {
    const fs::path profile = folders[i] / "PolTest.ini";
    set_frontend_key(profile, "Multiplayer", "1");
    set_frontend_key(profile, "LocalSlot", std::to_string(i));
    set_frontend_key(profile, "WaitSeconds", "20");
    for (int k = 0; k < kPlayers; ++k)
      set_frontend_key(profile, "Player" + std::to_string(k),
                       std::string(names[k]) + ",127.0.0.1:" + std::to_string(ports[k]));
  }
  LaunchResult results[kPlayers];
  auto play = [&](int i) {
    results[i] = run_tolvar(folders[i], "TOLVAR_AUTOQUIT_FRAMES=0 TOLVAR_SAVE_TURNS=" + std::to_string(kSaveTurn) +
                                            " TOLVAR_AUTOQUIT_TURNS=" + std::to_string(kQuitTurn) +
                                            " TOLVAR_TURN_LOG='" + (folders[i] / "played.log").string() + "'");
  };
  std::thread others[] = {std::thread(play, 1), std::thread(play, 2)};
  play(0);
  for (std::thread& t : others) t.join();
  Bytes saves[kPlayers];
  for (int i = 0; i < kPlayers; ++i) {
    SCOPED_TRACE("machine " + std::to_string(i));
    EXPECT_EQ(results[i].status, 0) << results[i].out << results[i].err;
    EXPECT_EQ(results[i].err.find("SAVER"), std::string::npos) << results[i].err;
    const fs::path path = folders[i] / "saves" / ("AUTO" + std::to_string(kSaveTurn) + ".sms");
    ASSERT_TRUE(fs::exists(path)) << results[i].out;
    std::string error;
    ASSERT_TRUE(fe_gunzip(read_bytes(path), saves[i], error)) << error;
  }
  // One identity and one set of players (both) in the heads.
  ASSERT_GE(saves[0].size(), 24u);
  for (int i = 1; i < kPlayers; ++i) EXPECT_TRUE(std::equal(saves[0].begin(), saves[0].begin() + 16, saves[i].begin()));
  for (int i = 0; i < kPlayers; ++i) EXPECT_EQ(u32(saves[i], 16), 7u);
  Bytes bodies[kPlayers];
  for (int i = 0; i < kPlayers; ++i) {
    const size_t menu = u32(saves[i], 20);
    bodies[i].assign(saves[i].begin() + ptrdiff_t(24 + menu), saves[i].end());
    ASSERT_EQ(u32(bodies[i], 0), 0x56455232u);
    blank_own_fields(bodies[i], size_t(fs::file_size(folders[i] / "XCHNG" / "TOGAME" / "mis_woofers")));
  }
  for (int i = 1; i < kPlayers; ++i) {
    ASSERT_EQ(bodies[0].size(), bodies[i].size());
    size_t first = 0;
    while (first < bodies[0].size() && bodies[0][first] == bodies[i][first]) ++first;
    EXPECT_EQ(first, bodies[0].size()) << "machine " << i << "'s body differs first at byte " << first;
  }

  // Both machines resume their own save and go on alike from the turn after it.
  for (int i = 0; i < kPlayers; ++i)
    set_frontend_key(folders[i] / "PolTest.ini", "LoadGame", "AUTO" + std::to_string(kSaveTurn));
  auto resume = [&](int i) {
    results[i] = run_tolvar(folders[i], "TOLVAR_AUTOQUIT_FRAMES=0 TOLVAR_AUTOQUIT_TURNS=" + std::to_string(kQuitTurn) +
                                            " TOLVAR_TURN_LOG='" + (folders[i] / "resumed.log").string() + "'");
  };
  std::thread again[] = {std::thread(resume, 1), std::thread(resume, 2)};
  resume(0);
  for (std::thread& t : again) t.join();
  for (int i = 0; i < kPlayers; ++i) {
    SCOPED_TRACE("machine " + std::to_string(i));
    EXPECT_EQ(results[i].status, 0) << results[i].out << results[i].err;
    EXPECT_EQ(results[i].err.find("SAVER"), std::string::npos) << results[i].err;
    EXPECT_NE(results[i].out.find("network play, saved game"), std::string::npos) << results[i].out;
  }
  const std::string trace = read_text(folders[0] / "resumed.log");
  for (int i = 1; i < kPlayers; ++i) EXPECT_EQ(read_text(folders[i] / "resumed.log"), trace);
  EXPECT_EQ(trace.rfind("turn " + std::to_string(kSaveTurn + 2) + " players 0,1,2 ", 0), 0u) << trace;
  // And as the uninterrupted game went on from the save, world hashes included.
  const std::string played = read_text(folders[0] / "played.log");
  const size_t from = played.find("turn " + std::to_string(kSaveTurn + 2) + " ");
  ASSERT_NE(from, std::string::npos) << played;
  EXPECT_EQ(trace, played.substr(from));
}

}  // namespace
