// Stand-in bodies until the crewed guns follow their tractor: a gun set down or towed
// does nothing of its own.
#include "units/classes/furg_unit.h"

void gun_set_down(UNIT*) {}
void gun_follow_tractor(UNIT*) {}
