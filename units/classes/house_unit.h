// What the house unit's files share: its kind's data by its site, the damage levels, the
// firing positions and the places' bookkeeping.
#pragma once
#include <cstdint>

#include "units/classes/unit_classes.h"
#include "world/land/buildings/houses.h"

// The kind data of the house's site; false for a house without a site of its own.
bool house_info(const HOUSE_UNIT* house, HOUSE_KIND_INFO* info);
// The damage level of a health value; 0 without a site.
int house_level(const HOUSE_UNIT* house, int32_t health);
// Whether the level of health - unloadhp has reached the destroyed state.
bool house_too_damaged(const HOUSE_UNIT* house, const HOUSE_KIND_INFO& info);
// The places of the kind in use (0 .. 16).
inline int house_place_count(const HOUSE_KIND_INFO& info) {
  return info.places < 0 ? 0 : info.places > HOUSE_PLACES ? HOUSE_PLACES : info.places;
}
// The map pixel point a place fires from.
inline int32_t house_fire_x(const HOUSE_KIND_INFO& info, int p) { return info.site_x + info.place[p].fire_x; }
inline int32_t house_fire_y(const HOUSE_KIND_INFO& info, int p) { return info.site_y + info.place[p].fire_y; }
// The first place at or past the kind's count that holds an occupant; -1 for none.
int house_place_past_kind(const HOUSE_UNIT* house, const HOUSE_KIND_INFO& info);
// After a load, with the house kinds read: every house's occupants within its kind's
// places (a house without a site has none); 0, reported under SAVER, for one that is not.
struct SAVE_READER;
int house_places_fit(SAVE_READER* reader);
// The number of occupied places.
int house_occupants(const HOUSE_UNIT* house);
// Empties place p: record, target, fire timer and window countdown.
void house_clear_place(HOUSE_UNIT* house, int p);
// After an occupant left or died: an empty house passes to nobody and holds fire no more.
void house_release_if_empty(HOUSE_UNIT* house);
// The sides that see the house's cells.
uint8_t house_watchers(const HOUSE_UNIT* house);
// The garrison's targets of this standing tick (places and rescan).
void house_choose_targets(HOUSE_UNIT* house, const HOUSE_KIND_INFO& info);
// Every garrisoned place with a target and a run-down timer fires; true when one did.
bool house_fire_places(HOUSE_UNIT* house, const HOUSE_KIND_INFO& info);
