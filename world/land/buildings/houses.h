// What the houses give the house unit: its kind's data, damage levels, damage-state
// changes, and the blocked quarters and fog bits under a house.
#pragma once
#include <cstdint>

#include "world/descriptions/unit_desc.h"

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
// The OR of the low four fog bits (the sides that see them) of the same cells.
int collect_house_fog_bits(int site);

// One occupant place of a house kind: the window's quarter turn, the firing position
// (pixels from the site) and the muzzle offset.
struct HOUSE_PLACE_INFO {
  uint8_t window;
  int16_t fire_x, fire_y;
  int16_t muzzle_x, muzzle_y;
};
// What the house unit reads of its site and kind.
struct HOUSE_KIND_INFO {
  int32_t site_x, site_y;          // pixels
  int32_t places;                  // 0 .. 16
  int32_t entry_dx, entry_dy;      // cells from the site cell
  HOUSE_PLACE_INFO place[16];
  int32_t destroyed_state;         // 1 .. 4
  int32_t hp[4];
  int32_t unload_hp, unload_delay;
  const ARMOUR_TABLE* armour;
  const ARMOUR_TABLE* protection;
  int32_t bonus_sight, bonus_shot_range, bonus_shot_dead_zone;
  int32_t select_type;
  const char* name;
};
// 1 with the values of a site in use whose kind has data, else 0 (info untouched).
int house_kind_info(int site, HOUSE_KIND_INFO* info);
// The site's damage state and the state its pictures show; -1 for a site not in use.
int house_state(int site);
int house_seen_state(int site);
