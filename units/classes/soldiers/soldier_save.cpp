// The soldier's and the paratrooper's save blocks. The soldier's chosen step is not
// saved: it is chosen again in the tick that takes it.
#include "game/save/save_stream.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"

// ---- guner ----

int GUNER_UNIT::write_state(SAVE_STREAM* s) {
  // The block carries no field names: read_state must take the same fields in the same order and
  // widths, so a change here needs its twin there.
  save_unit_common(s, this);
  save_small_head(s, this);
  save_dest(s, destination_kind, destination);
  save_path_state(s, path);
  save_u8(s, heading), save_u8(s, posture), save_u8(s, wanted_posture), save_u8(s, anim), save_u8(s, anim_phase);
  save_unit_ref(s, chosen_target);
  save_u16(s, rescan_delay);
  save_t3(s, work_timer, burst_left);
  save_u8(s, ai_state), save_u8(s, ai_start_delay), save_u8(s, ai_enter_near_delay), save_u8(s, ai_enter_delay);
  save_u8(s, ai_enter_far_delay), save_u8(s, ai_zone_delay);
  save_u16(s, ai_wander_delay);
  return 1;
}

int GUNER_UNIT::read_state(SAVE_READER* r) {
  // The tests stop at the first part that fails, and the remaining fields are then not read.
  if (!load_unit_common(r, this) || !load_small_head(r, this) || !load_dest(r, &destination_kind, destination) ||
      !load_path_state(r, path))
    return 0;
  // The comma operators fix the reading order from left to right, to match the writing.
  heading = load_u8(r), posture = load_u8(r), wanted_posture = load_u8(r), anim = load_u8(r), anim_phase = load_u8(r);
  load_unit_ref(r, chosen_target);
  rescan_delay = load_u16(r);
  load_t3(r, &work_timer, &burst_left);
  ai_state = load_u8(r), ai_start_delay = load_u8(r), ai_enter_near_delay = load_u8(r), ai_enter_delay = load_u8(r);
  ai_enter_far_delay = load_u8(r), ai_zone_delay = load_u8(r);
  ai_wander_delay = load_u16(r);
  // The step is not in the block, so it starts empty and find_step chooses it anew.
  move_state = 0;
  step = SOLDIER_STEP{};
  // One check covers the loads above and comes before the range tests, so values from a failed
  // read are not judged.
  if (r->failed) return 0;
  if (heading > 7) return unit_save_fault(r, this, "heading", heading);
  // Both values go into one reported number: posture 2 and wanted posture 1 give 513.
  if (posture > 1 || wanted_posture > 1) return unit_save_fault(r, this, "posture", posture << 8 | wanted_posture);
  if (anim > SOLDIER_DIE) return unit_save_fault(r, this, "animation", anim);
  return 1;
}

int GUNER_UNIT::relocate_pointers() {
  // A link from the saving run would point nowhere in this one, so it is dropped before the other
  // references are restored.
  path.request_next = nullptr;
  return relocate_unit_common(this) && relocate_dest(destination_kind, destination) && relocate_unit_ref(chosen_target);
}

// ---- para ----

int PARA_UNIT::write_state(SAVE_STREAM* s) {
  save_unit_common(s, this);
  save_small_head(s, this);
  save_snap(s, landing);
  save_u32(s, fall_height);
  save_u8(s, canopy_frame), save_u8(s, canopy_delay), save_u8(s, facing), save_u8(s, anim_phase);
  return 1;
}

// The landing snapshot is whatever the wing dropped: no container rule applies to it.
int PARA_UNIT::read_state(SAVE_READER* r) {
  if (!load_unit_common(r, this) || !load_small_head(r, this) || !load_snap(r, landing, nullptr)) return 0;
  fall_height = load_u32(r);
  canopy_frame = load_u8(r), canopy_delay = load_u8(r), facing = load_u8(r), anim_phase = load_u8(r);
  if (r->failed) return 0;
  // tick_alive turns the facing into a direction by facing * 4 + 2, so 7 gives 30, the last one
  // within 0 to 31.
  if (facing > 7) return unit_save_fault(r, this, "facing", facing);
  return 1;
}

int PARA_UNIT::relocate_pointers() { return relocate_unit_common(this); }
