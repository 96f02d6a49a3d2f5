// The base game mode: key file, statistics, the players' results and ends, saves and the
// side statistics line. Single play and the flag game build on these bodies.
#include <cstdio>

#include "controls/commands/command_queue.h"
#include "engine/input/interface_texts.h"
#include "engine/module/error_report.h"
#include "game/census.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/modes/mode_services.h"
#include "game/savegame.h"
#include "interface/text/message_log.h"
#include "units/unit_table.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/players/players.h"
#include "world/players/players_services.h"
#include "world/players/support_groups.h"

namespace {

// Keeps the per-player score, kills and losses, and turns a player's end into bonuses, a message
// and, for the local player, an exit box. Destroyed units, units lost with their container and
// planes shot down all end in the same counters. An end runs through the virtual side_result into
// record_side_result, which a derived mode can call directly to add its own consequences. Message
// values go into numbered slots of g_message_log first, and show_mode_message is called after
// them. The empty bodies are hooks a mode overrides when it has something to do there.
constexpr int32_t TEXT_RESULT = 33;      // + the result
constexpr int32_t TEXT_SIDE_LEFT = 40;   // + the reason
constexpr int32_t TEXT_SIDE_STATS = 48;
constexpr int32_t TEXT_BOX_VICTORY = 52;
constexpr int32_t TEXT_BOX_DEFEAT = 53;
constexpr int32_t TEXT_BOX_DRAW = 54;
constexpr int32_t TEXT_SAVED_SINGLE = 55;
constexpr int32_t TEXT_SAVED_NETWORK = 56;

// Guards every index into the per-player arrays; owners and shooters may lie outside the range,
// and then that half of a count is skipped.
bool valid_player(int player) { return player >= 0 && player < CGAME_PLAYERS; }

// What the player still holds at a victory: its living units, its planes in flight and
// the ready planes of its slots, each at its type's score value.
int32_t holdings_value(int player) {
  int32_t value = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == player && u->is_alive() && u->description) value += u->description->score_value;
  for (int kind = 0; kind < PLANE_KINDS; ++kind) {
    const PLANE_SLOT& slot = g_players[player].planes[kind];
    const PLANE_DESC* plane = static_cast<const PLANE_DESC*>(slot.plane);
    // A slot without a plane type is worth nothing and has no score value to read.
    if (!plane) continue;
    // Two planes in the air and three ready at a score value of 50 add 250.
    value += (air_count_planes(player, kind) + count_ready_planes(&slot)) * plane->score_value;
  }
  return value;
}

}  // namespace

void show_mode_message(int32_t text_id) {
  const char* text = interface_text(text_id);
  // The text is an argument of "%s", so a percent sign in it is not read as a conversion. A
  // missing text becomes an empty one.
  show_game_message(&g_message_log, -1, -1, "%s", text ? text : "");
}

const char* cgame::key_file() { return "cgame\\cgame"; }
int cgame::parse_key(const LINE_TOKENIZER*) { return 0; }

// Both the file name and the parser are virtual, so a mode changes its keys without replacing this
// loop. A line that is no key never reaches parse_key; it and a refused key are reported, and the
// callback still returns 1.
int cgame::load_keys() {
  const char* file = key_file();
  return read_desc_lines(file, [&](LINE_TOKENIZER& tokens, const char*, int got) {
    if (got != DESC_LINE_KEY || !parse_key(&tokens))
      report_error("CGAME", "Error in \"%s\" key: %s\n", file, tokens.lower_text[0]);
    return 1;
  });
}

// The leading :: picks the free function; without it the method would call itself.
int cgame::read_mission_desc() { return ::read_mission_desc(); }
int cgame::on_start() { return 1; }
void cgame::on_end() {}
void cgame::tick() {}

void cgame::clear_statistics() {
  for (int p = 0; p < CGAME_PLAYERS; ++p) {
    for (int c = 0; c < CGAME_CATEGORIES; ++c) kills[p][c] = losses[p][c] = 0;
    score[p] = 0;
  }
}

// A loss to oneself counts for nobody, and a category outside the table is dropped before it can
// index. Owner and destroyer are then checked apart: owner 2 with destroyer -1 gives player 2 a
// loss and nobody a kill.
void cgame::count_loss(int owner, int destroyer, int category, int32_t value) {
  if (owner == destroyer || category < 0 || category >= CGAME_CATEGORIES) return;
  if (valid_player(owner)) ++losses[owner][category];
  if (valid_player(destroyer)) {
    ++kills[destroyer][category];
    score[destroyer] += value;
  }
}

void cgame::unit_destroyed(UNIT* unit) {
  if (!unit || !unit->description) return;
  count_loss(unit->owner, unit->last_damage, unit->description->score_class, unit->description->score_value);
}

void cgame::unit_lost(const UNIT* container, const UNIT_SNAPSHOT* record) {
  if (!container || !record || !record->description) return;
  // The record supplies only the type; owner and last attacker are those of the container that
  // carried the unit.
  count_loss(container->owner, container->last_damage, record->description->score_class,
             record->description->score_value);
}

void cgame::plane_shot_down(int owner, const PLANE_DESC* plane, int shooter) {
  if (owner == shooter) return;
  if (valid_player(owner)) ++losses[owner][CGAME_CATEGORY_AVIA];
  if (valid_player(shooter)) {
    ++kills[shooter][CGAME_CATEGORY_AVIA];
    // An unknown plane type still counts as a kill but scores nothing.
    score[shooter] += plane ? plane->score_value : 0;
  }
}

