// What the engineer truck gives the computer player's think: the unit it would serve now,
// a pontoon site at a crossing cell, and its think fields; its slot 138.
#include "units/ai/van_engineer_links.h"
#include "units/classes/trucks/gruz_unit.h"

UNIT* gruz_pick_serve_unit(TRUCK_UNIT* unit, const ZONE_PAIR* zones) {
  auto* truck = dynamic_cast<GRUZ_UNIT*>(unit);
  if (!truck) return nullptr;
  GRUZ_SERVE_FILTER filter{};
  if (zones) {
    filter.by_zone = true;
    filter.zones[0] = zones->a;
    filter.zones[1] = zones->b;
  }
  gruz_find_serve_target(truck, zones ? &filter : nullptr);
  return truck->serve_target;
}

int gruz_pontoon_site(TRUCK_UNIT* unit, int x, int y, int32_t* site_x, int32_t* site_y) {
  auto* truck = dynamic_cast<GRUZ_UNIT*>(unit);
  if (!truck || !truck->can_build_at(x * 32 + 16, y * 32 + 16, GRUZ_KIND_PONTOON)) return 0;
  int32_t cx = 0, cy = 0;
  if (!gruz_nearest_crossing_cell(truck, x, y, &cx, &cy)) return 0;
  *site_x = x * 32 + 16;
  *site_y = y * 32 + 16;
  return 1;
}

const GRUZ_AI* gruz_ai_state(const UNIT* unit) {
  const auto* truck = dynamic_cast<const GRUZ_UNIT*>(unit);
  return truck ? &truck->ai : nullptr;
}

void GRUZ_UNIT::ai_think(int phase) { gruz_ai_think(this, &ai, phase); }
