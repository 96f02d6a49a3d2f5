// The whole round of a save: written by the save command's writer, prepared by the front
// end, loaded by the session start and saved again.
#include <gtest/gtest.h>

#include "controls/commands/command_queue.h"
#include "game/game_mode.h"
#include "game/mission/mission_state.h"
#include "save_fixture.h"
#include "units/unit_table.h"
#include "world/players/phrases.h"
#include "world/players/support_groups.h"

namespace {

using namespace save_fixture;

class Savegame : public SaveSession {};

// Player 0's living units are sent to a cell through the command queue.
void move_player_units(int x, int y) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == 0 && u->is_alive()) u->flags |= UF_SELECTED;
  cmd_queue_add_xy(73, uint16_t(x * 32), uint16_t(y * 32));
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->flags &= uint16_t(~UF_SELECTED);
}

TEST_F(Savegame, ASaveLoadedAndSavedAgainIsTheSameBytes) {
  start_mission();
  move_player_units(30, 30);
  play(60);
  move_player_units(20, 36);
  play(60);
  // What the body must carry: a running timer, a finished script, a phrase, and a
  // reinforcement on its way.
  bool timer = false, finished = false, phrase = false;
  for (uint32_t t : g_script_memory.timers) timer |= t > g_game.game_tick;
  for (int32_t i = 0; i < g_mission.script_count; ++i) finished |= !g_mission.scripts[i].words;
  for (const PHRASE& p : g_phrases) phrase |= p.lines[0] != nullptr;
  EXPECT_TRUE(timer && finished && phrase);
  SUPPORT_GROUP* group = nullptr;
  for (SUPPORT_GROUP* g : g_support_groups)
    if (g && g->unit_count && !group) group = g;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(add_reinforcement(0, group, 0, 1, 400), 1) << last_report();
  ASSERT_EQ(save_game_single("A.sss"), 1) << last_report();
  prepare(save_path("A.sss"));
  ASSERT_EQ(start_saved(), 1) << last_report();
  ASSERT_EQ(save_game_single("B.sss"), 1) << last_report();
  const std::vector<uint8_t> a = unpacked(save_path("A.sss")), b = unpacked(save_path("B.sss"));
  ASSERT_EQ(a.size(), b.size());
  size_t first = 0;
  while (first < a.size() && a[first] == b[first]) ++first;
  EXPECT_EQ(first, a.size()) << "first difference at byte " << first;
  EXPECT_EQ(reports(), 0u) << last_report();
}

size_t files_in(const fs::path& folder) {
  size_t n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) n += entry.is_regular_file();
  return n;
}

TEST_F(Savegame, OnlyNamesOfTheEditBoxsSetAndTheModesExtensionAreWritten) {
  start_mission();
  const struct {
    const char* name;
    int written;
  } cases[] = {{"QUICK.sss", 1},       {"A-B_C !9.sss", 1}, {"../X.sss", 0}, {"A/B.sss", 0},  {"ABCDEFGHIJK.sss", 0},
               {".sss", 0},            {"QUICK.sms", 0},    {"quick.sss", 0}, {"QUICK", 0}, {"QUICK.sss/", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    error_report_trace_reset();
    const size_t before = files_in(demo_.path());
    EXPECT_EQ(save_game_single(c.name), c.written);
    if (c.written) {
      EXPECT_EQ(reports(), 0u) << last_report();
      EXPECT_TRUE(fs::exists(save_path(c.name)));
    } else {
      EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
      EXPECT_EQ(files_in(demo_.path()), before);
    }
  }
}

TEST_F(Savegame, WithoutTheSaveFolderTheSaveIsReportedAndNotAnnounced) {
  start_mission();
  fs::remove_all(demo_.path() / "saves");
  const uint8_t identity[16] = {1, 2, 3};
  g_game.game_mode->execute_save(0, "QUICK.sss", identity);
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
  EXPECT_NE(last_report().find("Can't create savegame"), std::string::npos) << last_report();
  for (const std::string& line : message_lines()) EXPECT_EQ(line.find("saved"), std::string::npos) << line;
  // With the folder the same command saves and says so.
  fs::create_directories(demo_.path() / "saves");
  error_report_trace_reset();
  g_game.game_mode->execute_save(0, "QUICK.sss", identity);
  EXPECT_EQ(reports(), 0u) << last_report();
  bool announced = false;
  std::string shown;
  for (const std::string& line : message_lines()) {
    announced |= line.find("Game saved") != std::string::npos;
    shown += line + "|";
  }
  EXPECT_TRUE(announced) << shown;
}

TEST_F(Savegame, TheMenusQuickLoadEndsTheGameForTheFrontEndsLoad) {
  start_mission();
  menu_request_save("QUICK");
  play(12);
  ASSERT_TRUE(fs::exists(save_path("QUICK.sss"))) << last_report();
  menu_request_load("QUICK");
  EXPECT_STREQ(context_.save_name, "QUICK");
  EXPECT_GT(play_until_local_player_removed(), 0);
  KorModule_Done();
  started_ = false;
  EXPECT_EQ(context_.result_code, 4);
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
