// Stand-in bodies of the crate until it hands out its rounds: it offers nothing, so that
// the common bodies never refill a crate from an engineer truck's stock.
#include "units/classes/unit_classes.h"

int CRATE_UNIT::supply_needs(UNIT*, int32_t* need) {
  *need = 0;
  return flags & UF_DEAD ? 0 : 1;
}

int CRATE_UNIT::resupply_from(UNIT*) { return -1; }
