// The supply van's side of towing: whether it may hook a gun, getting into place for the
// hook (making room for the crew first), the hook itself, going to a gun to tow it, the
// hitch point, following and unhooking.
#include <cstdlib>

#include "units/boarding.h"
#include "units/classes/trucks/furg_unit.h"
#include "units/classes/guns/gun_units.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "world/map/zones.h"

namespace {
// The van's last answer to approach_gun, read by hook_step of the same tick.
enum : int { HOOK_NO_ROOM = 100, HOOK_MAKE_ROOM = 101 };
struct HOOK_SCRATCH {
  int distance;
  int direction;   // 0 .. 31 from the gun to the van, or a HOOK_ code
  EXIT_SPOT spot;
};
HOOK_SCRATCH g_hook;

int manned_crew(UNIT* gun) {
  int count = 0, n = 0;
  const CREW_RECORD* crew = gun->crew_places(&count);
  for (int i = 0; crew && i < count; ++i) n += crew[i].snapshot.description != nullptr;
  return n;
}

// The crew's copy in a place: every field but health, which the van's healing changes.
bool same_but_health(const UNIT_SNAPSHOT& a, const UNIT_SNAPSHOT& b) {
  return a.description == b.description && a.ammunition[0] == b.ammunition[0] && a.ammunition[1] == b.ammunition[1] &&
         a.experience == b.experience && a.state[0] == b.state[0] && a.state[1] == b.state[1];
}

int gun_to_van(const UNIT* gun, const UNIT* van) {
  return vector_facing(van->cell_x - gun->cell_x, van->cell_y - gun->cell_y);
}

// The passenger of the last place leaves at the spot to make room, running to a cell
// near the van.
void release_last(FURG_UNIT* van, const EXIT_SPOT& spot) {
  int last = -1;
  for (int i = 0; i < FURG_PASSENGERS; ++i)
    if (van->passengers[i].description) last = i;
  if (last < 0 || !is_soldier(van->passengers[last].description)) return;
  int x = 0, y = 0;
  pick_cell_near(van->cell_x, van->cell_y, 3, 0, &x, &y);
  release_at_spot(van, &van->passengers[last], spot, x, y, nullptr);
  if (van->passenger_count) --van->passenger_count;
}
}  // namespace

int FURG_UNIT::can_hook_gun(UNIT* gun) {
  if (!furg_desc(this)->trailer || immobile || (flags & UF_DEAD) || towed_gun) return 0;
  if (!gun) return 1;
  if (gun->owner != owner) return 0;
  return (gun->class_bits() & TOWGUN_DESC_CLASS_BIT) ? 1 : 0;
}

// Slot 118: in place for the hook.
int FURG_UNIT::hook_place(UNIT* gun) {
  if (!gun || (flags & UF_MOVING)) return 0;
  g_hook.distance = furg_cell_reach(this, gun);
  if (g_hook.distance > 3) return 0;
  if (furg_capacity(this) < manned_crew(gun) + passenger_count) {
    g_hook.direction = find_exit_spot(this, EXIT_BEHIND, &g_hook.spot) ? HOOK_MAKE_ROOM : HOOK_NO_ROOM;
    return 0;
  }
  g_hook.direction = gun_to_van(gun, this);
  return g_hook.distance <= 1 && g_hook.direction == facing;
}

// Slot 119: one step toward the hook, after hook_place said no.
int FURG_UNIT::hook_gun(UNIT* gun) {
  if (!gun || (flags & UF_MOVING) || furg_cell_reach(this, gun) >= 4) return 0;
  if (g_hook.direction == HOOK_NO_ROOM) {
    int x = 0, y = 0;
    pick_cell_near(cell_x, cell_y, 3, 0, &x, &y);
    unit_set_destination_point(this, DESTINATION_CELL, int16_t(x), int16_t(y));
  } else if (g_hook.direction == HOOK_MAKE_ROOM) {
    if (g_hook.spot.deviation > 3) {
      wanted_facing = uint8_t(g_hook.spot.direction);
    } else {
      wanted_facing = facing;
      if (turn_delay < 20) turn_delay = 20;
      release_last(this, g_hook.spot);
    }
  } else if (furg_cell_reach(this, gun) > 1) {
    unit_set_destination_unit(this, 4, gun);
  } else {
    wanted_facing = uint8_t(gun_to_van(gun, this));
  }
  return 1;
}

// Slot 120: the gun is hooked; its crew rides in the places.
int FURG_UNIT::is_towing(UNIT* gun) {
  towed_gun = gun;
  int count = 0;
  const CREW_RECORD* crew = gun->crew_places(&count);
  for (int i = 0; crew && i < count; ++i) {
    if (!crew[i].snapshot.description) continue;
    for (UNIT_SNAPSHOT& p : passengers)
      if (!p.description) {
        p = crew[i].snapshot;
        ++passenger_count;
        break;
      }
  }
  wanted_facing = facing;
  if (turn_delay < 10) turn_delay = 10;
  return 1;
}

int FURG_UNIT::unhook_gun(UNIT*) {
  towed_gun = nullptr;
  return 1;
}

void FURG_UNIT::hitch_offset(int* x, int* y) {
  const float* h = furg_desc(this)->graphics.hitch[facing & 31];
  *x = int(h[0]);
  *y = int(h[1]);
}

int FURG_UNIT::order_serve(const ORDER_ENTRY* entry) {
  UNIT* gun = entry->arg.unit();
  if (!gun || !can_hook_gun(gun) || !gun->can_enter(this)) return 0;
  action = ACTION_SERVE;
  target = gun;
  return 1;
}

int FURG_UNIT::act_serve() {
  if (!target || !can_hook_gun(target) || !target->can_enter(this)) {
    unit_clear_destination(this);
    return 1;
  }
  return furg_approach(this, target, 1);
}

void furg_unhook(FURG_UNIT* van) {
  UNIT* gun = van->towed_gun;
  if (!gun) return;
  int count = 0;
  const CREW_RECORD* crew = gun->crew_places(&count);
  for (int i = 0; crew && i < count; ++i) {
    if (!crew[i].snapshot.description) continue;
    for (int p = FURG_PASSENGERS - 1; p >= 0; --p)
      if (van->passengers[p].description && same_but_health(van->passengers[p], crew[i].snapshot)) {
        van->passengers[p] = UNIT_SNAPSHOT{};
        if (van->passenger_count) --van->passenger_count;
        break;
      }
  }
  van->towed_gun = nullptr;
  if (auto* g = dynamic_cast<GUN_UNIT*>(gun)) gun_unhitch(g);
}

void furg_tow_update(FURG_UNIT* van) {
  if (auto* g = dynamic_cast<GUN_UNIT*>(van->towed_gun)) gun_tow_update(g);
}
