// Tests of the synchronised and local random generators: steps, values, seeding and states.
#include "engine/maths/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/clock.h"

namespace {

TEST(RandomStep, FromStateOneAsTheRuleSays) {
  EXPECT_EQ(random_next_state(1), 1103515245u + 12345u);
  EXPECT_EQ(random_value_of(1103515245u + 12345u), 16838);
  EXPECT_EQ(random_next_state(0), 12345u);
  // The step wraps modulo 2^32.
  EXPECT_EQ(random_next_state(0xFFFFFFFFu), 0xFFFFFFFFu * 1103515245u + 12345u);
  EXPECT_EQ(random_next_state(0xDEADBEEFu), 0x1c014dfcu);
}

TEST(RandomStep, ValueIsBitsSixteenToThirty) {
  struct Case {
    uint32_t state;
    int value;
  };
  const Case cases[] = {
      {0x00000000u, 0}, {0x0000FFFFu, 0}, {0x00010000u, 1}, {0x7FFF0000u, 0x7FFF},
      {0x80000000u, 0}, {0xFFFFFFFFu, 0x7FFF}, {0x41C67E7Au, 0x41C6},
  };
  for (const Case& c : cases) EXPECT_EQ(random_value_of(c.state), c.value) << std::hex << c.state;
}

TEST(RandomSync, KnownSequences) {
  random_seed(1);
  const int from_one[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
  for (int expected : from_one) EXPECT_EQ(random_sync(), expected);

  random_seed(0xDEADBEEFu);
  const uint32_t states[] = {0x1c014dfcu, 0x9f392c85u, 0x6ac6aadau};
  for (uint32_t expected : states) EXPECT_EQ(random_sync_step(), expected);
  EXPECT_EQ(random_sync(), 32065);
  EXPECT_EQ(random_sync_state(), 0x7d415b0bu);
}

// The two generators never disturb each other: sound and looks must not shift the game.
TEST(RandomSync, LocalDrawsLeaveTheSynchronisedSequenceAlone) {
  EXPECT_EQ(random_seed(77), 1);
  std::vector<int> plain;
  for (int i = 0; i < 8; ++i) plain.push_back(random_sync());

  random_seed(77);
  std::vector<int> mixed;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j <= i; ++j) random_local();
    random_local_step();
    mixed.push_back(random_sync());
  }
  EXPECT_EQ(mixed, plain);

  const uint32_t local = random_local_state();
  random_sync_step();
  EXPECT_EQ(random_local_state(), local);
}

// The local state is the product of two clock readings taken one after the other.
TEST(RandomLocal, SeededFromTwoClockReadings) {
  const uint32_t before = plat_time_ms();
  random_seed(3);
  const uint32_t after = plat_time_ms();
  const uint32_t local = random_local_state();
  bool matched = false;
  for (uint32_t a = before; a != after + 1 && !matched; ++a)
    for (uint32_t b = a; b != after + 1 && !matched; ++b) matched = a * b == local;
  EXPECT_TRUE(matched) << local;
  EXPECT_EQ(random_sync_state(), 3u);
}

TEST(RandomLocal, StepsItsOwnState) {
  random_set_states(5, 1);
  EXPECT_EQ(random_local(), 16838);
  EXPECT_EQ(random_local_step(), random_next_state(1103515245u + 12345u));
  EXPECT_EQ(random_sync_state(), 5u);
}

// Save games write both states and a loaded game continues both sequences unchanged.
TEST(RandomStates, RestoredStatesRepeatTheSequences) {
  random_seed(2024);
  random_local();
  const uint32_t sync = random_sync_state();
  const uint32_t local = random_local_state();
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) {
    first.push_back(random_sync());
    first.push_back(random_local());
  }
  random_set_states(sync, local);
  std::vector<int> again;
  for (int i = 0; i < 5; ++i) {
    again.push_back(random_sync());
    again.push_back(random_local());
  }
  EXPECT_EQ(again, first);
}

}  // namespace
