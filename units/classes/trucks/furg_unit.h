// What the supply van's files share: its description, its capacity, the orders waiting in
// its ring, and the unhooking of its gun.
#pragma once
#include <cstdint>

#include "units/classes/unit_classes.h"
#include "world/descriptions/units/vehicle_desc.h"

inline const FURG_DESC* furg_desc(const FURG_UNIT* van) { return static_cast<const FURG_DESC*>(van->description); }
// The places in use: the description's stock, at most the record's ten.
int furg_capacity(const FURG_UNIT* van);
// Whether an order of the code waits in the van's ring.
bool furg_order_waits(const FURG_UNIT* van, uint8_t code);
// The busy part of a group order's cost and the travel to a point over the van's speed,
// in 64 bits.
int64_t furg_travel_cost(FURG_UNIT* van, int32_t x, int32_t y, int busy);
// The larger of the two cell differences of two units.
int32_t furg_cell_reach(const UNIT* a, const UNIT* b);
// The fetch and the tow share their approach: within reach the van stops, the unit is told
// to enter and the van waits for it in front of its ring (1, done); farther it heads for
// the unit; blocked it gives up (1). 0 while it goes on.
int furg_approach(FURG_UNIT* van, UNIT* unit, int reach);
// Sets the towed gun down: its crew's copies leave the places, the gun is told, and the
// van tows nothing.
void furg_unhook(FURG_UNIT* van);
// Moves the towed gun after the van's hitch (after the van's movement step).
void furg_tow_update(FURG_UNIT* van);
