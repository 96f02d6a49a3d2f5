// The crewed guns' thinks: the crew stays, has the gun brought back into its zones (by a
// van or by pushing it), or leaves; the howitzer also picks the points it shells.
#include "engine/maths/random.h"
#include "game/mission/mission_groups.h"
#include "units/ai/ai_common.h"
#include "units/ai/crew_ai.h"
#include "units/classes/guns/gun_units.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"

namespace {

// Decides for a gun in the name of its crew's group, which crew_view turns into a group view
// before anything else happens. Both thinks share the towing, waiting, pushing and leaving
// helpers, and GUN_BITS tells these which bits of the behaviour word to read. The wait for a van
// lives in ai_tractor_wait and two ai_flags bits that the van's think also uses. Inside its zones
// a gun stops waiting; outside them it is towed, pushed or given up. The howitzer then goes on to
// choose a target itself.
enum : uint8_t { MODE_HOLD = 2, MODE_HUNT = 3, MODE_HOLD_FIRST = 4 };
constexpr uint32_t kAllClasses = ~0u;
constexpr int kTractorCycles = 25;   // think cycles a gun waits for a tractor
constexpr int kFar = 10;             // a hunting crew leaves a target this far away
constexpr int kRecent = 64;          // ticks an attack counts as recent

// The bits of the behaviour word the gun kinds read: leave at once, abandon outside the
// zones, never push, the zone test's two flags, never leave.
struct GUN_BITS {
  // These are bit positions, not masks; bit() converts them. The tables below are filled in this
  // order.
  int leave, abandon, no_push, friends, enemies, stay;
};
constexpr GUN_BITS kGunBits{7, 10, 11, 8, 9, 12};
constexpr GUN_BITS kGaubBits{13, 16, 17, 14, 15, 18};
constexpr uint32_t bit(int n) { return 1u << n; }

// The view of the crew's group: the group of crew place 1, else place 2; 0 without crew
// or with a group number the lookup refuses. An own-group crew never leaves its gun.
int crew_view(const GUN_UNIT* gun, const GUN_BITS& b, AI_GROUP_VIEW* view) {
  int number = -1;
  for (const CREW_RECORD& c : gun->crew)
    if (c.snapshot.description) {
      // The first occupied place decides, even if a later crew member belongs to another group.
      number = c.snapshot.state[0];
      break;
    }
  MIS_GROUP* g = number < 0 ? nullptr : mission_group(number);
  if (!g) return 0;
  *view = AI_GROUP_VIEW{g, g->mode, g->flags, ZONE_PAIR{g->zone[0], g->zone[1]}, {g->target_group[0], g->target_group[1]}};
  // For the gun's own group the leave, abandon and push-ban bits are cleared and stay is set,
  // overriding the group's settings.
  if (number == gun->mis_group) view->flags = (view->flags & ~(bit(b.leave) | bit(b.abandon) | bit(b.no_push))) | bit(b.stay);
  if (view->mode == MODE_HOLD_FIRST) view->zones.b = view->zones.a;
  return 1;
}

bool attacked_recently(const UNIT* u) { return u->retaliation_target && u->retaliation_age < kRecent; }

bool destination_in_zones(const UNIT* u, ZONE_PAIR zones) {
  return !u->action_arg.unit() && ai_cell_in_zones(u->action_arg.x(), u->action_arg.y(), zones);
}

void stop_waiting(GUN_UNIT* gun) {
  gun->ai_tractor_wait = 0;
  gun->ai_flags &= ~AIF_WAIT_TRACTOR;
}

// The crew gets out beside the gun, unless it never leaves.
void crew_leaves(GUN_UNIT* gun, uint32_t behaviour, const GUN_BITS& b) {
  // Tested before anything changes, so a staying crew also keeps its request for a tractor.
  if (behaviour & bit(b.stay)) return;
  gun->ai_flags &= ~(AIF_WAIT_TRACTOR | AIF_TRACTOR_BUSY);
  gun->ai_tractor_wait = 0;
  // An unload under way is not restarted by the next think.
  if (gun->action == ACTION_UNLOAD) return;
  gun->clear_orders();
  int x = 0, y = 0;
  pick_cell_near(gun->cell_x, gun->cell_y, 3, 0, &x, &y);
  unit_push_order_xy(&gun->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

// The 1-in-256 draw that stops a push in the zones.
bool rare_draw() { return (random_sync_step() >> 16 & 0xFF) == 0; }

// The anti-tank and anti-aircraft gun's zone behaviour: 1 stay, 0 leave.
int gun_zones(GUN_UNIT* gun, UNIT* fire_target, const AI_GROUP_VIEW& v, uint32_t behaviour, int phase) {
  const GUN_BITS& b = kGunBits;
  // Towing comes first: while a tractor holds the gun, it gets the orders and the gun itself gets
  // none.
  if (gun->tractor) {
    gun_tractor_to_zone(gun, v.zones, behaviour, b.friends, b.enemies);
    return 1;
  }
  if (gun->action == ACTION_ENTER || gun->action == ACTION_UNLOAD) return 1;
  if (ai_in_zones(gun, v.zones)) {
    stop_waiting(gun);
    if (phase == 1 && fire_target) point_accumulate(v.group, fire_target->cell_x, fire_target->cell_y);
    if (phase == 7 && gun->action == ACTION_MOVE) {
      // An attack stops the push at once without using up a draw; a soldier who has claimed the
      // gun stops it as well.
      if (attacked_recently(gun)) gun->clear_orders();
      else if (rare_draw() || (gun->ai_flags & AIF_CLAIMED)) gun->clear_orders();
    }
    // In the zones, a gun with both ammunition stocks empty is the one case that makes the crew
    // leave.
    if (phase == 3 && !gun->ammunition[0] && !gun->ammunition[1]) return 0;
    return 1;
  }
  // Limiting this to phase 6 makes ai_tractor_wait count think cycles rather than calls.
  if (phase != 6) return 1;
  // A gun with something to fire at stays and fights where it is, and its wait for a tractor
  // starts over.
  if (fire_target) {
    stop_waiting(gun);
    return 1;
  }
  const int bits[4] = {b.abandon, b.no_push, b.friends, b.enemies};
  return gun_outside_zone(gun, v.zones, behaviour, bits);
}

}  // namespace

int gun_outside_zone(GUN_UNIT* gun, ZONE_PAIR zones, uint32_t behaviour, const int bits[4]) {
  if (behaviour & bit(bits[0])) return 0;
  const uint32_t friends = bit(bits[2]), enemies = bit(bits[3]);
  if (gun->action == ACTION_MOVE) {
    // A push goes on only if no attack is recent, the return condition holds and the destination
    // still lies in the zones.
    const bool go_on = !attacked_recently(gun) && zone_pair_has_units(zones, int(behaviour), gun->owner, int(friends), int(enemies)) &&
                       destination_in_zones(gun, zones);
    if (!go_on) gun->clear_orders();
    return 1;
  }
  if (gun->action != ACTION_STAND) gun->clear_orders();
  if (!zone_pair_has_units(zones, int(behaviour), gun->owner, int(friends), int(enemies))) return 1;
  // Read before the flag is cleared below. A van has to renew its promise, and each renewal seen
  // here sets the count back to 0; without one the count climbs again.
  const bool van_sent = gun->ai_flags & AIF_TRACTOR_BUSY;
  gun->ai_flags |= AIF_WAIT_TRACTOR;
  if (van_sent) {
    gun->ai_flags &= ~AIF_TRACTOR_BUSY;
    gun->ai_tractor_wait = 0;
    return 1;
  }
  // Held at 255: a crew that may not leave waits on instead of starting over.
  if (gun->ai_tractor_wait < 255) ++gun->ai_tractor_wait;
  // Counts 1 to 24 keep waiting, and at 25 the crew tries to push.
  if (gun->ai_tractor_wait < kTractorCycles) return 1;
  int x = 0, y = 0;
  // Pushing takes a full crew, a walkable zone cell and a gun that can move there. If one is
  // lacking, the result is 0 and the caller lets the crew leave.
  if (!(behaviour & bit(bits[1])) && gun_crew_count(gun) == GUN_CREW_PLACES &&
      pick_zone_cell_walkable(zones, &x, &y, gun->owner) && gun->can_move_to(x, y)) {
    unit_push_order_xy(&gun->orders, ORDER_MOVE, int16_t(x), int16_t(y));
    return 1;
  }
  return 0;
}

void gun_tractor_to_zone(GUN_UNIT* gun, ZONE_PAIR zones, uint32_t behaviour, int c, int d) {
  UNIT* tractor = gun->tractor;
  if (!zone_pair_has_units(zones, int(behaviour), gun->owner, int(bit(c)), int(bit(d)))) {
    if (tractor->action != ACTION_STAND) tractor->clear_orders();
  } else {
    // A tractor already on its way to unload in the zones keeps its order instead of getting a new
    // cell on each think.
    if (tractor->action == ACTION_UNLOAD && destination_in_zones(tractor, zones)) return;
    int x = gun->cell_x, y = gun->cell_y;
    // If no cell is found, the gun's own position is restored, since the picker was given x and y
    // to write to.
    if (!pick_zone_cell_walkable(zones, &x, &y, gun->owner)) x = gun->cell_x, y = gun->cell_y;
    tractor->clear_orders();
    unit_push_order_xy(&tractor->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
  }
  gun->ai_tractor_wait = 0;
  // Leaves the gun marked as served, so if the tractor lets go outside the zones, gun_outside_zone
  // begins a fresh wait.
  gun->ai_flags = (gun->ai_flags & ~AIF_WAIT_TRACTOR) | AIF_TRACTOR_BUSY;
}

void gun_ai_think(GUN_UNIT* gun, UNIT* fire_target, int phase) {
  const GUN_BITS& b = kGunBits;
  AI_GROUP_VIEW v;
  if (!crew_view(gun, b, &v)) return;
  const uint32_t flags = v.flags;
  if (flags & bit(b.leave)) return crew_leaves(gun, flags, b);
  switch (v.mode) {
    case MODE_HOLD:
    case MODE_HOLD_FIRST:
      if (!gun_zones(gun, fire_target, v, flags, phase)) crew_leaves(gun, flags, b);
      return;
    case MODE_HUNT: break;
    default: return crew_leaves(gun, flags, b);
  }
  if (UNIT* tractor = gun->tractor) {
    // A hunting crew wants its gun free, so the tractor unloads where it stands, once.
    if (tractor->action != ACTION_UNLOAD) {
      tractor->clear_orders();
      unit_push_order_xy(&tractor->orders, ORDER_UNLOAD, tractor->cell_x, tractor->cell_y);
    }
    return;
  }
  ai_check_target(gun, v.targets);
  if (!gun->ai_target && phase == 3) {
    // Until the wait is due, phase 3 ends here, and the empty-ammunition test in gun_zones is
    // skipped with it.
    if (!ai_delay_due(&gun->ai_pick_delay, g_misc_desc.ai_soldwaitstartattack)) return;
    ai_pick_random_target(gun, v.targets, kAllClasses);
  }
  // Hunting, even an own-group crew gives up a gun it cannot fight with.
  const uint32_t hunting = (flags | bit(b.abandon) | bit(b.no_push)) & ~bit(b.stay);
  if (!gun->ai_target) {
    if (!gun_zones(gun, fire_target, v, hunting, phase)) crew_leaves(gun, hunting, b);
    return;
  }
  // At 9 cells the crew stays with the gun; from 10 on it leaves in phase 6 to follow the target.
  if (cell_distance(gun, gun->ai_target) < kFar) {
    if (phase == 1 && fire_target) point_accumulate(v.group, fire_target->cell_x, fire_target->cell_y);
  } else if (phase == 6) {
    crew_leaves(gun, hunting, b);
  }
}

void gaub_ai_think(GAUB_UNIT* gun, int phase) {
  const GUN_BITS& b = kGaubBits;
  AI_GROUP_VIEW v;
  if (!crew_view(gun, b, &v)) return;
  const uint32_t flags = v.flags;
  if ((flags & bit(b.leave)) || (v.mode != MODE_HOLD && v.mode != MODE_HOLD_FIRST)) return crew_leaves(gun, flags, b);
  if (gun->tractor) return gun_tractor_to_zone(gun, v.zones, flags, b.friends, b.enemies);
  if (gun->action == ACTION_ENTER || gun->action == ACTION_UNLOAD) return;
  if (!ai_in_zones(gun, v.zones)) {
    const int bits[4] = {b.abandon, b.no_push, b.friends, b.enemies};
    if (phase == 6 && !gun_outside_zone(gun, v.zones, flags, bits)) crew_leaves(gun, flags, b);
    return;
  }
  stop_waiting(gun);
  if (phase == 7) {
    // Orders are dropped after an attack only while work_timer is 0, so work in progress is not
    // cut short.
    if (attacked_recently(gun) && gun->work_timer == 0) gun->clear_orders();
    else if (gun->action == ACTION_MOVE && (rare_draw() || (gun->ai_flags & AIF_CLAIMED))) gun->clear_orders();
  }
  if (phase != 3) return;
  if (!gun->ammunition[0] && !gun->ammunition[1]) return crew_leaves(gun, flags, b);
  // A new shelling order needs a gun that stands still, has no action and has finished its work.
  if (gun->action != ACTION_STAND || (gun->flags & UF_MOVING) || gun->work_timer > 0) return;
  static const AI_WAIT kFireWait{1, 3};
  if (!ai_delay_due(&gun->ai_pick_delay, kFireWait)) return;
  // The zone is read from the group because crew_view has overwritten the view's second zone in
  // this mode.
  gaub_pick_fire_target(gun, v.mode == MODE_HOLD_FIRST ? v.group->zone[1] : -1);
}

UNIT* gaub_pick_fire_target(GAUB_UNIT* gun, int preferred_zone) {
  const WEAPON_RECORD* w = gun_weapon(gun);
  const int64_t rmax = gun_range(gun, w), rmin = gun_dead_zone(gun, w);
  // Also protects the division by rmax below.
  if (rmax <= 0) return nullptr;
  const int32_t px = gun->pixel_x(), py = gun->pixel_y();
  // A candidate must score above 10, so very poor ones are not shelled at all.
  int64_t best = 10;
  UNIT* choice = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!u->is_attackable_by(gun->owner)) continue;
    int32_t ox = 0, oy = 0;
    const int64_t d = u->distance_to(px, py, &ox, &oy);
    if (d < rmin || d > rmax) continue;
    // Nearness in 16-bit fixed point: 65536 at distance 0, 0 at full range. With rmax 1000 and d
    // 500 it is 32768; a moving unit drops to 4096.
    int64_t v = ((rmax - d) << 16) / rmax;
    if (u->flags & UF_MOVING) v >>= 3;
    // The count of earlier shellings is halved to give the shift: 0 or 1 costs nothing, 2 or 3
    // halves the value, 4 or 5 quarters it. The 4096 above becomes 1024 at count 4.
    v >>= ((u->ai_flags & AIF_SHELLED_MASK) >> AIF_SHELLED_SHIFT) >> 1;
    const int32_t type = u->description->target_type;
    const int64_t pref = type >= 0 && type < TARGET_TYPES_MAX ? gun->description->attack_pref[type] : 0;
    // The product is formed before the shift, so preference 0 halves the value, 1024 to 512, and
    // 256 leaves it unchanged. The preferred zone would then raise 512 to 2048.
    v = v * (pref + 256) >> 9;
    if (preferred_zone >= 0 && unit_cell_zone(u) == preferred_zone) v *= 4;
    if (v > best) best = v, choice = u;
  }
  if (!choice) return nullptr;
  unit_push_order_xy(&gun->orders, ORDER_ATTACK_POINT, int16_t(choice->pixel_x()), int16_t(choice->pixel_y()));
  const uint32_t shelled = (choice->ai_flags & AIF_SHELLED_MASK) >> AIF_SHELLED_SHIFT;
  // The count stops at 7, and the mask keeps the other flags. It makes later picks, by other
  // howitzers too, spread over more targets.
  if (shelled < 7) choice->ai_flags = (choice->ai_flags & ~AIF_SHELLED_MASK) | (shelled + 1) << AIF_SHELLED_SHIFT;
  return choice;
}
