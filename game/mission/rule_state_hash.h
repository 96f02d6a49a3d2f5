// The rule state that every machine keeps alike, folded into the world's hash: the
// statistics, the flag game's scan and groups, the mission state and script memory, the
// group records and the census. The local player's own values stay out.
#pragma once
#include <cstdint>

// FNV-1a (64-bit) of the rule state, field by field, continuing from h.
uint64_t rule_state_hash(uint64_t h);
