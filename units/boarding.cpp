// Boarding: the soldier's order, action and entry tests, the exit-spot search, the
// release at a spot, and the supply van's and command car's answers and unloading.
#include "units/boarding.h"

#include <cstdlib>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/classes/soldiers/guner_unit.h"
#include "units/movement/move_geometry.h"
#include "units/unit_movement.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {
// Set by act_enter when the soldier is about to be deleted. It tells the caller that its unit
// pointer is dead, which the action's return value of 0 does not.
bool g_boarded = false;

// The larger axis counts, so 1 covers all eight neighbouring cells and 0 means the same cell.
int cell_reach(const UNIT* a, const UNIT* b) {
  const int dx = std::abs(a->cell_x - b->cell_x), dy = std::abs(a->cell_y - b->cell_y);
  return dx > dy ? dx : dy;
}
int octagonal_cells(int dx, int dy) { return int(math_octagonal(dx, dy)); }

bool is_house(const UNIT* u) { return (u->class_bits() & HOUSE_DESC_CLASS_BIT) != 0; }
bool is_emplacement_desc(const UNIT_DESC* d) { return d && (d->flags & MACHINE_DESC_CLASS_BIT); }

// The entry cell (cell_position of kind 3) and the soldier's distance and fit to it.
struct ENTRY_TEST {
  int distance;
  bool fits;
};
// A house wants the soldier on the entry cell itself. Other receivers also take a soldier one cell
// away, if his quarter of the cell faces the entry.
ENTRY_TEST entry_test(const GUNER_UNIT* s, UNIT* receiver) {
  int32_t ex = 0, ey = 0;
  receiver->cell_position(&ex, &ey);
  const int dx = ex - s->cell_x, dy = ey - s->cell_y;
  const int d = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
  if (is_house(receiver)) return {d, d == 0};
  return {d, d == 0 || quarter_faces(s->quarter, vector_direction(dx, dy))};
}

int direction_to(const UNIT* from, const UNIT* to) {
  return vector_facing(to->pixel_x() - from->pixel_x(), to->pixel_y() - from->pixel_y());
}

// The vehicle holds its facing for at least 20 ticks; a longer delay already running is kept.
void stop_turning_after_release(LARGE_UNIT* v) {
  v->wanted_facing = v->facing;
  if (v->turn_delay < 20) v->turn_delay = 20;
}

// The last non-empty place, -1 none.
int last_taken(UNIT_SNAPSHOT* places, int capacity) {
  // Searching from the end makes unloading last in, first out, and tolerates gaps between the
  // places.
  for (int i = capacity - 1; i >= 0; --i)
    if (places[i].description) return i;
  return -1;
}

// The capacity is cut to what the description allows. The places or the count may still be null,
// so callers test them.
UNIT_SNAPSHOT* places_of(UNIT* receiver, int* capacity, uint8_t** count) {
  UNIT_SNAPSHOT* places = receiver->passenger_places(capacity, count);
  *capacity = receiver_capacity(receiver);
  return places;
}
}  // namespace

// The flag is cleared before the action, so an old boarding cannot show through, and again after
// it. On true the unit is gone and must not be touched.
bool boarding_run_action(UNIT* unit) {
  g_boarded = false;
  unit_run_action(unit);
  const bool boarded = g_boarded;
  g_boarded = false;
  return boarded;
}

// Useful only while boarding_run_action is running, as that clears the flag before it returns.
bool boarding_unit_boarded() { return g_boarded; }

bool quarter_faces(int quarter, int direction) {
  // Bit q: sub-position q faces the direction.
  static const uint8_t kFacing[8] = {0xA, 0x8, 0xC, 0x4, 0x5, 0x1, 0x3, 0x2};
  // The masks wrap both arguments into the table's range. The shift binds tighter than the &, so
  // bit q is picked out.
  return (kFacing[direction & 7] >> (quarter & 3) & 1) != 0;
}

int GUNER_UNIT::can_enter(UNIT* other) {
  if ((flags & UF_DEAD) || !other || !other->description) return 0;
  return description->may_enter(other->description) > 0;
}

// Being in place is not enough, the soldier must also stand. approach_entry ignores the animation,
// so one who has arrived but still moves gets no new destination and just finishes his step.
int GUNER_UNIT::at_entry(UNIT* other) {
  const ENTRY_TEST t = entry_test(this, other);
  return t.distance <= 1 && t.fits && anim == SOLDIER_STAND;
}