void cgame::draw_map() {}
void cgame::draw_record(const DRAW_RECORD*) {}
void cgame::draw_minimap(int) {}
void cgame::pointer_at(int, int) {}

void cgame::show_side_stats() {
  if (!g_game.network_play) return;
  const int p = int(g_game.local_player);
  if (!valid_player(p)) return;
  const CENSUS_ROW& row = g_census.rows[p];
  int32_t soonest = 0;
  if (row.pending > 0) {
    // Starts at the largest value so that the first matching record replaces it; countdowns of 900
    // and 400 give 400. With nothing pending the value stays 0.
    soonest = 2147483647;
    for (const REINFORCEMENT* r = g_reinforcements; r; r = r->next)
      if (r->player == p && r->countdown < soonest) soonest = r->countdown;
  }
  // The position here is the message slot, 0 to 6, so the order must match the text's
  // placeholders.
  const int32_t values[] = {p, score[p], row.units, row.weapons, row.queued, row.pending, soonest};
  for (int i = 0; i < 7; ++i) message_log_set_int(&g_message_log, i, values[i]);
  show_mode_message(TEXT_SIDE_STATS);
}

int cgame::setup_starts() {
  clear_statistics();
  return 1;
}

void cgame::check_objects(int, int, int, int) {}
void cgame::add_reserve(uint32_t, int, int, int, int) {}
void cgame::add_plane_award(uint32_t, int, int) {}
void cgame::add_bombs(uint32_t, int, int) {}
void cgame::add_phrase(uint32_t, int) {}

int cgame::bind_groups() {
  // Clears the result and leave kind, so that nothing from an earlier session is carried over.
  local_result = CGAME_NO_RESULT;
  leave_kind = 0;
  return 1;
}

int cgame::start_view() { return 1; }

void cgame::execute_save(int player, const char* name, const uint8_t* identity) {
  if (!valid_player(player)) return;
  const uint8_t state = g_players[player].state;
  if (state != PLAYER_HUMAN && state != PLAYER_PRESENT) return;
  message_log_set_int(&g_message_log, 0, player);
  message_log_set_text(&g_message_log, 8, name ? name : "");
  // The slots are filled before saving, and the message appears only when the save returns 1.
  if (!g_game.network_play) {
    if (save_game_single(name) == 1) show_mode_message(TEXT_SAVED_SINGLE);
  } else if (save_game_multi(name, identity) == 1) {
    show_mode_message(TEXT_SAVED_NETWORK);
  }
}


void cgame::side_result(int player, int result) { record_side_result(player, result); }

// Returns true only when the result was taken. Overrides depend on that to avoid punishing or
// pausing for a refused result.
bool cgame::record_side_result(int player, int result) {
  // A peer's command may carry any byte: only the six results have texts.
  if (!valid_player(player) || result < SIDE_DRAW || result > SIDE_DROPPED) return false;
  if (g_players[player].state != PLAYER_HUMAN) return false;
  // Holdings are valued before retire_player, while units and plane slots are still as the result
  // found them.
  if (result == SIDE_VICTORY) score[player] += holdings_value(player);
  retire_player(player);
  // The win and loss bonuses are statistics every machine keeps alike; only the box is
  // the local player's.
  if (result == SIDE_VICTORY) score[player] += g_misc_desc.winscore;
  if (result == SIDE_DEFEAT) score[player] += g_misc_desc.loosescore;
  if (player == int(g_game.local_player)) {
    local_result = result;
    switch (result) {
      case SIDE_DRAW: open_exit_box(TEXT_BOX_DRAW); break;
      case SIDE_VICTORY: open_exit_box(TEXT_BOX_VICTORY); break;
      case SIDE_DEFEAT: open_exit_box(TEXT_BOX_DEFEAT); break;
      // Quitting opens no box: it queues the quit and is remembered as a defeat, as are the
      // remaining results.
      case SIDE_QUIT: cmd_queue_quit(); local_result = SIDE_DEFEAT; break;
      default: local_result = SIDE_DEFEAT; break;
    }
  }
  message_log_set_int(&g_message_log, 0, player);
  // The texts lie in result order, so result 2 shows text 35.
  show_mode_message(TEXT_RESULT + result);
  return true;
}

void cgame::side_left(int player, uint32_t reason) {
  if (!valid_player(player)) return;
  const uint8_t state = g_players[player].state;
  if (state == PLAYER_EMPTY || state == PLAYER_REMOVED) return;
  // The result must come before the removal, because record_side_result accepts only a player
  // still in the human state. For other states it does nothing, yet the removal and the message
  // below still happen.
  side_result(player, SIDE_LEFT);
  remove_player(player);
  message_log_set_int(&g_message_log, 0, player);
  // Reasons above 5 share the last text: reason 9 shows text 45.
  show_mode_message(TEXT_SIDE_LEFT + int32_t(reason > 5 ? 5 : reason));
}

void cgame::report_end(int result, int kind) {
  // A kind of -1 leaves leave_kind untouched. With a real kind, a local player who is no longer
  // human has no result to send, so only the quit is queued.
  if (kind != -1) {
    leave_kind = kind;
    if (g_players[g_game.local_player % CGAME_PLAYERS].state != PLAYER_HUMAN) {
      cmd_queue_quit();
      return;
    }
  }
  // The result is queued as a command and not applied here, so scores do not change in this call.
  cmd_queue_session(uint8_t(result));
}

const char* cgame::tag() const { return "cgame"; }
