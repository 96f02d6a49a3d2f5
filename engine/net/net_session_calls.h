// The game session's operations that the network transport and turn logic call out to.
#pragma once
#include <cstdint>

// Encodes the local command queue into this turn's block and hands it to
// net_send_command_stream; called at the first tick of every turn.
void cmd_stream_encode();
// Executes one player's block of the turn (bytes start with the 2-byte check value).
void cmd_stream_execute(int slot, const uint8_t* bytes, uint32_t length);
// Handles one private message; data[0] is its kind, always below 0x80.
void handle_private_message(int slot, const uint8_t* data, uint32_t length);
// The game mode's operation for a player that leaves: reason 0 check mismatch, 1 silent, 2 left.
void cgame_side_left(int slot, uint32_t reason);
// The player-drop panel: opened (when closed) while some player lags, closed when none does.
void open_player_drop();
void close_player_drop();
// The panel's vote mask over net indices: the players the local user chose to drop.
uint32_t player_drop_vote_mask();
// The state of a player record (0 empty, 1 human, 2 computer, 3 present without command, 4 removed).
int player_record_state(int slot);
// The hash of the synchronised world after a turn's blocks ran (the turn trace's
// "world" field); computed only while the trace is kept.
uint64_t world_state_hash();