void GUNER_UNIT::approach_entry(UNIT* other) {
  const ENTRY_TEST t = entry_test(this, other);
  if (t.distance > 1 || !t.fits) soldier_set_destination_unit(this, 3, other);
}

int GUNER_UNIT::order_enter(const ORDER_ENTRY* entry) {
  // Only codes from ORDER_FIRST_UNIT_CODE on are read as carrying a unit in the argument.
  UNIT* other = entry->code >= ORDER_FIRST_UNIT_CODE ? entry->arg.unit() : nullptr;
  if (!other || other == this || !can_enter(other) || !other->accepts_unit(this)) return 0;
  action = ACTION_ENTER;
  target = other;
  return 1;
}

// Returns 1 when the order cannot go on and 0 while it is under way. The order's tests are
// repeated on each call, since the receiver may have filled up or died on the way.
int GUNER_UNIT::act_enter() {
  UNIT* receiver = target;
  if (!receiver || !can_enter(receiver) || !receiver->accepts_unit(this)) {
    soldier_clear_destination(this);
    return 1;
  }
  bool at = at_entry(receiver) != 0;
  if (!at) {
    // After a failed move the order is given up only once the soldier stands.
    if (destination_kind >= 3 && g_move_result == MOVE_FAILED) return anim == SOLDIER_STAND;
    approach_entry(receiver);
  }
  // The receiver is asked even while the soldier is still walking, so a vehicle can turn its entry
  // towards him meanwhile.
  if (!receiver->ready_to_board(this, at)) {
    receiver->prepare_boarding(this);
    return 0;
  }
  if (!at) return 0;
  // The receiver records the living soldier here, so this must come before delete_unit.
  receiver->take_aboard(this);
  // The soldier lives on as its record; nothing may touch this object afterwards.
  g_boarded = true;
  delete_unit(this);
  return 0;
}

// The smaller of the place array and the description's capacity, never below 0: 10 places and a
// capacity of 6 give 6. Without a description it is 0.
int receiver_capacity(UNIT* receiver) {
  int capacity = 0;
  uint8_t* count = nullptr;
  receiver->passenger_places(&capacity, &count);
  const int wanted = receiver->description ? receiver->description->capacity() : 0;
  return wanted < 0 ? 0 : wanted < capacity ? wanted : capacity;
}

// Searches a block of 4 by 4 half cells (16 pixels each) for the free one that needs the least
// turning. On failure it returns 0 and leaves spot unset, so callers must test the result first.
int find_exit_spot(LARGE_UNIT* v, int form, EXIT_SPOT* spot) {
  const FOOTPRINT& f = v->footprint;
  // For footprint x = 10 the columns are 19 .. 22: the two halves of cell 10 and one more on
  // either side.
  int hx0 = f.x * 2 - 1, hy0 = f.y * 2 - 1;
  // In mode 1 the block moves half a cell against the direction.
  if (f.mode == 1 && f.direction < 8) {
    hx0 -= MOVE_DX[f.direction];
    hy0 -= MOVE_DY[f.direction];
  }
  const int32_t px = v->pixel_x(), py = v->pixel_y();
  int best = 1000;
  for (int hy = hy0; hy < hy0 + 4; ++hy)
    for (int hx = hx0; hx < hx0 + 4; ++hx) {
      const int cx = hx >> 1, cy = hy >> 1;
      // Cells within 4 of the map's edge are never used.
      if (cx < 4 || cy < 4 || cx >= g_map.width - 4 || cy >= g_map.height - 4) continue;
      // The half cell's odd bits number its quarter: hx = 21, hy = 20 is quarter 1 of cell (10,
      // 10), mask 2.
      if (!cell_free_for(cx, cy, 1 << ((hx & 1) + 2 * (hy & 1)))) continue;
      const int32_t x = hx * 16 + 8, y = hy * 16 + 8;
      // Turned by half a circle, d is the facing that would put the spot straight behind: a spot
      // in direction 20 gives 4.
      const int d = (vector_facing(x - px, y - py) - 16) & 31;
      int deviation = facing_distance(d, v->facing);
      // For an exit at the side the deviation is folded, so that 0 means abeam on either side and
      // 8 means ahead or behind.
      if (form == EXIT_BESIDE) {
        deviation = facing_distance((d - v->facing + 8) & 31, 0);
        if (deviation > 8) deviation = 16 - deviation;
      }
      // Of equal spots the first in row order stays, so the choice is repeatable.
      if (deviation >= best) continue;
      best = deviation;
      *spot = EXIT_SPOT{x, y, d, deviation};
    }
  return best < 1000;
}

