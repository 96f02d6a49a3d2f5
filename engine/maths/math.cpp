// Series trigonometry and Newton square root shared bit for bit by every machine of a game.
#include "engine/maths/math.h"

#include <cstdint>

namespace {

constexpr double kReduce = 0.15915494309644432;   // 1 / (2 pi) at full precision
constexpr double kAtan2Tiny = 1e-8;
constexpr double kAtanSwitch = 0.5;
constexpr int kAtanTerms = 20;

// Taylor coefficients of arctan around 0 (row 0) and around 1 (row 1), powers 0 to 19.
// The fractions are folded at compile time into the nearest doubles.
constexpr double kAtanTable[2][kAtanTerms] = {
  {0.0, 1.0, 0.0, -1.0 / 3.0, 0.0, 1.0 / 5.0, 0.0, -1.0 / 7.0, 0.0, 1.0 / 9.0,
   0.0, -1.0 / 11.0, 0.0, 1.0 / 13.0, 0.0, -1.0 / 15.0, 0.0, 1.0 / 17.0, 0.0, -1.0 / 19.0},
  {0.785398163375, 1.0 / 2.0, -1.0 / 4.0, 1.0 / 12.0, 0.0, -1.0 / 40.0, 1.0 / 48.0, -1.0 / 112.0,
   0.0, 1.0 / 288.0, -1.0 / 320.0, 1.0 / 704.0, 0.0, -1.0 / 1664.0, 1.0 / 1792.0, -1.0 / 3840.0,
   0.0, 1.0 / 8704.0, -1.0 / 9216.0, 1.0 / 19456.0},
};

double abs_of(double v) { return v < 0.0 ? -v : v; }

// Integer part toward zero without a library call; values of 2^52 and above (and NaN)
// are already whole and are returned unchanged.
double whole_part(double v) {
  constexpr double kWhole = 4503599627370496.0;   // 2^52
  if (v < kWhole && v > -kWhole) return static_cast<double>(static_cast<int64_t>(v));
  return v;
}

// The arctangent series for 0 <= x <= 1.
double atan_series(double x) {
  const double* table = kAtanTable[x < kAtanSwitch ? 0 : 1];
  const double d = x - (x < kAtanSwitch ? 0.0 : 1.0);
  double power = 1.0;
  double sum = 0.0;
  for (int k = 0; k < kAtanTerms; ++k) {
    sum += table[k] * power;
    power *= d;
  }
  return sum;
}

}  // namespace

double math_sin(double x) {
  double sign = 1.0;
  if (x < 0.0) {
    x = -x;
    sign = -1.0;
  }
  const double k = 2.0 * whole_part(x * kReduce);
  x = x - k * MATH_PI;
  if (x >= MATH_PI) {
    x = x - MATH_PI;
    sign = -sign;
  }
  if (x > MATH_HALF_PI) x = MATH_PI - x;

  const double x2 = x * x;
  double term = x;
  double factorial = 1.0;
  double sum = 0.0;
  for (int i = 0; i < 10; ++i) {
    sum += term / factorial;
    term = term * -x2;
    factorial = factorial * (2 * i + 2) * (2 * i + 3);
  }
  return sign * sum;
}

double math_cos(double x) { return math_sin(x + MATH_HALF_PI); }

double math_atan(double x) {
  if (x < 0.0) return -math_atan(-x);
  if (x > 1.0) return MATH_HALF_PI - math_atan(1.0 / x);
  return atan_series(x);
}

double math_sqrt(double x) {
  // No caller passes a negative value; answer 0 rather than a meaningless iterate.
  if (x < 0.0) return 0.0;
  double r = 1.0;
  if (x > 1.0) {
    while (r * r < x) r = r + r;
  }
  for (int i = 0; i < 5 && r != 0.0; ++i) r = (r * r + x) / (2.0 * r);
  return r;
}

double math_atan2(double y, double x) {
  const double ax = abs_of(x);
  const double ay = abs_of(y);
  if (ax < kAtan2Tiny && ay < kAtan2Tiny) return 0.0;
  const double t = ax > ay ? atan_series(ay / ax) : MATH_HALF_PI - atan_series(ax / ay);
  double a;
  if (x >= 0.0)
    a = y >= 0.0 ? t : -t;
  else
    a = y >= 0.0 ? MATH_PI - t : t - MATH_PI;
  if (a > MATH_PI) a = MATH_PI;
  if (a < -MATH_PI) a = -MATH_PI;
  return a;
}
