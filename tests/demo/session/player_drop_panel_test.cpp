// The player-drop panel as a window of the running demo session with its own pdrop.dat:
// rows, toggles and votes through the window manager, while the transport's view of the
// players is set by hand (three network slots whose players are not numbered like them).
#include <gtest/gtest.h>

#include <string>

#include "controls/game_menu.h"
#include "controls/input_pump.h"
#include "controls/menu/player_drop.h"
#include "engine/input/input.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "interface/resources/user_palette.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/windows/window_manager.h"
#include "tests/demo/session_fixture.h"
#include "world/players/players.h"

namespace {

using namespace session_fixture;

constexpr uint32_t PDRP = make_tag("PDRP");
// Net slot 0 is the local "Commander" (player 0); slot 1 holds player 2 ("Ally") and slot
// 2 player 1 ("Enemy").
constexpr int32_t ALLY_SLOT = 1, ENEMY_SLOT = 2;
constexpr uint8_t OFF_DISABLED = 0, ON_DISABLED = 1, OFF_ENABLED = 2, ON_ENABLED = 3;

class PlayerDropPanel : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    saved_ = net_machine();
    for (int p = 1; p <= 2; ++p) saved_states_[p] = g_players[p].state;
    fake_players();
  }
  static void fake_players() {
    NET_MACHINE& m = net_machine();
    m.drv.active = 0b111;
    m.drv.local = 0;
    m.session.net_to_slot[ALLY_SLOT] = 2;
    m.session.net_to_slot[ENEMY_SLOT] = 1;
    for (int p = 1; p <= 2; ++p) g_players[p].state = PLAYER_PRESENT;
  }
  void TearDown() override {
    close_player_drop();
    NET_MACHINE& m = net_machine();
    m.drv.active = saved_.drv.active;
    m.drv.local = saved_.drv.local;
    m.drv.lagging = saved_.drv.lagging;
    m.drv.silent = saved_.drv.silent;
    for (int n = 0; n < NET_PLAYERS; ++n) {
      m.drv.players[n].reported_mask = saved_.drv.players[n].reported_mask;
      m.session.net_to_slot[n] = saved_.session.net_to_slot[n];
    }
    for (int p = 1; p <= 2; ++p) g_players[p].state = saved_states_[p];
    KorModule_Done();
    SessionTest::TearDown();
  }
  static void silent(uint32_t mask) { net_machine().drv.lagging = net_machine().drv.silent = mask; }
  // The interface alone: no game frame, whose lag check would judge the made-up players.
  static void interface_frame(uint32_t ms = 40) {
    g_now += ms;
    interface_input_pump();
    windows_update(0);
  }
  static PLAYER_DROP_PANEL* panel() { return dynamic_cast<PLAYER_DROP_PANEL*>(window_find_by_id(PDRP)); }
  static CONTROL* control(int32_t id) { return panel_find_control(panel(), id); }
  static MN_CBUTTON* toggle(int32_t slot, int32_t voter) {
    return dynamic_cast<MN_CBUTTON*>(control(pdrop_toggle_id(slot, voter)));
  }
  // A left click in the middle of a control's rectangle (panel coordinates).
  static void click(int32_t id) {
    const int32_t* r = panel_rect_at(panel(), uint32_t(id));
    ASSERT_NE(r, nullptr);
    const int32_t x = r[0] + 4, y = r[1] + 4;
    input_event_push(PDRP, REGION_LEFT_DOWN, x, y);
    input_event_push(PDRP, REGION_LEFT_UP, x, y);
  }
  NET_MACHINE saved_{};
  uint8_t saved_states_[3] = {};
};

