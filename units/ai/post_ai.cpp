// The emplacement's and the house's thinks: the crew or the garrison stays, holds fire or
// gets out, for the group of the soldiers inside.
#include "game/mission/mission_groups.h"
#include "units/ai/ai_common.h"
#include "units/ai/crew_ai.h"
#include "units/classes/house_unit.h"
#include "units/classes/unit_classes.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"

namespace {

enum : uint8_t { MODE_HOLD = 2, MODE_HUNT = 3, MODE_HOLD_FIRST = 4 };
constexpr uint32_t kAllClasses = ~0u;
constexpr uint32_t AIG_OWN_GUNS_ONLY = 1u << 7;
constexpr uint32_t AIG_NO_HOUSES = 1u << 19;
constexpr uint32_t AIG_HOLD_FIRE_QUIET = 1u << 20;      // hold fire while the group is not under fire
constexpr uint32_t AIG_HOLD_FIRE_UNTIL_HIT = 1u << 21;  // hold fire until the house itself is hit
constexpr int kPostReach = 8;   // an emplacement's crew leaves a target this far away
constexpr int kFar = 10;
constexpr uint8_t kNoGroup = 255;

int view_of(int number, AI_GROUP_VIEW* view) {
  MIS_GROUP* g = mission_group(number);
  if (!g) return 0;
  *view = AI_GROUP_VIEW{g, g->mode, g->flags, ZONE_PAIR{g->zone[0], g->zone[1]}, {g->target_group[0], g->target_group[1]}};
  if (view->mode == MODE_HOLD_FIRST) view->zones.b = view->zones.a;
  return 1;
}

void post_leaves(MACHINE_UNIT* post) {
  post->clear_orders();
  int x = 0, y = 0;
  pick_cell_near(post->cell_x, post->cell_y, 1, 0, &x, &y);
  unit_push_order_xy(&post->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

// 1 stay, 0 leave.
int post_decides(MACHINE_UNIT* post, const AI_GROUP_VIEW& v) {
  switch (v.mode) {
    case MODE_HOLD: return ai_in_zones(post, v.zones);
    case MODE_HOLD_FIRST: return 1;
    case MODE_HUNT: break;
    default: return 0;
  }
  ai_check_target(post, v.targets);
  if (!post->ai_target) {
    if (!ai_delay_due(&post->ai_pick_delay, g_misc_desc.ai_soldwaittozonemove)) return 1;
    if (!ai_pick_random_target(post, v.targets, kAllClasses)) return ai_in_zones(post, v.zones);
  }
  return cell_distance(post, post->ai_target) < kPostReach;
}

}  // namespace

void machine_ai_think(MACHINE_UNIT* post, int) {
  if (!post->manned() || post->action != ACTION_STAND) return;
  const int number = post->crew[0].snapshot.state[0];
  AI_GROUP_VIEW v;
  if (!view_of(number, &v)) return;
  const bool own = number == post->mis_group;
  if ((!own && (v.flags & AIG_OWN_GUNS_ONLY)) || !post_decides(post, v)) post_leaves(post);
}

namespace {

int32_t house_cell_x(HOUSE_UNIT* h) {
  int32_t x = 0, y = 0;
  h->cell_position(&x, &y);
  return x;
}
int32_t house_cell_y(HOUSE_UNIT* h) {
  int32_t x = 0, y = 0;
  h->cell_position(&x, &y);
  return y;
}

void pressure_down(HOUSE_UNIT* h) {
  if (h->ai_pressure) --h->ai_pressure;
}

// Fire from an attacker that nobody answers.
bool unanswered_fire(const HOUSE_UNIT* h) {
  const UNIT* a = h->retaliation_target;
  return a && h->retaliation_damage && h->retaliation_age <= 127 && !a->retaliation_target;
}
bool under_fire(const HOUSE_UNIT* h) { return h->retaliation_target && h->retaliation_damage && h->retaliation_age < 64; }

// Phase 1: the targets into the group point, the pressure up under unanswered fire.
void house_phase_1(HOUSE_UNIT* h, const AI_GROUP_VIEW& v, bool flag_point) {
  bool any = false;
  for (int p = 0; p < HOUSE_PLACES; ++p) {
    const UNIT* t = h->place_targets[p];
    if (!h->places[p].description || !t) continue;
    point_accumulate(v.group, t->cell_x, t->cell_y);
    any = true;
  }
  if (any) pressure_down(h);
  else if (unanswered_fire(h)) h->ai_pressure = uint8_t(h->ai_pressure > 252 ? 255 : h->ai_pressure + 3);
  else pressure_down(h);
  if (flag_point && under_fire(h)) v.group->point_flag |= 1;
}

// The garrison gets out beside the house.
void house_leaves(HOUSE_UNIT* h) {
  int x = 0, y = 0;
  pick_cell_near(house_cell_x(h), house_cell_y(h), 3, 0, &x, &y);
  unit_push_order_xy(&h->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

// Too long under fire nobody answers: out near the group point, else near the attacker,
// else beside the house. Compared in full width (3 x the wait may pass 255).
void pressure_check(HOUSE_UNIT* h, const AI_GROUP_VIEW& v) {
  if (int64_t(h->ai_pressure) <= 3 * int64_t(g_misc_desc.ai_domwaitunload)) return;
  int x = 0, y = 0;
  if (v.group->member_count) pick_cell_near(v.group->point_x, v.group->point_y, 7, 0, &x, &y);
  else if (const UNIT* a = h->retaliation_target) pick_cell_near(a->cell_x, a->cell_y, 7, 0, &x, &y);
  else return house_leaves(h);
  unit_push_order_xy(&h->orders, ORDER_UNLOAD, int16_t(x), int16_t(y));
}

void house_part(HOUSE_UNIT* h, const AI_GROUP_VIEW& v, int phase, bool hold_fire_rule) {
  if (!ai_in_zones(h, v.zones)) return house_leaves(h);
  if (phase == 1) house_phase_1(h, v, true);
  if (phase != 3) return;
  const bool hit = under_fire(h);
  v.group->point_flag |= uint8_t(hit);
  if (hold_fire_rule) {
    bool hold = false, rule = true;
    if (v.flags & AIG_HOLD_FIRE_UNTIL_HIT) hold = !hit;
    else if (v.flags & AIG_HOLD_FIRE_QUIET) hold = !(v.group->point_flag & 1);
    else rule = false;
    if (rule) h->flags = uint16_t(hold ? h->flags | UF_HOLD_FIRE : h->flags & ~UF_HOLD_FIRE);
  }
  pressure_check(h, v);
}

void house_hunt(HOUSE_UNIT* h, const AI_GROUP_VIEW& v, int phase) {
  ai_check_target(h, v.targets);
  if (!h->ai_target) {
    if (phase == 3) {
      if (!ai_delay_due(&h->ai_pick_delay, g_misc_desc.ai_soldwaitstartattack)) return;
      ai_pick_random_target(h, v.targets, kAllClasses);
    }
    if (!h->ai_target) return house_part(h, v, phase, false);
  }
  const UNIT* t = h->ai_target;
  if (cell_distance(house_cell_x(h), house_cell_y(h), t->cell_x, t->cell_y) >= kFar) return house_leaves(h);
  if (phase == 1) house_phase_1(h, v, false);
  else if (phase == 3) pressure_check(h, v);
}

}  // namespace

void house_ai_think(HOUSE_UNIT* h, int phase) {
  if (h->action != ACTION_STAND) return;
  int number = kNoGroup;
  for (const UNIT_SNAPSHOT& p : h->places)
    if (p.description) {
      number = p.state[0];
      break;
    }
  AI_GROUP_VIEW v;
  // Nobody's house, an empty one, or a garrison without a group (255, or a number the
  // lookup refuses) only lets its pressure fall.
  if (h->owner == UNIT_OWNER_NOBODY || number == kNoGroup || !view_of(number, &v)) {
    if (phase == 1) pressure_down(h);
    return;
  }
  if (v.flags & AIG_NO_HOUSES) return house_leaves(h);
  switch (v.mode) {
    case MODE_HOLD:
    case MODE_HOLD_FIRST: return house_part(h, v, phase, true);
    case MODE_HUNT: return house_hunt(h, v, phase);
    default: return house_leaves(h);
  }
}