// The place is emptied and the carrier held still even when no unit could be made, so callers
// lower their count without looking at the result.
UNIT* release_at_spot(LARGE_UNIT* carrier, UNIT_SNAPSHOT* place, const EXIT_SPOT& spot, int order_x, int order_y,
                      UNIT* ai_target, const UNIT_SNAPSHOT* crew) {
  UNIT* unit = place->description ? create_unit(place->description, carrier->owner) : nullptr;
  if (unit) {
    unit_place_from_snapshot(place, spot.x, spot.y, spot.direction, unit);
    // Manned before it is put on the map, where an unmanned one would pass to nobody.
    int crews = 0;
    CREW_RECORD* record = crew ? unit->crew_places(&crews) : nullptr;
    if (record && crews > 0) {
      record[0].snapshot = *crew;
      record[0].extra[0] = record[0].extra[1] = 0;
    }
    unit->last_damage = carrier->last_damage;
    unit->last_hit_tick = carrier->last_hit_tick;
    if (ai_target) unit->ai_target = ai_target;
    unit->put_on_map();
    // The class bit makes the cast below valid. Only soldiers get the order to advance and start
    // out running; other units stay at the spot.
    if (unit->class_bits() & GUNER_DESC_CLASS_BIT) {
      auto* s = static_cast<GUNER_UNIT*>(unit);
      unit_push_order_xy(&s->orders, ORDER_ADVANCE, int16_t(order_x), int16_t(order_y));
      s->anim = SOLDIER_RUN;
      s->anim_phase = 128;
      // The 32 directions fall into 8 headings of 4 steps each: 14 .. 17 give 0, 18 gives 1, and 0
      // wraps round to 4.
      s->heading = uint8_t(((spot.direction - 14) >> 2) & 7);
      soldier_update_offset(s);
    }
  }
  snapshot_clear(place);
  stop_turning_after_release(carrier);
  return unit;
}

int van_accepts_unit(MOVING_UNIT* van, UNIT* u, bool towing) {
  if (!u || van->immobile || (van->flags & UF_DEAD) || towing || u->owner != van->owner) return 0;
  if (!van->description->may_take(u->description)) return 0;
  int capacity = 0;
  uint8_t* load = nullptr;
  places_of(van, &capacity, &load);
  if (!load) return 0;
  // An emplacement takes two places, its crew and itself: with 7 of 8 taken a soldier still fits,
  // an emplacement does not.
  const int need = is_emplacement_desc(u->description) ? 2 : 1;
  return *load + need <= capacity;
}

int van_ready_to_board(MOVING_UNIT* van, UNIT* u) {
  if ((van->flags & UF_MOVING) || cell_reach(van, u) > 1) return 0;
  // Boarding is from behind: the van's rear must point at the unit to within 5 of 32 steps, about
  // 56 degrees.
  return facing_distance((direction_to(van, u) - 16) & 31, van->facing) <= 5;
}

void van_prepare_boarding(MOVING_UNIT* van, UNIT* u) {
  if ((van->flags & UF_MOVING) || cell_reach(van, u) > 1) return;
  // Aims at the middle of the range that van_ready_to_board accepts, so the turn ends in boarding.
  van->wanted_facing = uint8_t((direction_to(van, u) - 16) & 31);
}

int van_take_aboard(MOVING_UNIT* van, UNIT* u) {
  int capacity = 0;
  uint8_t* load = nullptr;
  UNIT_SNAPSHOT* places = places_of(van, &capacity, &load);
  if (!places || !load) return 0;
  const bool emplacement = is_emplacement_desc(u->description);
  // An emplacement needs two neighbouring free places, so its search stops one place earlier.
  for (int i = 0; i + (emplacement ? 1 : 0) < capacity; ++i) {
    if (places[i].description || (emplacement && places[i + 1].description)) continue;
    if (emplacement) {
      int crews = 0;
      CREW_RECORD* crew = u->crew_places(&crews);
      // Without a crew it is refused before any place or the load has changed.
      if (crews < 1 || !crew) return 0;
      // The crew goes in front of its gun; van_unload relies on this order to find it at last - 1.
      places[i] = crew[0].snapshot;
      snapshot_from_unit(&places[i + 1], u);
      *load = uint8_t(*load + 2);
    } else {
      snapshot_from_unit(&places[i], u);
      *load = uint8_t(*load + 1);
    }
    van->wanted_facing = van->facing;
    if (van->turn_delay < 20) van->turn_delay = 20;
    return 1;
  }
  return 0;
}

