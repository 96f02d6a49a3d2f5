// The clocks count milliseconds from the start, both alike.
#include "platform/system/clock.h"

#include <gtest/gtest.h>

namespace {

// Takes one reading before and one after a 30 ms sleep, checks their unsigned difference, and then
// checks that the tick count read straight afterwards follows closely.
TEST(Clock, CountsMillisecondsFromTheStart) {
  const uint32_t start = plat_time_ms();
  EXPECT_LT(start, 60u * 60 * 1000) << "counted from the process start, not the machine's";
  plat_sleep_ms(30);
  const uint32_t later = plat_time_ms();
  const uint32_t tick = plat_tick_count();
  EXPECT_GE(later - start, 30u);
  EXPECT_LT(later - start, 30u * 1000) << "milliseconds, not a finer unit";
  EXPECT_LE(later, tick);
  EXPECT_LT(tick - later, 1000u);
}

}  // namespace
