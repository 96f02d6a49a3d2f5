// The computer players' shared services: waits, distance, group view and point sums, the
// random target pick and the reaction to a hit.
#include "units/ai/ai_common.h"

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/mission/mission_groups.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/map/map_state.h"

namespace {
// Gives 0 to 32,767. Each call steps the synchronised generator, so an added, dropped or reordered
// call changes the values that later draws get.
int32_t r15() { return int32_t((random_sync_step() >> 16) & 0x7FFF); }
}  // namespace

// When it answers 0 the view has not been written, so a caller must test the result before reading
// it.
int ai_group_view(const UNIT* unit, AI_GROUP_VIEW* view) {
  const int number = unit_mission_group(unit);
  MIS_GROUP* group = number < 0 ? nullptr : mission_group(number);
  if (!group) return 0;
  view->group = group;
  view->mode = group->mode;
  view->flags = group->flags;
  view->zones = ZONE_PAIR{group->zone[0], group->zone[1]};
  view->targets[0] = group->target_group[0];
  view->targets[1] = group->target_group[1];
  return 1;
}

// With a positive spread the result stays below minimum + spread. For minimum 10 and spread 8, a
// draw of 16,384 gives 14 and the highest draw gives 17.
int64_t ai_draw_wait(const AI_WAIT& wait) { return int64_t(wait.minimum) + ((int64_t(r15()) * wait.spread) >> 15); }

// A drawn wait of 3 makes three calls answer 0 and the fourth answer 1. A wait of 0 is due again
// on the next call. The cast keeps the low 8 bits, so 300 is stored as 44.
int ai_delay_due(uint8_t* field, const AI_WAIT& wait) {
  if (*field) {
    --*field;
    return 0;
  }
  *field = uint8_t(ai_draw_wait(wait));
  return 1;
}

int ai_delay_due(uint16_t* field, const AI_WAIT& wait) {
  if (*field) {
    --*field;
    return 0;
  }
  *field = uint16_t(ai_draw_wait(wait));
  return 1;
}

int32_t cell_distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const int32_t dx = ax > bx ? ax - bx : bx - ax;
  const int32_t dy = ay > by ? ay - by : by - ay;
  // Approximates the straight-line distance without a root: offsets of 6 and 4 give 8, against
  // about 7.2. The half is rounded down.
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

int32_t cell_distance(const UNIT* a, const UNIT* b) { return cell_distance(a->cell_x, a->cell_y, b->cell_x, b->cell_y); }

void point_accumulate(MIS_GROUP* group, int32_t x, int32_t y) {
  group->point_x += x;
  group->point_y += y;
  group->member_count += 1;
}

int ai_cell_in_zones(int x, int y, ZONE_PAIR zones) {
  const int zone = cell_zone(x, y);
  // A negative zone number counts as outside, whatever the pair holds.
  return zone >= 0 && (zone == zones.a || zone == zones.b);
}

int ai_in_zones(const UNIT* unit, ZONE_PAIR zones) { return ai_cell_in_zones(unit->cell_x, unit->cell_y, zones); }

UNIT* ai_pick_random_target(UNIT* unit, const uint8_t groups[2], uint32_t class_mask) {
  UNIT* chain = nullptr;
  int32_t count = 0;
  for (UNIT* v = g_unit_table.first; v; v = v->next_unit) {
    // The group test first: it rules out most of the list.
    if (v == unit || !(v->class_bits() & class_mask)) continue;
    if (!v->in_ai_group(groups[0]) && !v->in_ai_group(groups[1])) continue;
    if (!v->is_visible_to(unit->owner)) continue;
    // The candidates are chained through the units' own collection_link, which is overwritten and
    // not restored, so no other list may depend on that field across this call.
    v->collection_link = chain;
    chain = v;
    ++count;
  }
  if (!chain) {
    unit->ai_target = nullptr;
    return nullptr;
  }
  // n runs from 0 to count - 1: with 5 candidates a draw of 20,000 gives 3. The walk starts at the
  // candidate found last.
  int32_t n = int32_t((int64_t(r15()) * count) >> 15);
  UNIT* pick = chain;
  while (n-- > 0 && pick->collection_link) pick = pick->collection_link;
  unit->ai_target = pick;
  return pick;
}

void ai_check_target(UNIT* unit, const uint8_t groups[2]) {
  UNIT* t = unit->ai_target;
  if (t && (!t->is_visible_to(unit->owner) || (!t->in_ai_group(groups[0]) && !t->in_ai_group(groups[1]))))
    unit->ai_target = nullptr;
}

void ai_hit_reaction(UNIT* unit, uint8_t destination_kind) {
  // A last_hit_tick of 0 counts as never hit.
  if (unit->action != ACTION_STAND || destination_kind != DESTINATION_NONE || unit->last_hit_tick == 0) return;
  // The subtraction is unsigned, so a hit tick later than the game tick wraps to a large age and
  // fails the window test below.
  const uint32_t age = g_game.game_tick - unit->last_hit_tick;
  if (age < 16 || age > 29) return;
  int x = 0, y = 0;
  pick_cell_near(unit->cell_x, unit->cell_y, 5, 0, &x, &y);
  unit_push_order_xy(&unit->orders, ORDER_ATTACK_MOVE, int16_t(x), int16_t(y));
}
