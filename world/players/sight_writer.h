// Writer of the sight circle file "circ.dat": for each radius 1 to 31 in turn a
// u16 point count, then the points as two signed bytes (dx, dy) in cells.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "world/players/sight.h"

// circles[r - 1] holds the points of radius r; radii past the vector are written
// empty. False with the reason for more than 31 circles or more than 65535 points
// in one.
bool circ_dat_encode(const std::vector<std::vector<SIGHT_POINT>>& circles, std::vector<uint8_t>& out,
                     std::string& error);
