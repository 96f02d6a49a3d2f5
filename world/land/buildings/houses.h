// What the houses give the house unit: damage levels, damage-state changes and the
// blocked quarters under a house.
#pragma once
#include <cstdint>

struct UNIT;

// 0 .. 3 for the health against the hp of the kind's four states: 3 at most hp3, 2 at
// most hp3 + hp2, 1 at most hp3 + hp2 + hp1, else 0. 0 for a site not in use.
int get_house_damage_level(int site, int health);
// Stores a new damage state of the site (the house unit's part) for the tests and callers
// that have none of their own.
void set_house_damage_state(int site, int state);
// After the house unit stored a new state (changed 1): cells open at the open state, the
// pictures follow when the local side sees the house, explosions and sound once a tick.
void apply_house_damage_state(int site, int changed, int player);
// The OR of the blocked-quarter bits of the house's cells (within 5 of the site cell).
int collect_house_cell_bits(int site);
// The site's damage state and the state its pictures show; -1 for a site not in use.
int house_state(int site);
int house_seen_state(int site);
