// The towed guns (atg, gaub, szenit): crew places, barrel step and crew animation.
#include "units/classes/unit_classes.h"

CREW_RECORD* GUN_UNIT::crew_places(int* count) {
  *count = GUN_CREW_PLACES;
  return crew;
}
int GUN_UNIT::gun_barrel_step() { return 0; }
void GUN_UNIT::gun_crew_animate() {}
