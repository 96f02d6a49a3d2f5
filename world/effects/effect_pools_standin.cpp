// Stand-ins until shots and effects are built: no pools, nothing to tick.
#include "world/effects/effect_pools.h"

int alloc_effect_pools() { return 1; }
void free_effect_pools() {}
void tick_effects() {}
