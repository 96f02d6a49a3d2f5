// What engineer units do with obstacles ("stand"): build one of a list of types, clear one.
#pragma once
#include <cstdint>

// Builds an obstacle of a type drawn (synchronised generator) from the n entries of the list
// at the half cell of the pixel point, in the map's interior; nothing for n below 1.
void place_random_stand_object(int x, int y, int n, const int32_t* types);
// Clears the first standing or knocked-down obstacle of one of the n listed types on the
// point's half cell; 1 when one was found.
int clear_stand_object(int x, int y, int n, const int32_t* types);
