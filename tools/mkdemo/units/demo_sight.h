// The sight data of the demo: the circle of every sight radius ("circ.dat") and the
// planes' sight file ("plane.vis").
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "world/players/sight.h"

// Whether the cell offset lies in the disc that a unit of the radius sees.
bool demo_sight_in_disc(int dx, int dy, int radius);
// The circle of a radius: the cells on the edge of its disc and the few inside that
// rays to the edge would miss, the upper half (dy <= 0) from right to left with each
// column's outermost cell first, then the same cells mirrored below from left to
// right. Rays to all of them reach every cell of the disc; the first half gives the
// disc marking each column once at its full height.
std::vector<SIGHT_POINT> demo_sight_circle(int radius);
// "circ.dat" and "plane.vis" by game path.
bool demo_sight_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
