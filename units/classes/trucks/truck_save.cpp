// The trucks' save blocks: after the common block the large head, immobility and step
// history, then the van's gun and places, the engineer truck's work and workers, the
// command car's places and their fire, the rocket truck's salvo and deployment, each with
// the computer player's waits.
#include "game/save/save_stream.h"
#include "units/classes/trucks/gruz_unit.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"

namespace {
// Writes and restores the state of the four trucks, each block opening with the same head followed
// by the class's own fields. Every read_state must take its fields in the order and widths
// write_state put them, so a change to one needs the same change in the other. Read errors collect
// in r->failed, which is tested after a run of loads. Unit references are loaded first and turned
// into usable pointers by the separate relocate_pointers step.
void save_truck_head(SAVE_STREAM* s, const MOVING_UNIT* t) {
  save_unit_common(s, t);
  save_large_head(s, t);
  save_moving_fields(s, t);
}
// Stops at the first part that fails, so later parts are not read from a stream already out of
// step.
int load_truck_head(SAVE_READER* r, MOVING_UNIT* t) {
  return load_unit_common(r, t) && load_large_head(r, t) && load_moving_fields(r, t);
}
int relocate_truck_head(MOVING_UNIT* t) { return relocate_unit_common(t) && relocate_large_head(t); }
}  // namespace

// ---- furg ----

int FURG_UNIT::write_state(SAVE_STREAM* s) {
  save_truck_head(s, this);
  save_unit_ref(s, towed_gun);
  // All places are written, empty ones too, so reading does not depend on the count that follows.
  for (const UNIT_SNAPSHOT& p : passengers) save_snap(s, p);
  save_u8(s, passenger_count), save_u8(s, heal_countdown);
  save_u8(s, ai.ai_zone_delay), save_u8(s, ai.ai_scan_delay), save_u16(s, ai.ai_wander_delay);
  return 1;
}
int FURG_UNIT::read_state(SAVE_READER* r) {
  if (!load_truck_head(r, this)) return 0;
  load_unit_ref(r, towed_gun);
  for (UNIT_SNAPSHOT& p : passengers)
    if (!load_snap(r, p, this)) return 0;
  // The comma operator works left to right, which keeps these loads in stream order.
  passenger_count = load_u8(r), heal_countdown = load_u8(r);
  ai.ai_zone_delay = load_u8(r), ai.ai_scan_delay = load_u8(r), ai.ai_wander_delay = load_u16(r);
  // Tested before the count, so a broken stream is not reported as a bad passenger load.
  if (r->failed) return 0;
  // The count is a load rather than a number of heads; exactly 10 is still accepted.
  if (passenger_count > FURG_PASSENGERS) return unit_save_fault(r, this, "load", passenger_count);
  return 1;
}
int FURG_UNIT::relocate_pointers() { return relocate_truck_head(this) && relocate_unit_ref(towed_gun); }

// ---- gruz ----

int GRUZ_UNIT::write_state(SAVE_STREAM* s) {
  save_truck_head(s, this);
  save_unit_ref(s, serve_target);
  save_u16(s, scan_delay), save_i32(s, work_timer);
  for (const auto& offset : worker_offset) save_i16(s, offset[0]), save_i16(s, offset[1]);
  save_u8(s, worker_direction[0]), save_u8(s, worker_direction[1]);
  for (const auto& anim : worker_anim) save_u8(s, anim[0]), save_u8(s, anim[1]);
  save_u8(s, build_kind);
  // The scan wait precedes the zone wait here, the reverse of the van's block.
  save_u8(s, ai.ai_scan_delay), save_u8(s, ai.ai_zone_delay), save_u16(s, ai.ai_wander_delay);
  return 1;
}
int GRUZ_UNIT::read_state(SAVE_READER* r) {
  if (!load_truck_head(r, this)) return 0;
  load_unit_ref(r, serve_target);
  scan_delay = load_u16(r), work_timer = load_i32(r);
  for (auto& offset : worker_offset) offset[0] = load_i16(r), offset[1] = load_i16(r);
  worker_direction[0] = load_u8(r), worker_direction[1] = load_u8(r);
  for (auto& anim : worker_anim) anim[0] = load_u8(r), anim[1] = load_u8(r);
  build_kind = load_u8(r);
  ai.ai_scan_delay = load_u8(r), ai.ai_zone_delay = load_u8(r), ai.ai_wander_delay = load_u16(r);
  if (r->failed) return 0;
  // Checked on loading, because later code may take the kind as one of the known ones.
  if (build_kind >= GRUZ_KINDS) return unit_save_fault(r, this, "build kind", build_kind);
  for (int i = 0; i < 2; ++i)
    if (worker_direction[i] > 7) return unit_save_fault(r, this, "worker heading", worker_direction[i]);
  // Reached only when both headings lie in 0 .. 7.
  return 1;
}
int GRUZ_UNIT::relocate_pointers() { return relocate_truck_head(this) && relocate_unit_ref(serve_target); }

