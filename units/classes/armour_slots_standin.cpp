// Stand-in bodies of the armour's slots 156 to 161 for the self-propelled gun until its
// own: it neither aims, fires, pursues nor scans (its tick is the vehicles' stand-in).
#include "units/unit.h"

int ARMOUR_UNIT::aim_at_point(int, int) { return 0; }
int ARMOUR_UNIT::aim_at_target(int) { return 0; }
int ARMOUR_UNIT::fire_weapon(int) { return 0; }
int ARMOUR_UNIT::pursue_target() { return 0; }
int ARMOUR_UNIT::pursue_step() { return 0; }
void ARMOUR_UNIT::choose_targets(int, int, int) {}
