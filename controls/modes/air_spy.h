// What the command modes ask of the air support about the local player's spy plane:
// air_local_spy_active of the wing list.
#pragma once
#include "units/air/air.h"
