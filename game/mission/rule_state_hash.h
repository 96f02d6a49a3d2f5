// The rule state that every machine keeps alike, folded into the world's hash: the
// statistics, the flag game's scan and groups, the mission state and script memory, the
// group records and the census. The local player's own values stay out.
#pragma once
#include <cstdint>

// FNV-1a (32-bit) of the rule state, field by field, continuing from h.
uint32_t rule_state_hash(uint32_t h);
