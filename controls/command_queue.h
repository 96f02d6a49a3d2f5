// The local command queue: what the local player does waits here until the next turn's
// block carries it to every machine.
#pragma once

// Queues the leave command: every machine runs it at the end of the turn whose block
// carries it, and the local player's drop starts there.
void cmd_queue_quit();
// Empties the queue (every session start: nothing queued in an earlier one travels).
void cmd_queue_clear();
