// What the supply van gives the computer player's think: its think fields; its slot 138.
#include "units/ai/van_engineer_links.h"
#include "units/classes/unit_classes.h"

const FURG_AI* furg_ai_state(const UNIT* unit) {
  const auto* van = dynamic_cast<const FURG_UNIT*>(unit);
  return van ? &van->ai : nullptr;
}

void FURG_UNIT::ai_think(int phase) { furg_ai_think(this, &ai, towed_gun, phase); }
