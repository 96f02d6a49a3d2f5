// Supply: what a unit needs from a supplier and one round of healing and refilling paid
// from the supplier's stock (its first ammunition counter).
#include "units/combat/combat.h"
#include "units/unit_table.h"

namespace {

// Tells a supplier how badly a unit needs it and carries out one round of service. supply_needs
// changes nothing on the unit and answers 0 for a wreck, 1 for no need that can be met, 2 for a
// unit still moving or turning and 3 for one ready to be served. resupply_from gives up to one
// health point and one round per ammunition counter, takes the cost from the supplier's first
// counter and returns the time it takes, or -1 if nothing was given.
enum { SUPPLY_AMMO_1 = 0, SUPPLY_AMMO_2 = 1, SUPPLY_REPAIR = 2 };

// Healing is offered by descriptions with a repair time.
bool heal_allowed(const UNIT_DESC* d) { return d->refill_time[SUPPLY_REPAIR] > 0; }
bool affordable(const UNIT* supplier, const UNIT_DESC* d, int kind) {
  return int32_t(supplier->ammunition[0]) >= d->refill_cost[kind];
}
void pay(UNIT* supplier, const UNIT_DESC* d, int kind) {
  // A negative cost counts as 0, so serving never adds to the supplier's stock.
  const int32_t left = int32_t(supplier->ammunition[0]) - (d->refill_cost[kind] > 0 ? d->refill_cost[kind] : 0);
  supplier->ammunition[0] = uint16_t(left < 0 ? 0 : left);
}
// The maximum must not be 0; the callers ask only when something is missing.
int32_t need_of(int32_t maximum, int32_t have, int shift) { return int32_t((int64_t(maximum - have) << shift) / maximum); }

}  // namespace

int UNIT::supply_needs(UNIT* supplier, int32_t* need) {
  *need = 0;
  if (flags & UF_DEAD) return 0;
  const UNIT_DESC* d = description;
  const int32_t maxima[2] = {d->ammo1, d->ammo2};
  bool needs = false;
  // Repair comes before ammunition and is scaled to 65536, ammunition to 32768. Health 25 of 100
  // gives 49152, while a half empty counter gives 16384.
  if (health < d->health && heal_allowed(d) && affordable(supplier, d, SUPPLY_REPAIR)) {
    *need = need_of(d->health, health, 16);
    needs = true;
  } else {
    for (int i = 0; i < 2 && !needs; ++i) {
      if (ammunition[i] < maxima[i] && affordable(supplier, d, i)) {
        *need = need_of(maxima[i], ammunition[i], 15);
        needs = true;
      }
    }
  }
  if (!needs) return 1;
  if (*need < 1) *need = 0;
  return flags & (UF_MOVING | UF_TURNING) ? 2 : 3;
}

int UNIT::resupply_from(UNIT* supplier) {
  const UNIT_DESC* d = description;
  const int32_t maxima[2] = {d->ammo1, d->ammo2};
  int64_t values[3] = {0, 0, 0};
  bool given[3] = {false, false, false};
  // Payment follows at once, so the ammunition tests below see the reduced stock and may fail
  // after a repair.
  if (health < d->health && heal_allowed(d) && affordable(supplier, d, SUPPLY_REPAIR)) {
    pay(supplier, d, SUPPLY_REPAIR);
    // A positive amount heals, here by one point.
    damage_unit(this, 1, 0, UNIT_OWNER_NOBODY);
    given[0] = true;
    values[0] = d->refill_time[SUPPLY_REPAIR];
  }
  for (int i = 0; i < 2; ++i) {
    if (ammunition[i] < maxima[i] && affordable(supplier, d, i)) {
      pay(supplier, d, i);
      ++ammunition[i];
      given[1 + i] = true;
      values[1 + i] = d->refill_time[i];
    }
  }
  if (!given[0] && !given[1] && !given[2]) return -1;
  flags |= UF_RESUPPLIED;
  const int n = given[2] ? 3 : 2;
  // Largest + middle / 2 + smallest / 2 (of two: largest + smallest / 2).
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (values[j] > values[i]) {
        const int64_t t = values[i];
        values[i] = values[j];
        values[j] = t;
      }
  int64_t result = values[0];
  // Times of 40, 20 and 10 give 40 + 10 + 5 = 55. Kinds not given hold 0 and sort to the end.
  for (int i = 1; i < n; ++i) result += values[i] / 2;
  return int(result > INT32_MAX ? INT32_MAX : result);
}
