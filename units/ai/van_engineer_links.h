// What the van's and the engineer truck's thinks ask of their classes: the engineer's
// choice of a unit to serve and of a pontoon site, and where each class keeps its think
// fields (for the world hash).
#pragma once
#include <cstdint>

#include "units/ai/vehicle_ai.h"
#include "world/map/zones.h"

// The unit the engineer truck would serve now, limited to units standing in the pair when
// one is given; null none.
UNIT* gruz_pick_serve_unit(TRUCK_UNIT* truck, const ZONE_PAIR* zones);
// 1 and a pixel point for a pontoon order (build kind 2) when the truck finds a pontoon
// site at the crossing cell (x, y); 0 none.
int gruz_pontoon_site(TRUCK_UNIT* truck, int x, int y, int32_t* site_x, int32_t* site_y);
// The think fields of a van or an engineer truck; null for a unit of another class.
const FURG_AI* furg_ai_state(const UNIT* unit);
const GRUZ_AI* gruz_ai_state(const UNIT* unit);
