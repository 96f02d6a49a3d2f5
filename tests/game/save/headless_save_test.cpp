// Headless saves of the real launcher: TOLVAR_SAVE_TURNS makes the local player save
// through the command stream; LoadGame resumes that save and the turn trace goes on.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "demo_fixture.h"

namespace {

using namespace demo_fixture;

std::map<uint32_t, std::string> turn_lines(const fs::path& path) {
  std::map<uint32_t, std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    uint32_t turn = 0;
    if (std::sscanf(line.c_str(), "turn %u", &turn) == 1) lines[turn] = line;
  }
  return lines;
}

TEST(SavegameProcess, AHeadlessSaveResumesWhereItWasSaved) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const fs::path a = demo.path() / "a.log", b = demo.path() / "b.log";
  const LaunchResult saved = run_tolvar(demo.path(), "TOLVAR_AUTOQUIT_FRAMES=0 TOLVAR_SAVE_TURNS=30 "
                                                     "TOLVAR_AUTOQUIT_TURNS=60 TOLVAR_TURN_LOG='" + a.string() + "'");
  ASSERT_EQ(saved.status, 0) << saved.err;
  ASSERT_TRUE(fs::exists(demo.path() / "saves" / "AUTO30.sss")) << saved.out;
  EXPECT_TRUE(fs::exists(demo.path() / "XCHNG" / "menu.sav"));
  set_frontend_key(demo.path() / "PolTest.ini", "LoadGame", "AUTO30");
  const LaunchResult loaded = run_tolvar(demo.path(), "TOLVAR_AUTOQUIT_FRAMES=0 TOLVAR_AUTOQUIT_TURNS=60 "
                                                      "TOLVAR_TURN_LOG='" + b.string() + "'");
  EXPECT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.err.find("SAVER"), std::string::npos) << loaded.err;
  EXPECT_NE(loaded.out.find("saved game"), std::string::npos) << loaded.out;
  const auto lines_a = turn_lines(a), lines_b = turn_lines(b);
  ASSERT_FALSE(lines_b.empty());
  // The save command queued after turn 30 runs in turn 31: the loaded game goes on at 32.
  EXPECT_EQ(lines_b.begin()->first, 32u);
  EXPECT_EQ(lines_b.rbegin()->first, lines_a.rbegin()->first);
  EXPECT_EQ(lines_b.size(), size_t(lines_a.rbegin()->first - 31));
  // Every line after the save, the world hash included, is the uninterrupted game's.
  for (const auto& [turn, line] : lines_b) {
    ASSERT_TRUE(lines_a.count(turn)) << "turn " << turn;
    EXPECT_EQ(line, lines_a.at(turn)) << "turn " << turn;
  }
}

}  // namespace
