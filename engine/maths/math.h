// The game module's own maths: trigonometry and square root by fixed series (same bits on
// every machine) and the octagonal distance.
#pragma once
#include <cstdint>

// Every machine of a network game must compute the same numbers from the same input, so
// these use only double arithmetic in a fixed order and no library calls.

constexpr double MATH_PI = 3.1415926535;         // the module's pi, not the full-precision value
constexpr double MATH_HALF_PI = 1.57079632675;   // the module's pi / 2

// Sine of x radians: reduced to 0 .. pi / 2, then 10 terms of the Taylor series.
double math_sin(double x);
// Cosine of x radians: math_sin (x + MATH_HALF_PI).
double math_cos(double x);
// Arctangent: 20-term series around 0 (below 0.5) or around 1, larger values by reflection.
double math_atan(double x);
// Square root of x >= 0 by five Newton steps from a power of two; math_sqrt (0) is 0.03125.
// Negative x gives 0.
double math_sqrt(double x);
// Angle of the vector (x, y) from -MATH_PI to MATH_PI; 0 when both are below 1e-8 in size.
double math_atan2(double y, double x);

// The octagonal distance of a vector: the larger absolute difference plus half the
// smaller (truncated), in 64 bits so that no difference can overflow.
constexpr int64_t math_octagonal(int64_t dx, int64_t dy) {
  dx = dx < 0 ? -dx : dx;
  dy = dy < 0 ? -dy : dy;
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}
