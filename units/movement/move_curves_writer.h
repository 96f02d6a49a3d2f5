// Writer of the movement curve file "curvenew", and the demo's curves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "units/movement/move_curves.h"

// curves[current x 9 + previous]: 81 curves of at most 255 points each, written in that
// order as a count byte and the points' three i16. False with the reason otherwise.
bool move_curves_encode(const std::vector<std::vector<MOVE_CURVE_POINT>>& curves, std::vector<uint8_t>& out,
                        std::string& error);

// Step curves from the previous cell's centre to the entered cell's centre, arcing out
// along the previous direction where the two differ; stop curves hold the centre only.
std::vector<std::vector<MOVE_CURVE_POINT>> move_curves_demo();
