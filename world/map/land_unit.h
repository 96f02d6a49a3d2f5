// The remains of destroyed units, as far as the description graphics read them.
#pragma once
#include <cstdint>

class UNIT_DESC;
struct MAP_OBJECT_RECORD;

// One wreck or body on the map.
struct REMAINS_ENTRY {
  UNIT_DESC* description;       // the dead unit's description; null marks a free entry
  MAP_OBJECT_RECORD* record;    // the remains' record in the map's object pool
  int16_t x;                    // pixel position
  int16_t y;
  uint16_t variant;             // which remains picture the description draws
};

constexpr int REMAINS_RING_SIZE = 1024;
extern REMAINS_ENTRY g_remains[REMAINS_RING_SIZE];
extern uint32_t g_remains_position;   // the entry used last

// A unit that dies leaves its remains at the pixel point, known by the sides of the mask;
// a full ring gives up its oldest entry, a refused record leaves nothing.
void leave_remains(UNIT_DESC* description, int x, int y, uint32_t variant, uint32_t sides);
