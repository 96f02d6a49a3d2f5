// The armour family (tank, tank2, mzenit, samo, apc): its aiming and pursuit slots and
// the carrier's passenger places.
#include "units/classes/unit_classes.h"

int ARMOUR_UNIT::aim_at_point(int, int) { return 0; }
int ARMOUR_UNIT::aim_at_target(int) { return 0; }
int ARMOUR_UNIT::fire_weapon(int) { return 0; }
int ARMOUR_UNIT::pursue_target() { return 0; }
int ARMOUR_UNIT::pursue_step() { return 0; }
void ARMOUR_UNIT::choose_targets() {}

UNIT_SNAPSHOT* APC_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = APC_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}