TEST_F(PlayerDropPanel, RowsNameThePlayersOfTheirSlotsAndOnlyTheSilentOnesGetToggles) {
  silent(1u << ENEMY_SLOT);
  net_machine().drv.players[ALLY_SLOT].reported_mask = 1u << ENEMY_SLOT;
  open_player_drop();
  ASSERT_NE(panel(), nullptr);
  interface_frame();
  const struct {
    int32_t slot;
    const char* name;
    int32_t player;
  } rows[] = {{0, "Commander", 0}, {ALLY_SLOT, "Ally", 2}, {ENEMY_SLOT, "Enemy", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.slot);
    auto* name = dynamic_cast<MN_TEXT*>(control(pdrop_name_id(row.slot)));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name->text, nullptr);
    EXPECT_EQ(std::string(name->text), row.name);
    EXPECT_EQ(name->colours[1], g_user_palette[USER_PALETTE_PLAYER_FIRST + row.player]);
    for (int32_t voter = 0; voter < PDROP_SLOTS; ++voter) {
      // Only the silent player's row, and only the voters that are heard.
      const bool wanted = row.slot == ENEMY_SLOT && voter != ENEMY_SLOT && voter < 3;
      EXPECT_EQ(toggle(row.slot, voter) != nullptr, wanted) << voter;
    }
  }
  // The local voter's toggle is live and shows its vote; the other's shows its report.
  EXPECT_EQ(toggle(ENEMY_SLOT, 0)->picture_index, OFF_ENABLED);
  EXPECT_EQ(toggle(ENEMY_SLOT, ALLY_SLOT)->picture_index, ON_DISABLED);
  net_machine().drv.players[ALLY_SLOT].reported_mask = 0;
  interface_frame();
  EXPECT_EQ(toggle(ENEMY_SLOT, ALLY_SLOT)->picture_index, OFF_DISABLED);

  // A player leaving the game (state 4) loses its row; a player number past 11 has none.
  g_players[2].state = PLAYER_REMOVED;
  interface_frame();
  EXPECT_EQ(control(pdrop_name_id(ALLY_SLOT)), nullptr);
  EXPECT_EQ(toggle(ENEMY_SLOT, ALLY_SLOT), nullptr) << "a voter who left";
  g_players[2].state = PLAYER_PRESENT;
  net_machine().drv.active |= 1u << 3;
  net_machine().session.net_to_slot[3] = PLAYER_COUNT;
  interface_frame();
  EXPECT_EQ(control(pdrop_name_id(3)), nullptr);
  EXPECT_NE(control(pdrop_name_id(ALLY_SLOT)), nullptr);
  net_machine().drv.active &= ~(1u << 3);
  net_machine().session.net_to_slot[3] = -1;

  // Recovered: its toggles go at the next tick, its name stays.
  silent(0);
  interface_frame();
  EXPECT_NE(control(pdrop_name_id(ENEMY_SLOT)), nullptr);
  for (int32_t voter = 0; voter < PDROP_SLOTS; ++voter) EXPECT_EQ(toggle(ENEMY_SLOT, voter), nullptr) << voter;
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(PlayerDropPanel, ClicksFlipOnlyTheLocalVoteAndTheDeadlineVotesForEverySilentPlayer) {
  silent(1u << ENEMY_SLOT);
  net_machine().drv.players[ALLY_SLOT].reported_mask = 1u << ENEMY_SLOT;
  open_player_drop();
  ASSERT_NE(panel(), nullptr);
  interface_frame();
  ASSERT_NE(toggle(ENEMY_SLOT, 0), nullptr);
  click(pdrop_toggle_id(ENEMY_SLOT, 0));
  interface_frame();   // the click, and the toggle's notice
  EXPECT_EQ(player_drop_vote_mask(), 1u << ENEMY_SLOT);
  interface_frame();
  EXPECT_EQ(toggle(ENEMY_SLOT, 0)->picture_index, ON_ENABLED);
  // The other voter's toggle neither moves under a click nor counts when its id is posted.
  click(pdrop_toggle_id(ENEMY_SLOT, ALLY_SLOT));
  input_event_push(INPUT_ID_CONTROL, PDRP, pdrop_toggle_id(ENEMY_SLOT, ALLY_SLOT), 0);
  interface_frame();
  interface_frame();
  EXPECT_EQ(player_drop_vote_mask(), 1u << ENEMY_SLOT);
  EXPECT_EQ(toggle(ENEMY_SLOT, ALLY_SLOT)->picture_index, ON_DISABLED);
  click(pdrop_toggle_id(ENEMY_SLOT, 0));
  interface_frame();
  EXPECT_EQ(player_drop_vote_mask(), 0u);

  // At the deadline the vote holds every active silent slot, whatever was chosen; the
  // clock stops at 0. A second open keeps the deadline.
  silent((1u << ENEMY_SLOT) | (1u << 5));   // slot 5 is not in the game
  const uint32_t deadline = g_player_drop.deadline;
  interface_frame(PDROP_COUNTDOWN_MS / 2);
  open_player_drop();
  EXPECT_EQ(g_player_drop.deadline, deadline);
  EXPECT_EQ(panel()->clock.value, int32_t((deadline - g_now) * 25 / 1000));
  EXPECT_EQ(player_drop_vote_mask(), 0u);
  g_now = deadline - 40;
  interface_frame();
  EXPECT_EQ(player_drop_vote_mask(), 1u << ENEMY_SLOT);
  EXPECT_EQ(panel()->clock.value, 0);
  click(pdrop_toggle_id(ENEMY_SLOT, 0));
  interface_frame();
  interface_frame();
  EXPECT_EQ(player_drop_vote_mask(), 1u << ENEMY_SLOT) << "the deadline's vote stands";
  close_player_drop();
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(g_player_drop.vote_mask, 0u);
  EXPECT_EQ(reports(), 0u) << last_report();
}

// A panel picture of no rows: one report, no window, but the countdown and the votes run
// as without the pack.
TEST_F(PlayerDropPanel, APanelPictureNoWindowCanTakeIsReportedOnceAndTheCountdownRuns) {
  KorModule_Done();
  const fs::path pack = demo_.path() / "data" / "pdrop.dat";
  std::vector<uint8_t> file = read_bytes(pack);
  ASSERT_GE(file.size(), 4u + 5 * 4);
  // Record 3's header: offsets, then a height of 0.
  const uint32_t at = u32_at(file, 4 + 4 * 3);
  ASSERT_LT(at + 9, file.size());
  file[at + 6] = file[at + 7] = 0;
  write_bytes(pack, file);
  copy_mission();
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  fake_players();
  silent(1u << ENEMY_SLOT);
  const uint32_t seen = reports();
  open_player_drop();
  EXPECT_EQ(reports(), seen + 1);
  EXPECT_EQ(std::string(error_report_trace().last_tag), "I_GRAPH");
  EXPECT_EQ(panel(), nullptr);
  EXPECT_EQ(g_player_drop.open, 1);
  for (int i = 0; i < 5; ++i) {
    interface_frame();
    open_player_drop();   // as the lag check does every frame
  }
  EXPECT_EQ(reports(), seen + 1);
  player_drop_toggle(pdrop_toggle_id(ENEMY_SLOT, 0));
  EXPECT_EQ(player_drop_vote_mask(), 1u << ENEMY_SLOT);
  g_now = g_player_drop.deadline;
  player_drop_toggle(pdrop_toggle_id(ENEMY_SLOT, 0));
  EXPECT_EQ(player_drop_vote_mask(), 1u << ENEMY_SLOT);
}

}  // namespace
