// Stand-in bodies until the command car and the rocket truck are built: neither class
// keeps think fields yet.
#include "units/ai/car_rocket_links.h"

const JEEP_AI* jeep_ai_state(const UNIT*) { return nullptr; }
const KATYA_AI* katya_ai_state(const UNIT*) { return nullptr; }
