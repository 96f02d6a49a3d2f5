// Tests of the series trigonometry and square root that network play relies on bit for bit.
#include "engine/maths/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

uint64_t bits_of(double v) { return std::bit_cast<uint64_t>(v); }

struct ExactCase {
  const char* what;
  double result;
  double expected;
};

// Values the game's geometry depends on exactly, including the module's own pi.
TEST(MathExact, FixedPointsHaveTheirExactBits) {
  const ExactCase cases[] = {
      {"sin 0", math_sin(0.0), 0.0},
      {"sqrt 0", math_sqrt(0.0), 0.03125},
      {"sqrt 1", math_sqrt(1.0), 1.0},
      {"sqrt 16", math_sqrt(16.0), 4.0},
      {"sqrt 64", math_sqrt(64.0), 8.0},
      {"atan 0", math_atan(0.0), 0.0},
      {"atan 1", math_atan(1.0), 0.785398163375},
      {"atan2 (0, 0)", math_atan2(0.0, 0.0), 0.0},
      {"atan2 (1e-9, -1e-9)", math_atan2(1e-9, -1e-9), 0.0},
      {"atan2 (0, 1) +x axis", math_atan2(0.0, 1.0), 0.0},
      {"atan2 (1, 0) +y axis", math_atan2(1.0, 0.0), 1.57079632675},
      {"atan2 (0, -1) -x axis", math_atan2(0.0, -1.0), 3.1415926535},
      {"atan2 (-1, 0) -y axis", math_atan2(-1.0, 0.0), -1.57079632675},
      {"atan2 (1, 1)", math_atan2(1.0, 1.0), 0.785398163375},
      {"atan2 (5, 5)", math_atan2(5.0, 5.0), 0.785398163375},
  };
  for (const ExactCase& c : cases) EXPECT_EQ(bits_of(c.result), bits_of(c.expected)) << c.what;
}

// Bit patterns of the series at ordinary points. A change of evaluation order, a fused
// multiply-add or a library call would change them and split a network game.
TEST(MathExact, SeriesGiveTheSameBitsEverywhere) {
  struct Case {
    const char* what;
    double result;
    uint64_t expected;
  };
  const Case cases[] = {
      {"sin 0.5", math_sin(0.5), 0x3fdeaee8744b05f0},
      {"sin 2", math_sin(2.0), 0x3fed18f6eacc9189},
      {"sin -3", math_sin(-3.0), 0xbfc210386d85f68f},
      {"sin 10", math_sin(10.0), 0xbfe1689ef6126000},
      {"sin 100", math_sin(100.0), 0xbfe03425b637c2ff},
      {"cos 0", math_cos(0.0), 0x3feffffffffffffe},
      {"cos 3", math_cos(3.0), 0xbfefae04be86c4bd},
      {"atan 0.25", math_atan(0.25), 0x3fcf5b75f92c7f6a},
      {"atan 0.75", math_atan(0.75), 0x3fe4978fa323890e},
      {"atan 3", math_atan(3.0), 0x3ff3fc176b77b842},
      {"sqrt 2", math_sqrt(2.0), 0x3ff6a09e667f3bcc},
      {"sqrt 12345.678", math_sqrt(12345.678), 0x405bc71c5eab9ed7},
      {"sqrt 0.5", math_sqrt(0.5), 0x3fe6a09e667f3bcc},
      {"atan2 (1, 2)", math_atan2(1.0, 2.0), 0x3fddac670556c62f},
      {"atan2 (-3, 1)", math_atan2(-3.0, 1.0), 0xbff3fc176b77b842},
      {"atan2 (2, -5)", math_atan2(2.0, -5.0), 0x400616b466da6f1c},
      {"atan2 (-1, -4)", math_atan2(-1.0, -4.0), 0xc0072c43f4ae4f4d},
  };
  for (const Case& c : cases) EXPECT_EQ(bits_of(c.result), c.expected) << c.what;
}

TEST(MathExact, NearOneAndTwoDecimalPlaces) {
  EXPECT_NEAR(math_sin(1.57079632675), 1.0, 1e-15);
  EXPECT_NEAR(math_cos(0.0), 1.0, 1e-15);
  EXPECT_NEAR(math_sqrt(2.0), 1.41421356, 5e-9);
}

TEST(MathSymmetry, OddFunctionsAreExactlyOdd) {
  for (double x : {0.1, 0.5, 1.0, 1.5, 2.5, 3.14, 4.0, 7.5, 20.0, 1000.0}) {
    EXPECT_EQ(bits_of(math_sin(-x)), bits_of(-math_sin(x))) << "sin " << x;
    EXPECT_EQ(bits_of(math_atan(-x)), bits_of(-math_atan(x))) << "atan " << x;
  }
}

// Quadrants: the result's sign and range follow the vector, and it is never outside the
// module's -pi .. pi.
TEST(MathAtan2, QuadrantsAndRange) {
  struct Case {
    double y, x, low, high;
  };
  const Case cases[] = {
      {1, 3, 0, 1.57079632675},     {3, 1, 0, 1.57079632675},
      {1, -3, 1.57079632675, 3.1415926535},  {3, -1, 1.57079632675, 3.1415926535},
      {-1, -3, -3.1415926535, -1.57079632675}, {-3, -1, -3.1415926535, -1.57079632675},
      {-1, 3, -1.57079632675, 0},   {-3, 1, -1.57079632675, 0},
      {1e-12, -1, 3.14, 3.1415926535}, {-1e-12, -1, -3.1415926535, -3.14},
  };
  for (const Case& c : cases) {
    const double a = math_atan2(c.y, c.x);
    EXPECT_GE(a, c.low) << c.y << ", " << c.x;
    EXPECT_LE(a, c.high) << c.y << ", " << c.x;
  }
}

// Against the C library: the series and the module's short pi stay close to the true values.
TEST(MathAccuracy, CloseToTheLibraryOverTheUsedRange) {
  for (int i = -400; i <= 400; ++i) {
    const double x = i * 0.25;
    EXPECT_NEAR(math_sin(x), std::sin(x), 1e-8) << "sin " << x;
    EXPECT_NEAR(math_cos(x), std::cos(x), 1e-8) << "cos " << x;
  }
  for (int i = -200; i <= 200; ++i) {
    const double x = i * 0.05;
    EXPECT_NEAR(math_atan(x), std::atan(x), 5e-8) << "atan " << x;
  }
  for (int i = -12; i <= 12; ++i) {
    for (int j = -12; j <= 12; ++j) {
      const double y = i * 1.5, x = j * 2.25;
      if (i == 0 && j == 0) continue;
      EXPECT_NEAR(math_atan2(y, x), std::atan2(y, x), 5e-8) << "atan2 " << y << ", " << x;
    }
  }
  for (double x : {1.0, 1.5, 3.0, 99.0, 1024.0, 1e6, 123456789.0, 1e12}) {
    EXPECT_NEAR(math_sqrt(x) / std::sqrt(x), 1.0, 1e-14) << "sqrt " << x;
  }
}

// Below 1 the five steps from 1 do not converge fully; the results are what every machine
// computes, not the true roots.
TEST(MathSqrt, SmallArgumentsKeepTheFiveStepResult) {
  EXPECT_NEAR(math_sqrt(0.01), 0.1003, 1e-4);
  EXPECT_GT(math_sqrt(0.01), std::sqrt(0.01) + 1e-4);
  EXPECT_EQ(math_sqrt(-4.0), 0.0);
}

}  // namespace
