// Where the command car's and the rocket truck's classes keep their think fields (for the
// world hash).
#pragma once

#include "units/ai/vehicle_ai.h"

// The think fields of a command car or a rocket truck; null for a unit of another class.
const JEEP_AI* jeep_ai_state(const UNIT* unit);
const KATYA_AI* katya_ai_state(const UNIT* unit);
