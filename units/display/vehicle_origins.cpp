// Slot 1 of the anti-aircraft vehicle (its eight barrel tables by turret facing: the four
// ground barrels, then the four air barrels), the self-propelled gun (table 0 for the main
// gun, table 1 for the hull weapon, (0, 0) where the hull weapon has no point), the
// command car (its four firing places by facing) and the rocket truck (eight tubes by
// facing, the tube the weapon's ammunition counter mod 8).
#include "units/display/vehicle_origins.h"

#include "units/classes/unit_classes.h"
#include "units/display/unit_display.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace {
void answer(const HOT_POINT& p, int* x, int* y) {
  *x = p.x;
  *y = p.y;
}
void none(int* x, int* y) {
  *x = NO_ORIGIN;
  *y = 0;
}

template <class DESC>
const DESC* desc_of(const UNIT* u, uint32_t bit) {
  return desc_as<DESC>(u->description, bit);
}

constexpr int MZENIT_BARREL_TABLES = 8;
constexpr int KATYA_TUBES = 8;
}  // namespace

void MZENIT_UNIT::weapon_origin(int weapon, int* screen_x, int* screen_y) {
  const MZENIT_DESC* d = desc_of<MZENIT_DESC>(this, MZENIT_DESC_CLASS_BIT);
  if (!d || weapon < 0 || weapon >= MZENIT_BARREL_TABLES) return none(screen_x, screen_y);
  answer(d->air_hot[weapon * FACINGS + (turret_facing & 31)], screen_x, screen_y);
}

void SAMO_UNIT::weapon_origin(int weapon, int* screen_x, int* screen_y) {
  const SAMO_DESC* d = desc_of<SAMO_DESC>(this, SAMO_DESC_CLASS_BIT);
  if (!d) return none(screen_x, screen_y);
  const HOT_POINT& p = d->hot[weapon == 0 ? 0 : 1][facing & 31];
  if (p.x == NO_ORIGIN) {
    *screen_x = *screen_y = 0;
    return;
  }
  answer(p, screen_x, screen_y);
}

void JEEP_UNIT::weapon_origin(int weapon, int* screen_x, int* screen_y) {
  const JEEP_DESC* d = desc_of<JEEP_DESC>(this, JEEP_DESC_CLASS_BIT);
  if (!d || weapon < 0 || weapon >= JEEP_PASSENGERS) return none(screen_x, screen_y);
  answer(d->graphics.hot[weapon * FACINGS + (facing & 31)], screen_x, screen_y);
}

void katya_launch_point(const UNIT* truck, int tube, int* screen_x, int* screen_y) {
  const KATYA_DESC* d = desc_of<KATYA_DESC>(truck, KATYA_DESC_CLASS_BIT);
  const auto* k = dynamic_cast<const KATYA_UNIT*>(truck);
  if (!d || !k || tube < 0 || tube >= KATYA_TUBES) return none(screen_x, screen_y);
  answer(d->hot[(k->facing & 31) * KATYA_TUBES + tube], screen_x, screen_y);
}

void KATYA_UNIT::weapon_origin(int weapon, int* screen_x, int* screen_y) {
  const KATYA_DESC* d = desc_of<KATYA_DESC>(this, KATYA_DESC_CLASS_BIT);
  if (!d || weapon != 0) return none(screen_x, screen_y);
  katya_launch_point(this, ammunition[d->weapon.ammo_counter & 1] % KATYA_TUBES, screen_x, screen_y);
}
