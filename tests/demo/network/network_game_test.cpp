// A whole network game of the built launchers with the demo data: two honest machines
// and a hostile peer through a relay that drops, duplicates and reorders datagrams.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/demo/demo_fixture.h"
#include "engine/maths/random.h"
#include "game/modes/cgame_modes.h"
#include "game/session.h"
#include "platform/net/net_session.h"
#include "tests/demo/session_fixture.h"
#include "world/map/zones.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

namespace {

using namespace demo_fixture;

constexpr int kHonest = 2, kPlayers = 3, kHostileSlot = 2;
constexpr int kTurns = 25;          // every honest machine leaves once this many turns ran
constexpr int kTickMs = 20, kTicksPerTurn = 2;
constexpr int kRelaySeed = 29, kFaultPercent = 10;

// Polls until the file holds the text; false after about limit_ms.
bool wait_for_text(const fs::path& file, const std::string& text, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    if (read_text(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return read_text(file).find(text) != std::string::npos;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The relay and the hostile peer run in the background from the work folder: they end
// once "stop" appears there, which this writes on every way out of the test.
struct BackgroundPeers {
  const TempFolder& work;
  ~BackgroundPeers() {
    write_bytes(work.path() / "stop", {});
    wait_for_text(work.path() / "peer2.log", "hostile sent", 10000);
    wait_for_text(work.path() / "relay.log", "relay forwarded", 10000);
  }
};

// The honest machines play to the end and leave after the same turn, whatever the line
// and the hostile peer do: same turn trace on both, every turn with all three players.
// The hostile peer plays its own turns honestly (so it stays in the game, its check values
// following the game's draws) while it sends
// relays nobody asked for, floods of blocks for far turns and a stranger's datagrams.
class NetworkGame : public session_fixture::SessionTest {
 protected:
  // How many synchronised values a session draws while it loads the demo mission (its
  // units' placement), measured on a session started here; -1 when none starts.
  long load_draws() {
    if (KorModule_Init(&profile_) != 1 || !play_until_running()) return -1;
    // The flag game then spreads its three sides of one player each over the entry points.
    for (ENTRY_POINT& e : g_entry_points) set_object_zone(&e);
    for (int s = 0; s < 4; ++s) g_sides[s].members = s < kPlayers ? 1 : 0;
    allocate_flag_sides();
    const uint32_t loaded = random_sync_state();
    KorModule_Done();
    random_seed(SESSION_SEED);
    long n = 0;
    for (uint32_t s = random_sync_state(); s != loaded && n < 10000000; s = random_next_state(s)) ++n;
    return n;
  }
};

TEST_F(NetworkGame, TwoLaunchersAndAHostilePeerThroughALossyRelayPlayToTheEndAlike) {
  ASSERT_TRUE(fs::exists(bin_dir() + "/netproc_relay") && fs::exists(bin_dir() + "/netproc_peer"));
  const long draws = load_draws();
  ASSERT_GE(draws, 0) << last_report();
  const char* const names[kPlayers] = {"Anna,russian,0,0x001F", "Boris,german,1,0xF800", "Cyril,allied,2,0x07E0"};
  // One demo set, copied for the second machine.
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  TempFolder second("demo");
  fs::copy(demo.path(), second.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const fs::path folders[kHonest] = {demo.path(), second.path()};
  TempFolder work("netgame");
  BackgroundPeers background{work};

  // The honest machines' own ports; the hostile peer writes its own.
  int own[kHonest];
  NET_SESSION* held[kHonest];
  for (int i = 0; i < kHonest; ++i) {
    held[i] = net_session_create(uint32_t(i + 1), nullptr, 0, "127.0.0.1", 0);
    ASSERT_NE(held[i], nullptr);
    own[i] = net_session_port(held[i]);
  }
  for (NET_SESSION* h : held) net_session_release(h);
  for (int i = 0; i < kHonest; ++i) work.write("peer" + std::to_string(i) + ".port", std::to_string(own[i]) + "\n");

  fs::create_directories(work.path() / "p2");
  const std::string w = "'" + work.str() + "'";
  const std::string hostile = "cd " + w + "/p2 && exec '" + bin_dir() + "/netproc_peer' " +
                              std::to_string(kHostileSlot) + " " + std::to_string(kPlayers) + " " + w +
                              " 1000000 1 hostile game " + std::to_string(kTickMs) + " " +
                              std::to_string(kTicksPerTurn) + " " + std::to_string(draws) + " >" + w +
                              "/peer2.log 2>&1 &";
  ASSERT_EQ(std::system(("(" + hostile + ")").c_str()), 0);
  const std::string relay = "'" + bin_dir() + "/netproc_relay' " + std::to_string(kPlayers) + " " + w + " " +
                            std::to_string(kRelaySeed) + " " + std::to_string(kFaultPercent) + " >" + w +
                            "/relay.log 2>&1 &";
  ASSERT_EQ(std::system(relay.c_str()), 0);
  ASSERT_TRUE(wait_for_text(work.path() / "relay.ports", "\n", 20000)) << read_text(work.path() / "relay.log");
  int through[kPlayers] = {};
  ASSERT_EQ(sscanf(read_text(work.path() / "relay.ports").c_str(), "%d %d %d", &through[0], &through[1], &through[2]),
            3);

  for (int i = 0; i < kHonest; ++i) {
    const fs::path profile = folders[i] / "PolTest.ini";
    set_frontend_key(profile, "Multiplayer", "1");
    set_frontend_key(profile, "LocalSlot", std::to_string(i));
    set_frontend_key(profile, "WaitSeconds", "20");
    set_frontend_key(profile, "TickLength", std::to_string(kTickMs));
    set_frontend_key(profile, "TicksPerTurn", std::to_string(kTicksPerTurn));
    // The local line gives the port to bind; the others where the relay stands for each.
    for (int k = 0; k < kPlayers; ++k)
      set_frontend_key(profile, "Player" + std::to_string(k),
                       std::string(names[k]) + ",127.0.0.1:" + std::to_string(k == i ? own[k] : through[k]));
  }
  LaunchResult results[kHonest];
  auto play = [&](int i) {
    results[i] = run_tolvar(folders[i], "TOLVAR_AUTOQUIT_FRAMES=0 TOLVAR_AUTOQUIT_TURNS=" + std::to_string(kTurns) +
                                                 " TOLVAR_TURN_LOG='" + (folders[i] / "turns.log").string() + "'");
  };
  std::thread other(play, 1);
  play(0);
  other.join();
  write_bytes(work.path() / "stop", {});
  ASSERT_TRUE(wait_for_text(work.path() / "peer2.log", "hostile sent", 10000)) << read_text(work.path() / "peer2.log");
  ASSERT_TRUE(wait_for_text(work.path() / "relay.log", "relay forwarded", 10000));

  for (int i = 0; i < kHonest; ++i) {
    SCOPED_TRACE("machine " + std::to_string(i));
    const LaunchResult& r = results[i];
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("every player answered"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("Mission results: "), std::string::npos) << r.out << r.err;
    // A relay taken for another player would show as a mismatch with its own block.
    EXPECT_EQ(r.err.find("NET_DRV"), std::string::npos) << r.err;
  }
  // Each machine's leave runs in turn kTurns + 1 everywhere; it leaves after the next one.
  const std::string trace = read_text(folders[0] / "turns.log");
  EXPECT_EQ(read_text(folders[1] / "turns.log"), trace) << "the honest machines executed other turns";
  const std::vector<std::string> lines = lines_of(trace);
  EXPECT_EQ(lines.size(), size_t(kTurns + 2)) << trace;
  // Every line also carries the world after the turn: the honest machines ticked alike.
  const std::regex line_form("turn [0-9]+ players 0,1,2 hash [0-9a-f]{16} world [0-9a-f]{16}");
  for (size_t n = 0; n < lines.size(); ++n) {
    EXPECT_EQ(lines[n].rfind("turn " + std::to_string(n + 1) + " players 0,1,2 hash ", 0), 0u) << lines[n];
    EXPECT_TRUE(std::regex_match(lines[n], line_form)) << lines[n];
  }

  // The hostile peer did attack, and the line did hit datagrams every way.
  unsigned relays = 0, floods = 0, strangers = 0;
  const std::string peer = read_text(work.path() / "peer2.log");
  const size_t at = peer.find("hostile sent");
  ASSERT_NE(at, std::string::npos) << peer;
  ASSERT_EQ(sscanf(peer.c_str() + at, "hostile sent relays %u far floods %u stranger datagrams %u", &relays, &floods,
                   &strangers),
            3);
  EXPECT_GT(relays, 0u);
  EXPECT_GT(floods, 0u);
  EXPECT_GT(strangers, 0u);
  unsigned forwarded = 0, dropped = 0, duplicated = 0, reordered = 0;
  ASSERT_EQ(sscanf(read_text(work.path() / "relay.log").c_str(), "relay forwarded %u dropped %u duplicated %u reordered %u",
                   &forwarded, &dropped, &duplicated, &reordered),
            4);
  EXPECT_GT(dropped, 0u);
  EXPECT_GT(duplicated, 0u);
  EXPECT_GT(reordered, 0u);
}

}  // namespace
