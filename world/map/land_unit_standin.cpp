// Stand-in until the unit remains are built: the ring stays empty.
#include "world/map/land_unit.h"

REMAINS_ENTRY g_remains[REMAINS_RING_SIZE] = {};
uint32_t g_remains_position = 0;
