// Stand-in until the explosions are built: nothing goes off.
#include "world/effects/explode.h"

void explode_at(DESC*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
