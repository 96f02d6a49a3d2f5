// Stand-ins until the mission groups are built: no groups.
#include "game/mission_groups.h"

int mis_groups() { return 1; }
void groups_take_unit_sides() {}
