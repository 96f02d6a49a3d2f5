// The armour family's save blocks: after the common block the large head, immobility and
// step history, both weapons' targets and timers, the scan timer and the computer
// player's waits; then the turret (tank, tank2), the two flashes (samo), the air weapon
// (mzenit) or the passengers (apc).
#include "game/save/save_stream.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"

namespace {

// Common block, large head and the family's fields up to ai_wander_delay.
void save_armour(SAVE_STREAM* s, const ARMOUR_UNIT* a) {
  // The order and width of these writes are the format: load_armour must read the same fields in
  // the same sequence, or everything after the first difference is misread.
  save_unit_common(s, a);
  save_large_head(s, a);
  save_moving_fields(s, a);
  save_unit_ref(s, a->weapon_target[0]), save_unit_ref(s, a->weapon_target[1]);
  save_t3(s, a->weapon_burst[0]), save_t3(s, a->weapon_burst[1]);
  save_u16(s, a->rescan_timer);
  save_u8(s, a->ai_state), save_u8(s, a->ai_start_delay), save_u8(s, a->ai_zone_delay);
  save_u16(s, a->ai_wander_delay);
}

int load_armour(SAVE_READER* r, ARMOUR_UNIT* a) {
  // Each block is read only if the one before it succeeded. The fields after them are read without
  // a test, and r->failed is looked at once at the end.
  if (!load_unit_common(r, a) || !load_large_head(r, a) || !load_moving_fields(r, a)) return 0;
  load_unit_ref(r, a->weapon_target[0]), load_unit_ref(r, a->weapon_target[1]);
  load_t3(r, a->weapon_burst[0]), load_t3(r, a->weapon_burst[1]);
  a->rescan_timer = load_u16(r);
  a->ai_state = load_u8(r), a->ai_start_delay = load_u8(r), a->ai_zone_delay = load_u8(r);
  a->ai_wander_delay = load_u16(r);
  return !r->failed;
}

int relocate_armour(ARMOUR_UNIT* a) {
  // Covers the two weapon targets that load_armour reads as references. A further unit pointer in
  // the family needs a line in the save, load and relocate functions alike.
  return relocate_unit_common(a) && relocate_large_head(a) && relocate_unit_ref(a->weapon_target[0]) &&
         relocate_unit_ref(a->weapon_target[1]);
}

// The turret between the two flashes.
void save_turret(SAVE_STREAM* s, const ARMOUR_UNIT* a) {
  save_u8(s, a->flash_timers[0]), save_u8(s, a->turret_facing), save_u8(s, a->turret_wanted);
  save_u8(s, a->turret_hold), save_u8(s, a->flash_timers[1]);
}

int load_turret(SAVE_READER* r, ARMOUR_UNIT* a) {
  a->flash_timers[0] = load_u8(r), a->turret_facing = load_u8(r), a->turret_wanted = load_u8(r);
  a->turret_hold = load_u8(r), a->flash_timers[1] = load_u8(r);
  // A failed read is answered before the range test, so that leftover values are not reported as a
  // bad facing.
  if (r->failed) return 0;
  // The facing must be a real step, 0 to 31, while the wanted facing may also be the value that
  // keeps the turret with the hull. The fault packs both into one number: facing 40 and wanted 5
  // give 40 * 256 + 5 = 10245.
  if (a->turret_facing > 31 || !facing_or_keep(a->turret_wanted))
    return unit_save_fault(r, a, "turret facing", a->turret_facing << 8 | a->turret_wanted);
  return 1;
}

}  // namespace

int TURRET_UNIT::write_state(SAVE_STREAM* s) {
  save_armour(s, this);
  save_turret(s, this);
  return 1;
}
// The turret bytes follow the armour fields directly, so they are read only when those loaded.
int TURRET_UNIT::read_state(SAVE_READER* r) { return load_armour(r, this) && load_turret(r, this); }
int TURRET_UNIT::relocate_pointers() { return relocate_armour(this); }

// Leaves out the turret's facing, wanted facing and hold; only the two flash timers follow the
// family's fields.
int SAMO_UNIT::write_state(SAVE_STREAM* s) {
  save_armour(s, this);
  save_u8(s, flash_timers[0]), save_u8(s, flash_timers[1]);
  return 1;
}
int SAMO_UNIT::read_state(SAVE_READER* r) {
  if (!load_armour(r, this)) return 0;
  flash_timers[0] = load_u8(r), flash_timers[1] = load_u8(r);
  return !r->failed;
}
int SAMO_UNIT::relocate_pointers() { return relocate_armour(this); }

int MZENIT_UNIT::write_state(SAVE_STREAM* s) {
  // The turreted block comes first and the class's own fields after it, the order in which
  // read_state calls the base.
  TURRET_UNIT::write_state(s);
  save_u16(s, air_rescan_timer);
  save_plane_ref(s, air_target);
  save_u8(s, air_engaged), save_u8(s, barrel_flash[0]), save_u8(s, barrel_flash[1]);
  return 1;
}
int MZENIT_UNIT::read_state(SAVE_READER* r) {
  if (!TURRET_UNIT::read_state(r)) return 0;
  air_rescan_timer = load_u16(r);
  load_plane_ref(r, air_target);
  air_engaged = load_u8(r), barrel_flash[0] = load_u8(r), barrel_flash[1] = load_u8(r);
  return !r->failed;
}
// The air target is a reference to a plane, so it needs its own relocation beside the family's two
// unit references.
int MZENIT_UNIT::relocate_pointers() { return relocate_armour(this) && relocate_plane_ref(air_target); }

int APC_UNIT::write_state(SAVE_STREAM* s) {
  TURRET_UNIT::write_state(s);
  save_u8(s, passenger_count);
  // Every place is written, empty ones included, so the block does not depend on passenger_count
  // and the reader can loop over the whole array.
  for (const UNIT_SNAPSHOT& p : passengers) save_snap(s, p);
  return 1;
}
int APC_UNIT::read_state(SAVE_READER* r) {
  if (!TURRET_UNIT::read_state(r)) return 0;
  passenger_count = load_u8(r);
  // Checked against the array size before the count can be used as an index. The description's
  // lower limit is not tested here; places_in_use applies it later.
  if (!r->failed && passenger_count > APC_PASSENGERS) return unit_save_fault(r, this, "passengers", passenger_count);
  for (UNIT_SNAPSHOT& p : passengers)
    if (!load_snap(r, p, this)) return 0;
  return 1;
}
int APC_UNIT::relocate_pointers() { return relocate_armour(this); }
