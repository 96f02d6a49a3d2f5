// Boarding and passengers in one place: the soldier's side of the protocol (order, action,
// entry tests), the exit-spot search and the release of a passenger at a spot, and the
// supply van's and command car's answers and unloading, as functions over a receiver
// and its passenger places that those classes call from their slots.
#pragma once
#include <cstdint>

#include "units/unit.h"

// Runs the unit's action (unit_run_action); true when the unit boarded another one inside
// it and no longer exists: the caller must not touch it again.
bool boarding_run_action(UNIT* unit);
// Whether the unit being run has boarded (set by the boarding action before it deletes
// itself).
bool boarding_unit_boarded();

// The sub-positions of a cell that face grid direction d (0 .. 7) toward an entry cell.
bool quarter_faces(int quarter, int direction);

// A free exit spot beside a vehicle: the half-cell (16-pixel square) centre, the 32-step
// direction from the vehicle to it, and its deviation from the vehicle's facing.
struct EXIT_SPOT {
  int32_t x, y;        // map pixels
  int direction;       // 0 .. 31
  int deviation;       // 0 .. 16 behind, 0 .. 8 beside
};
enum : int { EXIT_BEHIND = 0, EXIT_BESIDE = 1 };
// The spot of least deviation in the 4 x 4 half-cell window around the vehicle's
// footprint cell, off the 4-cell border and free for its sub-position; 0 when none.
int find_exit_spot(LARGE_UNIT* vehicle, int form, EXIT_SPOT* spot);
// Re-creates the unit of the snapshot for the carrier's owner at the spot, facing its
// direction, with the carrier's last damage and hit time (ai_target too when given),
// puts it on the map and empties the place. A soldier gets order 74 to (order_x,
// order_y), the run animation at phase 128 and its heading from the spot's direction.
// The new unit, or null (the place is emptied either way).
// An emplacement gets the crew record given before it is put on the map.
UNIT* release_at_spot(LARGE_UNIT* carrier, UNIT_SNAPSHOT* place, const EXIT_SPOT& spot, int order_x, int order_y,
                      UNIT* ai_target, const UNIT_SNAPSHOT* crew = nullptr);

// The places a receiver uses: the smaller of its record's and its description's count.
int receiver_capacity(UNIT* receiver);

// The supply van's answers; towing: it tows a gun (which takes nobody).
int van_accepts_unit(MOVING_UNIT* van, UNIT* unit, bool towing);
int van_ready_to_board(MOVING_UNIT* van, UNIT* unit);
void van_prepare_boarding(MOVING_UNIT* van, UNIT* unit);
int van_take_aboard(MOVING_UNIT* van, UNIT* unit);
// One tick of the van's unloading toward action_arg (no gun hooked); 1 when done.
int van_unload(MOVING_UNIT* van);

// Per place of the command car besides the record.
struct CAR_SEAT {
  UNIT* target;
  uint16_t fire_timer;
  uint8_t fire_count;
  uint8_t spare;
};
// The command car's answers over its seats (one per passenger place).
int car_accepts_unit(MOVING_UNIT* car, UNIT* unit);
int car_ready_to_board(MOVING_UNIT* car, UNIT* unit);
void car_prepare_boarding(MOVING_UNIT* car, UNIT* unit);
int car_take_aboard(MOVING_UNIT* car, CAR_SEAT* seats, UNIT* unit);
// One tick of the car's unloading toward action_arg (the passengers' fire excepted); 1
// when done.
int car_unload(MOVING_UNIT* car, CAR_SEAT* seats);

// Ring code 68: action 5 with the cell.
int receiver_order_unload(UNIT* receiver, const ORDER_ENTRY* entry);
// A carrier's pick-up order: it waits for the unit named. 0 without a unit.
int receiver_order_pick_up(UNIT* receiver, const ORDER_ENTRY* entry);
// A carrier's tow order: only a unit it would take and that may enter it.
int receiver_order_tow(UNIT* receiver, const ORDER_ENTRY* entry);
