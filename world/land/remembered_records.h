// Remembered records: sides that lose sight of a land object keep seeing it as it was
// until they look again. The kinds that can be destroyed or removed call these helpers.
#pragma once
#include <cstdint>

#include "world/map/map_state.h"

// The sides that see the cell now (the fog byte's low nibble); none off the map.
uint32_t land_sides_seeing(int x, int y);
// Whether the local side sees the cell now.
bool land_local_sees(int x, int y);
inline uint32_t land_known_sides(const MAP_OBJECT_RECORD* r) { return r->position & 0xFu; }
void land_set_known_sides(MAP_OBJECT_RECORD* r, uint32_t sides);

enum : int {
  LAND_RECORD_KEPT = 0,      // the record stays on the map
  LAND_RECORD_REMOVED = 1,   // no side in play remembers it: it left the map
  LAND_RECORD_DRAW = 2,      // the local side gained it: the kind draws it
};

// The object was destroyed: the sides that see its cell now learn of it at once, so the
// record keeps only the sides that knew it and do not see the cell. When the local side
// knew it and sees the cell, its pictures in the layers of the mask are taken off. When
// no side in play is left among the known sides the record leaves the map.
int land_record_destroyed(int x, int y, MAP_OBJECT_RECORD* record, uint32_t layers);
// Sides come to see the cell: a destroyed record loses them (same rules as above); an
// intact one gains them and answers LAND_RECORD_DRAW when the local side is newly among them.
int land_record_seen(int x, int y, MAP_OBJECT_RECORD* record, uint32_t sides, bool destroyed, uint32_t layers);
