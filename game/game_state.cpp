// The running game's shared state and the small operations on it.
#include "game/game_state.h"

#include "controls/commands/command_queue.h"
#include "controls/selection.h"
#include "engine/input/interface_texts.h"
#include "engine/net/net_driver.h"
#include "engine/sound/cd_music.h"
#include "interface/overlays/clock_overlay.h"
#include "interface/text/message_log.h"
#include "world/players/players.h"

GAME_STATE g_game = {};

namespace {
constexpr int32_t TEXT_PAUSED = 49;
constexpr int32_t TEXT_RESUMED = 50;
constexpr uint32_t DOUBLE_CLICK_GUARD_MS = 10000;

// Null for a slot number beyond the table; both callers count that as not playing.
const PLAYER_RECORD* local_record() {
  return g_game.local_player < PLAYER_RECORDS ? &g_players[g_game.local_player] : nullptr;
}
}  // namespace

// Not the opposite of local_player_not_playing: in state PLAYER_PRESENT both return 1, since that
// player still plays but is not in command.
int local_player_playing() {
  const PLAYER_RECORD* player = local_record();
  return player && (player->state == PLAYER_HUMAN || player->state == PLAYER_PRESENT);
}

int is_network_play() { return g_game.network_play != 0; }

void local_player_leave() {
  const NET_DRV& d = net_machine().drv;
  // A countdown of 0 or more means the drop has begun, so no second quit is queued.
  if (!(d.active & (1u << d.local)) || d.players[d.local].drop_countdown >= 0) return;
  cmd_queue_quit();
}

int local_player_not_playing() {
  const PLAYER_RECORD* player = local_record();
  return !player || player->state != PLAYER_HUMAN;
}

uint32_t music_track_mask_get() { return g_music.mask; }
void music_track_mask_set(uint32_t mask) { g_music.mask = mask; }

void set_current_player() {
  g_game.local_player = g_game.network_play == 1 ? net_machine().session.local_slot : 0;
  // Also catches a negative slot, which turns into a huge unsigned number.
  if (g_game.local_player >= PLAYER_COUNT) g_game.local_player = 0;
  // The mask keeps the shift inside the byte: side 3 gives 8.
  g_game.local_side_bit = uint8_t(1u << (g_players[g_game.local_player].side & 7));
  // Uses frame_time, so that must be stamped before this call. Unsigned wrap does no harm: the
  // difference is still 10000 ms.
  selection_reset(g_game.frame_time - DOUBLE_CLICK_GUARD_MS);
}

void set_game_paused_by_player(int player, int on) {
  if (player < 0 || player >= PLAYER_COUNT || g_players[player].state != PLAYER_HUMAN) return;
  const bool paused = (g_game.pause_flags & PAUSE_BY_PLAYER) != 0;
  // Leaving on an equal state is what lets the XOR below act as a set or a clear. The menu and
  // result bits are not touched.
  if ((on != 0) == paused) return;
  g_game.pause_flags ^= PAUSE_BY_PLAYER;
  if (on) pause_mark_show();
  else pause_mark_hide();
  message_log_set_int(&g_message_log, 0, player);
  const char* text = interface_text(on ? TEXT_PAUSED : TEXT_RESUMED);
  show_game_message(&g_message_log, -1, -1, "%s", text ? text : "");
}
