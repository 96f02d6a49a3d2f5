// The description values the movement reads, by the class bits of the unit's description:
// turning and speed from the engine classes, the immobility threshold and the exhaust from
// the vehicles. A description without the class answers zeros.
#pragma once
#include <cstdint>

#include "world/descriptions/unit_desc.h"

struct UNIT;

const ENGINE_DESC* engine_desc_of(const UNIT* unit);
const VEHICLE_DESC* vehicle_desc_of(const UNIT* unit);
// base + increment x experience >> 15.
int32_t experience_value(const DESC_PAIR& pair, uint16_t experience);
int32_t unit_turn_delay(const UNIT* unit);
int32_t unit_crush_experience(const UNIT* unit);
// Health below which a vehicle cannot move; 0 for the other classes.
int32_t unit_immobility_threshold(const UNIT* unit);
