// The armour family (tank, tank2, mzenit, samo, apc): the armour placement, the slots
// every armour class has, and the carrier's passenger places.
#include "engine/maths/random.h"
#include "units/classes/unit_classes.h"
#include "units/combat/combat.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"

namespace {
// minimum + (15-bit synchronised value x spread >> 15).
int32_t ai_wait(const AI_WAIT& wait) {
  // With minimum 10 and spread 20, a draw of 16384 gives 20 and the highest, 32767, gives 29;
  // minimum + spread itself is not reached.
  return wait.minimum + int32_t((int64_t((random_sync_step() >> 16) & 0x7FFF) * wait.spread) >> 15);
}
}  // namespace

int ARMOUR_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  // A random start of 0 to 31 keeps units placed together from counting down in step. The draws
  // are synchronised, so their number and order must stay the same.
  rescan_timer = uint16_t((random_sync_step() >> 16) & 31);
  for (int w = 0; w < 2; ++w) {
    const WEAPON_RECORD* weapon = unit_desc_weapon(description, w);
    // A missing weapon counts as reload 0, but its random value is still drawn below, so the
    // sequence does not depend on the armament.
    const int64_t reload = weapon ? experience_scaled(weapon->reload_time, experience) : 0;
    // The weapon starts at a random part of its reload: for 200 ticks a draw of 512 gives 100.
    const int64_t phase = (int64_t((random_sync_step() >> 16) & 0x3FF) * reload) >> 10;
    weapon_burst[w].timer = int16_t(phase > INT16_MAX ? INT16_MAX : phase < INT16_MIN ? INT16_MIN : phase);
    weapon_burst[w].shots = 0;
    weapon_target[w] = nullptr;
  }
  ai_state &= uint8_t(~1u);
  ai_start_delay = uint8_t(ai_wait(g_misc_desc.ai_tankwaitstartattack));
  ai_zone_delay = uint8_t(ai_wait(g_misc_desc.ai_tankwaittozonemove) / 4);
  ai_wander_delay = uint16_t(ai_wait(g_misc_desc.ai_tankwaitrndmove) / 4);
  return 1;
}

int ARMOUR_UNIT::aim_at_point(int, int) { return 0; }
int ARMOUR_UNIT::aim_at_target(int) { return 0; }
int ARMOUR_UNIT::fire_weapon(int) { return 0; }
int ARMOUR_UNIT::pursue_target() { return 0; }
int ARMOUR_UNIT::pursue_step() { return 0; }
void ARMOUR_UNIT::choose_targets(int, int, int) {}

// Both pointers lead to the unit's own fields, so a caller can change the passengers and their
// count in place.
UNIT_SNAPSHOT* APC_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = APC_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}
