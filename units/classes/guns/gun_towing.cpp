// The gun's side of towing: the enter order toward a van, turning and limbering to be
// hooked, following the van's hitch at the tow length, and being set down again.
//
// The van answers through slots 117 to 121: can_hook_gun (may it tow this gun),
// hook_place (non-zero once the van stands placed for the hook), hook_gun (the van's own
// step toward that place), is_towing (the van takes the gun and its crew in tow) and
// unhook_gun.
#include <cstdlib>

#include "engine/maths/math.h"
#include "units/classes/guns/gun_units.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "world/descriptions/units/gun_desc.h"

namespace {
constexpr float kGunPi = 3.1415925f;

void empty_ring(UNIT* unit) { unit->orders.head = unit->orders.tail = 0; }

// The tractor's cell distance (larger axis) and the facing from its cell to the gun's.
struct HOOK_GEOMETRY {
  int distance;
  int facing;
};
HOOK_GEOMETRY hook_geometry(const GUN_UNIT* gun, const UNIT* tractor) {
  const int dx = gun->cell_x - tractor->cell_x, dy = gun->cell_y - tractor->cell_y;
  const int ax = std::abs(dx), ay = std::abs(dy);
  return {ax > ay ? ax : ay, vector_facing(dx, dy)};
}
}  // namespace

int GUN_UNIT::order_enter(const ORDER_ENTRY* entry) {
  UNIT* t = entry->code >= ORDER_FIRST_UNIT_CODE ? entry->arg.unit() : nullptr;
  if (!t || t == this || !can_enter(t) || !t->can_hook_gun(this)) return 0;
  action = ACTION_ENTER;
  target = t;
  return 1;
}

int GUN_UNIT::at_entry(UNIT* other) {
  if (!other) return 0;
  const HOOK_GEOMETRY g = hook_geometry(this, other);
  return g.distance <= 1 && facing == g.facing && barrel_facing == g.facing && limber > 2;
}

void GUN_UNIT::approach_entry(UNIT* other) {
  if (!other) return;
  const HOOK_GEOMETRY g = hook_geometry(this, other);
  if (g.distance >= 2) return;
  if (facing != g.facing) {
    wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
    wanted_facing = uint8_t(g.facing);
  } else {
    limber = GUN_LIMBERED;
  }
}

void SZENIT_UNIT::approach_entry(UNIT* other) {
  if (!other) return;
  const HOOK_GEOMETRY g = hook_geometry(this, other);
  if (g.distance >= 2) return;
  limber = GUN_LIMBERED;
  wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
  wanted_facing = uint8_t(g.facing);
}

int GUN_UNIT::act_enter() {
  UNIT* t = target;
  if (!t || !can_enter(t) || !t->can_hook_gun(this) || t->target != this) {
    wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
    wanted_facing = facing;
    return 1;
  }
  const bool at = at_entry(t) != 0;
  if (!at) approach_entry(t);
  if (!t->hook_place(this)) {
    t->hook_gun(this);
    return 0;
  }
  if (!at) return 0;
  t->is_towing(this);
  tractor = t;
  empty_ring(this);
  action = ACTION_STAND;
  target = nullptr;
  action_arg.set_xy(0, 0);
  tow_x = float(pixel_x());
  tow_y = float(pixel_y());
  fire_anim = 0;
  return 1;
}

TOW_POSITION gun_tow_follow(GUN_UNIT* gun) {
  int hx = 0, hy = 0;
  if (auto* t = dynamic_cast<LARGE_UNIT*>(gun->tractor)) t->hitch_offset(&hx, &hy);
  const float ax = float(gun->tractor ? gun->tractor->pixel_x() : gun->pixel_x()) + float(hx);
  const float ay = float(gun->tractor ? gun->tractor->pixel_y() : gun->pixel_y()) + float(hy);
  // A table averaging under 6 pixels gives a length below 1.
  float length = gun_desc(gun)->crew_distance;
  if (!(length >= 1.0f)) length = 1.0f;
  float vx = gun->tow_x - ax, vy = gun->tow_y - ay;
  float size;
  int facing = -1;
  if (vx == 0.0f && vy == 0.0f) {
    // On the hitch itself: the gun keeps its facing and trails along it.
    const float angle = float(gun->facing) * kGunPi / 16.0f;
    vx = float(math_cos(angle));
    vy = float(math_sin(angle));
    size = 1.0f;
    facing = gun->facing;
  } else {
    size = float(math_sqrt(double(vx) * vx + double(vy) * vy));
  }
  const float ux = vx * length / size, uy = vy * length / size;
  gun->tow_x = ax + ux;
  gun->tow_y = ay + uy;
  if (facing < 0) facing = vector_facing(int32_t(ux * 256.0f), int32_t(uy * 256.0f));
  return {int32_t(gun->tow_x), int32_t(gun->tow_y), facing};
}

void gun_tow_update(GUN_UNIT* gun) {
  if (!gun->tractor) return;
  const TOW_POSITION p = gun_tow_follow(gun);
  if (facing_distance(p.facing, gun->facing) < 2 && gun->wanted_facing != p.facing) {
    gun->wanted_facing = uint8_t(p.facing);
  } else {
    gun->facing = uint8_t(p.facing);
    gun->barrel_facing = uint8_t(p.facing);
  }
  unit_move_to_cell(gun, p.x >> 5, p.y >> 5);
  gun->offset_x = int16_t((p.x & 31) << 8);
  gun->offset_y = int16_t((p.y & 31) << 8);
  const FOOTPRINT* tf = gun->tractor->occupancy_footprint();
  const auto* tl = dynamic_cast<const LARGE_UNIT*>(gun->tractor);
  if (tf && tl) {
    if (tf->direction == MOVE_NO_STEP) {
      if (gun->footprint.mode != 2) {
        const int g = (tl->facing >> 2) & 7;
        const int cx = tf->x - MOVE_DX[g], cy = tf->y - MOVE_DY[g];
        const int32_t dx = cx * 32 + 15 - p.x, dy = cy * 32 + 15 - p.y;
        const int d = math_octagonal(dx, dy) < 8 ? MOVE_NO_STEP : vector_direction(dx, dy);
        footprint_move(&gun->footprint, cx, cy, d, 2);
      }
    } else {
      const int g = tf->direction & 7;
      const int cx = tf->x - MOVE_DX[g], cy = tf->y - MOVE_DY[g];
      footprint_move(&gun->footprint, cx, cy, vector_direction(cx * 32 + 15 - p.x, cy * 32 + 15 - p.y), 0);
    }
  }
  empty_ring(gun);
}

void gun_unhitch(GUN_UNIT* gun) {
  gun->tractor = nullptr;
  if (gun_crew_count(gun) == 1) gun->become_immobile();
  else gun->become_mobile();
  gun->clear_orders();
  gun->update_sight();
}
