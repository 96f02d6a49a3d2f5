// A player's result and leave as the command stream brings them, and the local end the
// rules queue.
#include "game/game_state.h"
#include "game/rules_fixture.h"

namespace rules_test {
namespace {

// Feeds results and leaves straight into the game modes, as the command stream would, and checks
// the player's state, score, message boxes and units. A first result retires the player, and that
// state makes later ones harmless. The mode's own end takes the other direction: it changes no
// player, but queues a command that carries the result or the leave.
class SideResult : public RulesTest {
 protected:
  // The commands the local end queued: (code, sub-kind, value).
  static std::vector<std::array<int, 3>> queued() {
    std::vector<std::array<int, 3>> list;
    for (uint32_t i = 0; i < g_user_client.count; ++i) {
      const USER_COMMAND& c = g_user_client.entries[i];
      list.push_back({c.code, c.x, c.y});
    }
    return list;
  }
};

// Victory pays for what the player owns, two units at 7 each, plus 1000, giving 1014; defeat pays
// a flat 10. Player 1's extra unit shows that other players' holdings do not count. Only the local
// player's result opens a box or sets local_result, and only result 3 queues a leave command.
TEST_F(SideResult, TheLocalPlayersResultOpensItsBoxAndCountsOnce) {
  const struct {
    const char* what;
    int player, result;
    int state;                 // the player's state afterwards
    int local_result;
    std::vector<int> boxes;
    int score;
    bool quits;                // the leave command queued
  } cases[] = {
      {"draw", 0, 0, PLAYER_PRESENT, 0, {54}, 0, false},
      {"victory: holdings and the win bonus", 0, 1, PLAYER_PRESENT, 1, {52}, 2 * 7 + 1000, false},
      {"defeat: the loss bonus", 0, 2, PLAYER_PRESENT, 2, {53}, 10, false},
      {"gives up: leaves", 0, 3, PLAYER_PRESENT, 2, {}, 0, true},
      {"left", 0, 4, PLAYER_PRESENT, 2, {}, 0, false},
      {"dropped", 0, 5, PLAYER_PRESENT, 2, {}, 0, false},
      {"no such result", 0, 6, PLAYER_HUMAN, CGAME_NO_RESULT, {}, 0, false},
      {"another player's victory", 2, 1, PLAYER_PRESENT, CGAME_NO_RESULT, {}, 2 * 7 + 1000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_boxes.clear();
    cmd_queue_clear();
    // Every case needs players still in play, since the previous one retired one of them.
    for (int p = 0; p < 4; ++p) g_players[p].state = PLAYER_HUMAN;
    cgame* mode = use<cgame>();
    unit_of(c.player, 12);
    unit_of(c.player, 12);
    unit_of(1, 12);
    mode->side_result(c.player, c.result);
    // Were it counted again, the score would double and a second box would open.
    mode->side_result(c.player, c.result);   // a repeated result finds the player retired
    EXPECT_EQ(g_players[c.player].state, c.state);
    EXPECT_EQ(mode->local_result, c.local_result);
    EXPECT_EQ(g_boxes, c.boxes);
    EXPECT_EQ(mode->score[c.player], c.score);
    EXPECT_EQ(queued().size(), size_t(c.quits ? 1 : 0));
    free_units();
  }
  cgame* mode = use<cgame>();
  mode->side_result(12, 1);
  mode->side_result(-1, 1);
  EXPECT_EQ(g_players[12].state, PLAYER_EMPTY) << "players outside 0 .. 11 are ignored";
}

// In single play a result raises the pause flag once. In the flag game the way of ending decides
// what happens to the units: a defeat destroys them, a leave gives them to a team-mate. Queued
// support and planes are lost in both cases.
TEST_F(SideResult, SinglePlayPausesAndTheFlagGameEndsThePlayersUnits) {
  cgame* single = use<cgame_single>();
  single->side_result(1, 2);
  EXPECT_EQ(g_game.pause_flags, uint32_t(PAUSE_BY_RESULT));
  // Clearing the flag by hand makes a second pause visible, should the repeated result cause one.
  g_game.pause_flags = 0;
  single->side_result(1, 2);
  EXPECT_EQ(g_game.pause_flags, 0u) << "a result already recorded pauses nothing";

  const struct {
    const char* what;
    int result;
    int owner_after;   // of the leaving player 1's unit: destroyed (-1) or handed to 0
  } cases[] = {{"defeat destroys", 2, -1}, {"a leave hands over to the team", 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int p = 0; p < 4; ++p) g_players[p].state = PLAYER_HUMAN;
    cgame_flags* flags = use<cgame_flags>();
    flags->countdown = 500;
    // The leaving player has to be the local one for the countdown check; otherwise its result
    // would not concern this machine's countdown.
    g_game.local_player = 1;
    units_test::no_entry_points();
    units_test::own_entry_point(2, 0, 5, 5);   // player 0 is its team-mate by its entry point
    unit_of(1, 12);
    queue_support_unit(&queued_, 1, 3, 0);
    add_planes(&g_players[1].planes[0], 2);
    flags->side_result(1, c.result);
    std::vector<int> owners;
    // A destroyed unit can still be linked in the table, so only living ones are collected.
    for (UNIT* v = g_unit_table.first; v; v = v->next_unit)
      if (v->is_alive()) owners.push_back(v->owner);
    EXPECT_EQ(owners, c.owner_after < 0 ? std::vector<int>{} : std::vector<int>{c.owner_after});
    EXPECT_EQ(g_support_queues[1].first, nullptr) << "its support is cancelled";
    EXPECT_EQ(count_slot_planes(&g_players[1].planes[0]), 0);
    EXPECT_EQ(flags->countdown, -1) << "the local player's countdown stops";
    g_game.local_player = 0;
    free_units();
  }
}

// Leaving is ignored for a slot that is empty or already removed. Otherwise the player ends as
// removed and is dropped from the others' ally masks. When the local player leaves, it is recorded
// as a defeat, but no box is opened.
TEST_F(SideResult, ALeavingPlayerLosesOnceAndIsRemoved) {
  cgame* mode = use<cgame>();
  for (int state : {PLAYER_EMPTY, PLAYER_REMOVED}) {
    g_players[5].state = uint8_t(state);
    mode->side_left(5, 2);
    EXPECT_EQ(g_players[5].state, state) << "nobody there to leave";
  }
  g_ally_masks[0] |= 1u << 1;
  mode->side_left(1, 2);
  EXPECT_EQ(g_players[1].state, PLAYER_REMOVED);
  EXPECT_EQ(g_ally_masks[0] & (1u << 1), 0u);
  mode->side_left(0, 1);   // the local player
  EXPECT_EQ(mode->local_result, SIDE_DEFEAT);
  EXPECT_TRUE(g_boxes.empty());
  // Player numbers outside the table must return before any array is indexed.
  mode->side_left(13, 0);
  mode->side_left(-4, 0);
}

// The first argument is the result and the second the leave kind, where -1 keeps the present kind.
// The player's state at the moment of the call selects the command: a result while in command, a
// leave with value 0 afterwards.
TEST_F(SideResult, TheLocalEndTravelsAsACommand) {
  cgame* mode = use<cgame>();
  mode->report_end(1, -1);
  EXPECT_EQ(mode->leave_kind, 0);
  mode->report_end(2, 2);   // still in command: the result, with the leave kind kept
  EXPECT_EQ(mode->leave_kind, 2);
  g_players[0].state = PLAYER_PRESENT;
  mode->report_end(0, 1);   // no longer in command: the leave
  EXPECT_EQ(mode->leave_kind, 1);
  const std::vector<std::array<int, 3>> expected = {
      {CMD_SESSION, SESSION_RESULT, 1}, {CMD_SESSION, SESSION_RESULT, 2}, {CMD_SESSION, SESSION_LEAVE, 0}};
  EXPECT_EQ(queued(), expected);
}

}  // namespace
}  // namespace rules_test
