// Stand-in of operation 122 until each firing class has its own: the description's first
// weapon record that makes shots of the waiting shot's description aims it; a shot no
// weapon of the unit makes is dropped.
#include "units/combat/combat.h"
#include "world/effects/effect_pools.h"

int UNIT::weapon_for_target(SHOT_RECORD* shot) {
  const WEAPON_RECORD* weapon = unit_desc_weapon_for_shot(description, shot->description);
  return weapon ? weapon_aim_shot(this, shot, weapon, 0) : 0;
}
