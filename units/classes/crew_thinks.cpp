// Slot 138 of the soldier and of what soldiers man: the computer players' thinks.
#include "units/ai/crew_ai.h"
#include "units/classes/unit_classes.h"

void GUNER_UNIT::ai_think(int phase) { soldier_ai_think(this, phase); }
void ATG_UNIT::ai_think(int phase) { gun_ai_think(this, fire_target, phase); }
void GAUB_UNIT::ai_think(int phase) { gaub_ai_think(this, phase); }
void MACHINE_UNIT::ai_think(int phase) { machine_ai_think(this, phase); }
void HOUSE_UNIT::ai_think(int phase) { house_ai_think(this, phase); }