// Releases at most one passenger or manned gun per call; 0 asks for another call, 1 means this
// unloading is over.
int van_unload(MOVING_UNIT* van) {
  int capacity = 0;
  uint8_t* load = nullptr;
  UNIT_SNAPSHOT* places = places_of(van, &capacity, &load);
  const int last = places ? last_taken(places, capacity) : -1;
  if (last < 0 || !load) return 1;
  const bool emplacement = is_emplacement_desc(places[last].description) && last > 0;
  const int ax = van->action_arg.x(), ay = van->action_arg.y();
  const int far = octagonal_cells(ax - van->cell_x, ay - van->cell_y);
  // Soldiers are let out within 3 cells of the target, a gun within 1. After a failed move the van
  // unloads where it is.
  if (far > (emplacement ? 1 : 3) && g_move_result != MOVE_FAILED) {
    unit_set_destination_point(van, DESTINATION_CELL, int16_t(ax), int16_t(ay));
    return 0;
  }
  // The van must stand before a spot is sought; the next call goes on from here.
  if (van->flags & UF_MOVING) {
    unit_clear_destination(van);
    return 0;
  }
  if (emplacement) {
    // The vector runs from the target cell's centre to the van, so the van turns its back, and
    // with it the gun's exit, to the target.
    van->wanted_facing = uint8_t(vector_facing(van->pixel_x() - (ax * 32 + 16), van->pixel_y() - (ay * 32 + 16)));
    if (van->facing != van->wanted_facing && !van->immobile) return 0;
  }
  EXIT_SPOT spot;
  // With no free spot the order stays and the search is repeated on the next call.
  if (!find_exit_spot(van, EXIT_BEHIND, &spot)) return 0;
  // A van that cannot move cannot turn either, so it is allowed one step more.
  if (spot.deviation > (van->immobile ? 4 : 3)) {
    if (!van->immobile) van->wanted_facing = uint8_t(spot.direction);
    return 0;
  }
  if (emplacement) {
    // The crew is copied out and handed over, and its own place is cleared only after the release.
    const UNIT_SNAPSHOT crew = places[last - 1];
    release_at_spot(van, &places[last], spot, ax, ay, nullptr, &crew);
    snapshot_clear(&places[last - 1]);
    *load = uint8_t(*load >= 2 ? *load - 2 : 0);
  } else {
    release_at_spot(van, &places[last], spot, ax, ay, nullptr);
    *load = uint8_t(*load >= 1 ? *load - 1 : 0);
  }
  const int now_last = last_taken(places, capacity);
  // Soldiers leave until the van is empty or a gun comes last. With a gun loaded before two
  // soldiers, one order releases the soldiers and the next the gun.
  return now_last < 0 || is_emplacement_desc(places[now_last].description);
}

int car_accepts_unit(MOVING_UNIT* car, UNIT* u) {
  if (!u || car->immobile || (car->flags & UF_DEAD) || u->owner != car->owner) return 0;
  if (!car->description->may_take(u->description)) return 0;
  int capacity = 0;
  uint8_t* count = nullptr;
  places_of(car, &capacity, &count);
  return count && *count < capacity;
}

namespace {
// The side fold of the car: 0 with u straight abeam, 8 ahead or behind.
int side_deviation(int direction, int facing) {
  // At facing 0, direction 8 gives 16 and folds to 0, direction 24 gives 0, and directions 0 and
  // 16 both end at 8.
  int t = (direction - facing + 8) & 31;
  if (t > 16) t = 32 - t;
  if (t > 8) t = 16 - t;
  return t;
}
}  // namespace

int car_ready_to_board(MOVING_UNIT* car, UNIT* u) {
  if ((car->flags & UF_MOVING) || cell_reach(car, u) > 1) return 0;
  // Boarding is from either side, within 4 steps of abeam.
  return side_deviation(direction_to(car, u), car->facing) < 5;
}

