// The hash of the synchronised world that every turn's trace line carries: what two
// machines of one game, two builds or a game and its reload must have alike. Nothing
// that only one machine has (the view, the selection, screen records, highlights, the
// local generator) goes into it.
#pragma once
#include <cstdint>

// 64-bit FNV-1a, field by field in little-endian order (never a record's padding), over
// the game tick, the synchronised generator, every unit's save block in list order
// (references as a save's identities, flag bits 8 to 13 masked), the occupancy, unit-id,
// planning and flag layers, the live shots, the air wings with their planes and the
// players' plane countdowns, and the rules' state (statistics, flags, scripts, groups and
// census).
uint64_t world_state_hash();
