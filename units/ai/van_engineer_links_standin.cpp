// Stand-in bodies until the van and the engineer truck are built: no unit to serve, no
// pontoon site, and neither class keeps think fields yet.
#include "units/ai/van_engineer_links.h"

UNIT* gruz_pick_serve_unit(TRUCK_UNIT*, const ZONE_PAIR*) { return nullptr; }
int gruz_pontoon_site(TRUCK_UNIT*, int, int, int32_t*, int32_t*) { return 0; }
const FURG_AI* furg_ai_state(const UNIT*) { return nullptr; }
const GRUZ_AI* gruz_ai_state(const UNIT*) { return nullptr; }
