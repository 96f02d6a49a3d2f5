// Stand-in until the explosion descriptions are built: no explosion keeps a shot name.
#include "world/descriptions/expl_desc.h"

int resolve_explosion_shot(DESC*) { return 1; }
