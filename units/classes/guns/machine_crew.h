// What the emplacement's files share: its description and weapon, and the crew that mans
// it, leaves it and takes it aboard a van.
#pragma once

#include "units/unit.h"

class MACHINE_DESC;
struct MACHINE_UNIT;
struct WEAPON_RECORD;

// The emplacement's own description, null for a unit made of another class's.
const MACHINE_DESC* machine_desc(const UNIT* unit);
// Its weapon; never null (an empty record without a description).
const WEAPON_RECORD* machine_weapon(const UNIT* unit);
bool machine_has_ammo(const MACHINE_UNIT* machine);

// Re-creates the crew soldier at the emplacement's point facing its gun, with its last
// damage, hit time and computer target, and puts it on the map; the emplacement is
// unmanned afterwards, its experience 0, and a living one passes to nobody. The soldier,
// or null when none could be created (the crew place is emptied either way).
UNIT* machine_release_crew(MACHINE_UNIT* machine);
// Runs the emplacement's action; true when it went aboard a van and no longer exists.
bool machine_run_action(MACHINE_UNIT* machine);
