// Three launchers of one network game on loopback, one of them stopped for longer than the
// transport's 5000 ms of silence and then let go on: the others wait for it with their
// player-drop panels up and drop nobody, and all three play to the same end alike.
#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "tests/demo/demo_fixture.h"
#include "platform/net/net_session.h"

namespace {

using namespace demo_fixture;

constexpr int kPlayers = 3, kSilent = 2;
constexpr int kTurns = 60;
constexpr int kStopAtTurn = 20;
constexpr int kStopMs = 7000;   // past the 5000 ms after which a player counts as silent

bool wait_for_text(const fs::path& file, const std::string& text, int limit_ms) {
  for (int waited = 0; waited < limit_ms; waited += 10) {
    if (read_text(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The launcher run_tolvar starts, with its own process id written to "tolvar.pid" so that
// the test can stop and continue it.
LaunchResult run_tolvar_with_pid(const fs::path& folder, const std::string& environment) {
  const std::string q = "'" + folder.string() + "'";
  const std::string command = "cd " + q + " && env TOLVAR_REGISTRY=" + q + "/registry.ini " + environment +
                              " timeout 120 sh -c 'echo $$ >tolvar.pid; exec \"$0\"' '" + bin_dir() +
                              "/tolvar' >out.txt 2>err.txt; echo $? >status.txt";
  return run_launch_command(command, folder);
}

TEST(NetworkSilence, APlayerStoppedPastTheSilenceComesBackAndTheGameEndsAlikeWithEveryone) {
  const char* const names[kPlayers] = {"Anna,russian,0,0x001F", "Boris,german,1,0xF800", "Cyril,allied,2,0x07E0"};
  DemoFolder demos[kPlayers];
  int ports[kPlayers];
  NET_SESSION* held[kPlayers];
  for (int i = 0; i < kPlayers; ++i) {
    ASSERT_TRUE(demos[i].ok());
    held[i] = net_session_create(uint32_t(i + 1), nullptr, 0, "127.0.0.1", 0);
    ASSERT_NE(held[i], nullptr);
    ports[i] = net_session_port(held[i]);
  }
  for (NET_SESSION* h : held) net_session_release(h);
  for (int i = 0; i < kPlayers; ++i) {
    const fs::path profile = demos[i].path() / "PolTest.ini";
    set_frontend_key(profile, "Multiplayer", "1");
    set_frontend_key(profile, "LocalSlot", std::to_string(i));
    set_frontend_key(profile, "WaitSeconds", "30");
    set_frontend_key(profile, "TickLength", "20");
    set_frontend_key(profile, "TicksPerTurn", "2");
    for (int k = 0; k < kPlayers; ++k)
      set_frontend_key(profile, "Player" + std::to_string(k), std::string(names[k]) + ",127.0.0.1:" + std::to_string(ports[k]));
  }
  LaunchResult results[kPlayers];
  std::vector<std::thread> runs;
  for (int i = 0; i < kPlayers; ++i)
    runs.emplace_back([&, i] {
      results[i] = run_tolvar_with_pid(demos[i].path(), "TOLVAR_AUTOQUIT_FRAMES=0 TOLVAR_AUTOQUIT_TURNS=" +
                                                            std::to_string(kTurns) + " TOLVAR_TURN_LOG='" +
                                                            (demos[i].path() / "turns.log").string() + "'");
    });
  const fs::path silent_log = demos[kSilent].path() / "turns.log";
  const bool reached = wait_for_text(silent_log, "turn " + std::to_string(kStopAtTurn) + " ", 60000);
  const int pid = std::atoi(read_text(demos[kSilent].path() / "tolvar.pid").c_str());
  bool stopped = false;
  if (reached && pid > 0) {
    stopped = kill(pid, SIGSTOP) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopMs));
    kill(pid, SIGCONT);
  }
  for (std::thread& t : runs) t.join();
  ASSERT_TRUE(reached) << read_text(silent_log) << results[kSilent].out << results[kSilent].err;
  ASSERT_TRUE(stopped);

  const std::string trace = read_text(demos[0].path() / "turns.log");
  for (int i = 0; i < kPlayers; ++i) {
    SCOPED_TRACE("machine " + std::to_string(i));
    const LaunchResult& r = results[i];
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Mission results: "), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.err.find("NET_DRV"), std::string::npos) << r.err;
    EXPECT_EQ(read_text(demos[i].path() / "turns.log"), trace) << "other turns than machine 0's";
  }
  // Nobody was dropped: every turn up to the leave ran with all three players, and the
  // worlds stayed alike (the trace's "world" field).
  const std::vector<std::string> lines = text_lines(trace);
  EXPECT_EQ(lines.size(), size_t(kTurns + 2)) << trace;
  const std::regex line_form("turn [0-9]+ players 0,1,2 hash [0-9a-f]{16} world [0-9a-f]{16}");
  for (size_t n = 0; n < lines.size(); ++n) EXPECT_TRUE(std::regex_match(lines[n], line_form)) << lines[n];
}

}  // namespace