void car_prepare_boarding(MOVING_UNIT* car, UNIT* u) {
  if ((car->flags & UF_MOVING) || cell_reach(car, u) > 1) return;
  const int d = direction_to(car, u);
  // Turns the nearer side to the unit: at facing 0 a unit in direction 4 makes the car want 28,
  // which puts the unit 8 steps off, straight abeam.
  car->wanted_facing = uint8_t((((d - car->facing) & 31) < 16 ? d - 8 : d + 8) & 31);
}

int car_take_aboard(MOVING_UNIT* car, CAR_SEAT* seats, UNIT* u) {
  int capacity = 0;
  uint8_t* count = nullptr;
  UNIT_SNAPSHOT* places = places_of(car, &capacity, &count);
  if (!places || !count || *count >= capacity) return 0;
  // The count is the index of the next place, so places and seats stay without gaps and the same
  // index means the same passenger in both.
  snapshot_from_unit(&places[*count], u);
  CAR_SEAT& seat = seats[*count];
  seat.target = nullptr;
  // With draws below 32768, a is 0 .. 1023 and b 0 .. 31, so the timer is 0 .. 30 and short waits
  // are likelier. Separate statements fix the order of the two draws.
  const int a = int((int64_t(random_sync()) * 1024) >> 15);
  const int b = int((int64_t(random_sync()) * 32) >> 15);
  seat.fire_timer = uint16_t((a * b) >> 10);
  seat.fire_count = 0;
  seat.spare = 0;
  *count = uint8_t(*count + 1);
  car->wanted_facing = car->facing;
  if (car->turn_delay < 20) car->turn_delay = 20;
  return 1;
}

// Works like van_unload, one passenger per call, but lets soldiers out at the side and finishes
// only when the car is empty.
int car_unload(MOVING_UNIT* car, CAR_SEAT* seats) {
  int capacity = 0;
  uint8_t* count = nullptr;
  UNIT_SNAPSHOT* places = places_of(car, &capacity, &count);
  if (!places || !count || *count == 0) return 1;
  const int ax = car->action_arg.x(), ay = car->action_arg.y();
  if (octagonal_cells(ax - car->cell_x, ay - car->cell_y) >= 4 && g_move_result != MOVE_FAILED) {
    unit_set_destination_point(car, DESTINATION_CELL, int16_t(ax), int16_t(ay));
    return 0;
  }
  if (car->flags & UF_MOVING) {
    unit_clear_destination(car);
    return 0;
  }
  EXIT_SPOT spot;
  if (!find_exit_spot(car, EXIT_BESIDE, &spot)) return 0;
  if (spot.deviation > (car->immobile ? 4 : 3)) {
    if (!car->immobile) {
      const int d = spot.direction;
      // The same turn as in car_prepare_boarding. The spot's direction is reversed by half a
      // circle, which does not matter for a side exit.
      car->wanted_facing = uint8_t((((d - car->facing) & 31) >= 16 ? d + 8 : d - 8) & 31);
    }
    return 0;
  }
  // A count above the capacity is cut down, so the index stays inside the places.
  const int last = (*count > capacity ? capacity : *count) - 1;
  // The soldier inherits the car's target; van passengers are released without one.
  release_at_spot(car, &places[last], spot, ax, ay, car->ai_target);
  seats[last] = CAR_SEAT{};
  *count = uint8_t(last);
  return *count == 0;
}

int receiver_order_unload(UNIT* receiver, const ORDER_ENTRY* entry) {
  receiver->action = ACTION_UNLOAD;
  // The target cell is kept in action_arg, where the unloading functions read it on each call.
  receiver->action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int receiver_order_pick_up(UNIT* receiver, const ORDER_ENTRY* entry) {
  UNIT* other = entry->arg.unit();
  if (!other) return 0;
  receiver->action = ACTION_PICK_UP;
  receiver->target = other;
  return 1;
}

int receiver_order_tow(UNIT* receiver, const ORDER_ENTRY* entry) {
  UNIT* other = entry->arg.unit();
  // Both sides must agree: the receiver has to accept the unit, and the unit has to be able to
  // enter the receiver.
  if (!other || other == receiver || !receiver->accepts_unit(other) || !other->can_enter(receiver)) return 0;
  receiver->action = ACTION_TOW;
  receiver->target = other;
  return 1;
}
