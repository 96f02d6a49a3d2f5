// The house unit's save block: its sixteen places with their window countdowns, fire
// timers and targets, then the scan and its site, what the sides know, and the computer
// player's waits.
#include "game/save/save_stream.h"
#include "units/classes/house_unit.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"
#include "units/unit_table.h"
#include "world/land/buildings/building_sites.h"

int HOUSE_UNIT::write_state(SAVE_STREAM* s) {
  save_unit_common(s, this);
  for (const UNIT_SNAPSHOT& p : places) save_snap(s, p);
  save_bytes(s, window_countdowns, HOUSE_PLACES);
  for (const WEAPON_BURST& t : fire_timers) save_t3(s, t);
  for (const UNIT* t : place_targets) save_unit_ref(s, t);
  save_u16(s, rescan_delay);
  save_u8(s, site_index), save_u8(s, known_garrison), save_u8(s, spotted_by), save_u8(s, unload_countdown);
  save_u8(s, ai_pressure), save_u8(s, ai_pick_delay);
  return 1;
}

int HOUSE_UNIT::read_state(SAVE_READER* r) {
  if (!load_unit_common(r, this)) return 0;
  for (UNIT_SNAPSHOT& p : places)
    if (!load_snap(r, p, this)) return 0;
  load_bytes(r, window_countdowns, HOUSE_PLACES);
  for (WEAPON_BURST& t : fire_timers) load_t3(r, t);
  for (UNIT*& t : place_targets) load_unit_ref(r, t);
  rescan_delay = load_u16(r);
  site_index = load_u8(r), known_garrison = load_u8(r), spotted_by = load_u8(r), unload_countdown = load_u8(r);
  ai_pressure = load_u8(r), ai_pick_delay = load_u8(r);
  if (r->failed) return 0;
  // Occupants only in the places of the site's kind. A session's load reads the kinds with
  // the land's graphics, after the sections: its end checks the houses again
  // (house_places_fit).
  // A house without a site has no places.
  HOUSE_KIND_INFO info{};
  if (house_site_used(site_index) && !house_kind_info(site_index, &info)) return 1;
  const int p = house_place_past_kind(this, info);
  return p < 0 ? 1 : unit_save_fault(r, this, "occupant in place", unsigned(p));
}

int house_place_past_kind(const HOUSE_UNIT* house, const HOUSE_KIND_INFO& info) {
  for (int p = house_place_count(info); p < HOUSE_PLACES; ++p)
    if (house->places[p].description) return p;
  return -1;
}

int house_places_fit(SAVE_READER* r) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    const auto* house = dynamic_cast<const HOUSE_UNIT*>(u);
    if (!house) continue;
    HOUSE_KIND_INFO info{};
    if (!house_info(house, &info)) info.places = 0;
    const int p = house_place_past_kind(house, info);
    if (p >= 0) return unit_save_fault(r, house, "occupant in place", unsigned(p));
  }
  return 1;
}

int HOUSE_UNIT::relocate_pointers() {
  if (!relocate_unit_common(this)) return 0;
  for (UNIT*& t : place_targets)
    if (!relocate_unit_ref(t)) return 0;
  return 1;
}
