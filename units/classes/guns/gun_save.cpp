// The crewed guns' and the emplacement's save blocks. A gun has no immobility or step
// history: after the common block and the large head come its two crew places, the
// tractor, the barrel, the reload timer, the limber, the step, the tow point and the
// computer player's waits; the anti-tank gun adds its target, the anti-aircraft gun its
// plane. The emplacement is a small unit with one crew place and a turning gun.
#include "game/save/save_stream.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"

// ---- gaub (and the head of atg and szenit) ----

int GUN_UNIT::write_state(SAVE_STREAM* s) {
  save_unit_common(s, this);
  save_large_head(s, this);
  for (const CREW_RECORD& c : crew) save_crew_place(s, c);
  save_unit_ref(s, tractor);
  save_u8(s, fire_anim), save_u8(s, barrel_facing), save_u8(s, wanted_barrel), save_u8(s, barrel_delay);
  save_t3(s, work_timer, burst_left);
  save_u8(s, limber), save_u8(s, step_dir[0]), save_u8(s, step_dir[1]);
  save_f32(s, tow_x), save_f32(s, tow_y);
  save_u8(s, ai_tractor_wait), save_u8(s, ai_pick_delay);
  return 1;
}

int GUN_UNIT::read_state(SAVE_READER* r) {
  if (!load_unit_common(r, this) || !load_large_head(r, this)) return 0;
  for (CREW_RECORD& c : crew)
    if (!load_crew_place(r, c, this)) return 0;
  load_unit_ref(r, tractor);
  fire_anim = load_u8(r), barrel_facing = load_u8(r), wanted_barrel = load_u8(r), barrel_delay = load_u8(r);
  load_t3(r, &work_timer, &burst_left);
  limber = load_u8(r), step_dir[0] = load_u8(r), step_dir[1] = load_u8(r);
  tow_x = load_f32(r), tow_y = load_f32(r);
  ai_tractor_wait = load_u8(r), ai_pick_delay = load_u8(r);
  if (r->failed) return 0;
  if (barrel_facing > 31 || !facing_or_keep(wanted_barrel))
    return unit_save_fault(r, this, "barrel facing", barrel_facing << 8 | wanted_barrel);
  if (limber > GUN_LIMBERED) return unit_save_fault(r, this, "limber", limber);
  if (step_dir[0] > 8 || step_dir[1] > 8) return unit_save_fault(r, this, "step", step_dir[0] << 8 | step_dir[1]);
  return 1;
}

int GUN_UNIT::relocate_pointers() {
  return relocate_unit_common(this) && relocate_large_head(this) && relocate_unit_ref(tractor);
}

// ---- atg ----

int ATG_UNIT::write_state(SAVE_STREAM* s) {
  GUN_UNIT::write_state(s);
  save_unit_ref(s, fire_target);
  save_u16(s, rescan_delay);
  return 1;
}
int ATG_UNIT::read_state(SAVE_READER* r) {
  if (!GUN_UNIT::read_state(r)) return 0;
  load_unit_ref(r, fire_target);
  rescan_delay = load_u16(r);
  return !r->failed;
}
int ATG_UNIT::relocate_pointers() { return GUN_UNIT::relocate_pointers() && relocate_unit_ref(fire_target); }

// ---- szenit ----

int SZENIT_UNIT::write_state(SAVE_STREAM* s) {
  ATG_UNIT::write_state(s);
  save_u16(s, air_rescan_delay);
  save_plane_ref(s, air_target);
  save_u8(s, elevation);
  return 1;
}
int SZENIT_UNIT::read_state(SAVE_READER* r) {
  if (!ATG_UNIT::read_state(r)) return 0;
  air_rescan_delay = load_u16(r);
  load_plane_ref(r, air_target);
  elevation = load_u8(r);
  if (r->failed) return 0;
  if (elevation > 4) return unit_save_fault(r, this, "elevation", elevation);
  return 1;
}
int SZENIT_UNIT::relocate_pointers() { return ATG_UNIT::relocate_pointers() && relocate_plane_ref(air_target); }

// ---- machine ----

int MACHINE_UNIT::write_state(SAVE_STREAM* s) {
  save_unit_common(s, this);
  save_small_head(s, this);
  save_crew_place(s, crew[0]);
  save_u8(s, flash_timer), save_u8(s, gun_facing), save_u8(s, wanted_gun_facing), save_u8(s, gun_turn_delay);
  save_t3(s, weapon_timer);
  save_u16(s, rescan_delay);
  save_unit_ref(s, chosen_target);
  save_u8(s, ai_pick_delay);
  return 1;
}
int MACHINE_UNIT::read_state(SAVE_READER* r) {
  if (!load_unit_common(r, this) || !load_small_head(r, this) || !load_crew_place(r, crew[0], this)) return 0;
  flash_timer = load_u8(r), gun_facing = load_u8(r), wanted_gun_facing = load_u8(r), gun_turn_delay = load_u8(r);
  load_t3(r, weapon_timer);
  rescan_delay = load_u16(r);
  load_unit_ref(r, chosen_target);
  ai_pick_delay = load_u8(r);
  if (r->failed) return 0;
  if (gun_facing > 31 || !facing_or_keep(wanted_gun_facing))
    return unit_save_fault(r, this, "gun facing", gun_facing << 8 | wanted_gun_facing);
  return 1;
}
int MACHINE_UNIT::relocate_pointers() { return relocate_unit_common(this) && relocate_unit_ref(chosen_target); }
