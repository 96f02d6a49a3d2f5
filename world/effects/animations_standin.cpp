// Stand-ins until animations are built: nothing to load or free.
#include "world/effects/animations.h"

int load_animations() { return 1; }
void free_animations() {}