// ---- jeep ----

int JEEP_UNIT::write_state(SAVE_STREAM* s) {
  save_truck_head(s, this);
  save_u8(s, passenger_count);
  for (const UNIT_SNAPSHOT& p : passengers) save_snap(s, p);
  save_bytes(s, window_timers, JEEP_PASSENGERS);
  save_bytes(s, fire_directions, JEEP_PASSENGERS);
  for (const WEAPON_BURST& t : fire_timers) save_t3(s, t);
  for (const UNIT* t : place_targets) save_unit_ref(s, t);
  save_u16(s, rescan_delay);
  save_u8(s, ai.ai_state), save_u8(s, ai.ai_start_delay), save_u8(s, ai.ai_zone_delay);
  save_u16(s, ai.ai_wander_delay);
  return 1;
}
int JEEP_UNIT::read_state(SAVE_READER* r) {
  if (!load_truck_head(r, this)) return 0;
  passenger_count = load_u8(r);
  // Checked before the places are read; the failed test leaves a broken stream to be answered by
  // the loads below.
  if (!r->failed && passenger_count > JEEP_PASSENGERS) return unit_save_fault(r, this, "passengers", passenger_count);
  for (UNIT_SNAPSHOT& p : passengers)
    if (!load_snap(r, p, this)) return 0;
  load_bytes(r, window_timers, JEEP_PASSENGERS);
  load_bytes(r, fire_directions, JEEP_PASSENGERS);
  for (WEAPON_BURST& t : fire_timers) load_t3(r, t);
  // Taken by reference to the pointer, so the loaded value lands in the array itself, where
  // relocate_pointers later finds it.
  for (UNIT*& t : place_targets) load_unit_ref(r, t);
  rescan_delay = load_u16(r);
  ai.ai_state = load_u8(r), ai.ai_start_delay = load_u8(r), ai.ai_zone_delay = load_u8(r);
  ai.ai_wander_delay = load_u16(r);
  return !r->failed;
}
int JEEP_UNIT::relocate_pointers() {
  if (!relocate_truck_head(this)) return 0;
  // The first target that cannot be resolved ends the loop and fails the whole unit.
  for (UNIT*& t : place_targets)
    if (!relocate_unit_ref(t)) return 0;
  return 1;
}

// ---- katya ----

int KATYA_UNIT::write_state(SAVE_STREAM* s) {
  save_truck_head(s, this);
  save_t3(s, weapon_burst);
  // Level and wish are both needed: a truck saved at level 120 could be on its way up or down.
  save_u8(s, deploy_level), save_u8(s, deploy_wish);
  save_u16(s, ai.ai_fire_delay), save_u8(s, ai.ai_zone_delay), save_u16(s, ai.ai_wander_delay);
  return 1;
}
int KATYA_UNIT::read_state(SAVE_READER* r) {
  if (!load_truck_head(r, this)) return 0;
  load_t3(r, weapon_burst);
  deploy_level = load_u8(r), deploy_wish = load_u8(r);
  ai.ai_fire_delay = load_u16(r), ai.ai_zone_delay = load_u8(r), ai.ai_wander_delay = load_u16(r);
  // Every byte value is a possible level, so only the reader's failure is tested.
  return !r->failed;
}
// The rocket truck's own fields hold no unit references, so the head is all there is to resolve.
int KATYA_UNIT::relocate_pointers() { return relocate_truck_head(this); }
