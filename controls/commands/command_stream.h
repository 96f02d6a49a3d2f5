// The per-turn COMMAND_STREAM block: the local queue encoded at the first tick of a
// turn, every player's block decoded and run at its last tick on every machine alike.
// cmd_stream_encode and cmd_stream_execute are declared with the transport's call-outs
// (engine/net/net_session_calls.h).
#pragma once
#include <cstdint>

#include "controls/commands/command_queue.h"

// 64 unit commands, each with a full delta, a point and a parameter; no other entry is
// longer than one of those.
constexpr uint32_t COMMAND_STREAM_MAX = 2 + COMMAND_QUEUE_SIZE * 139;
constexpr int COMMAND_PLAYERS = 12;

// The selection set each player's stream last carried; the same on every machine.
extern uint8_t g_command_selections[COMMAND_PLAYERS][COMMAND_SELECTION_BYTES];
// One 1024-bit set per player (13 with nobody): incoming delta bytes are ANDed with it,
// so that a unit gone during the turn is not marked by the turn's commands.
extern uint8_t g_selection_filter[13 * COMMAND_SELECTION_BYTES];

// Blocks refused whole because an entry broke the stream's bounds.
extern uint32_t g_refused_command_streams;

// Writes the local queue's block into out (COMMAND_STREAM_MAX bytes), stepping the
// synchronised generator once for the check value; answers the length. The queue is
// emptied and the filter re-armed.
uint32_t cmd_stream_build(uint8_t* out);
// Whether every entry of the block lies wholly inside it by the decoder's rules: deltas
// within the 128 bytes, save names of 1 to 14 bytes ending with their NUL in the block.
int cmd_stream_well_formed(const uint8_t* bytes, uint32_t length);
// Clears the unit's bit in the filter until the next encoding.
void selection_filter_forget(UNIT_ID id);
// Selections zeroed, filter armed.
void command_stream_reset();
