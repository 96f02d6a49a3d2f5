// The command car's and the rocket truck's thinks over small test classes with their class
// bits.
#include "ai_fixture.h"
#include "engine/maths/random.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/players/players.h"

namespace ai_test {
namespace {

constexpr uint8_t kGroup = 1, kEnemyGroup = 3;

class TruckAiTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    computer_on_two_zones(2024);
    // The rocket weapon draws on counter 0, the one that katya() fills and the no-ammunition case
    // empties.
    katya_desc_.weapon.ammo_counter = 0;
    katya_desc_.weapon.ammo_per_shot = 1;
  }
  TEST_TRUCK* truck(UNIT_DESC* desc, int x, int y, uint8_t g = kGroup, int player = 2) {
    return place_unit<TEST_TRUCK>(desc, player, x, y, g);
  }
  units_test::TEST_UNIT* target(int player, int x, int y, uint8_t g = kEnemyGroup) {
    auto* u = place_unit<units_test::TEST_UNIT>(&target_desc_, player, x, y, g);
    return u;
  }

  // Both types build the same TEST_TRUCK and differ in the class bit and, for the rocket truck, in
  // the description type.
  MAKE_DESC<TEST_TRUCK> jeep_desc_{"jeeptest", JEEP_DESC_CLASS_BIT};
  MAKE_DESC<TEST_TRUCK, KATYA_DESC> katya_desc_{"katyatest", KATYA_DESC_CLASS_BIT};
  units_test::TEST_DESC target_desc_{"target"};
};

// --- Command car ---

TEST_F(TruckAiTest, AClaimedCarStopsWhileDrivingAndKeepsStandingPickingUpOrTowing) {
  group(kGroup, 2, AIG_WANDER, 1, 2);
  TEST_TRUCK* car = truck(&jeep_desc_, 8, 8);
  JEEP_AI ai{};
  car->ai_flags |= AIF_CLAIMED;
  struct Case {
    uint8_t action;
    bool stops;
  } cases[] = {{ACTION_MOVE, true}, {ACTION_ATTACK_MOVE, true}, {ACTION_STAND, false}, {ACTION_PICK_UP, false},
               {ACTION_TOW, false}};
  for (const Case& c : cases) {
    // Equal head and tail empty the ring. The one move pushed next then shows the result: 0 left
    // means the car was stopped, 1 means it was left alone.
    car->orders.head = car->orders.tail = 0;
    unit_push_order_xy(&car->orders, ORDER_MOVE, 9, 9);
    car->action = c.action;
    // With the wait at zero a wander is due, so a think that got as far as wandering would give an
    // order or refill the wait.
    ai.ai_wander_delay = 0;
    jeep_ai_think(car, &ai, nullptr, 0, 7);
    EXPECT_EQ(queued(car), c.stops ? 0 : 1) << int(c.action);
    EXPECT_EQ(ai.ai_wander_delay, 0) << "a claimed car decides nothing";
  }
  // The same phase without the claim produces an order, which shows that the claim was what held
  // the car back above.
  car->ai_flags = 0;
  car->orders.head = car->orders.tail = 0;
  car->action = ACTION_STAND;
  jeep_ai_think(car, &ai, nullptr, 0, 7);
  EXPECT_EQ(queued(car), 1) << "unclaimed it wanders in mode 2";
}

TEST_F(TruckAiTest, ModeFourHoldsTheFirstZoneTwiceWithoutWritingTheGroup) {
  MIS_GROUP& g = group(kGroup, 4, 0, 1, 2);
  TEST_TRUCK* car = truck(&jeep_desc_, 20, 20);   // in zone 2, outside the pair (1, 1)
  JEEP_AI ai{};
  jeep_ai_think(car, &ai, nullptr, 0, 6);
  ASSERT_EQ(queued(car), 1);
  // The car already stands in the group's second zone, yet it is sent to zone 1, because mode 4
  // uses the first zone for both halves of the pair.
  EXPECT_EQ(cell_zone(last_order(car).arg.x(), last_order(car).arg.y()), 1);
  EXPECT_EQ(g.zone[1], 2);
}

TEST_F(TruckAiTest, TheCarsPlacesTargetsFeedTheGroupPoint) {
  MIS_GROUP& g = group(kGroup, 2, 0, 1, 2);
  TEST_TRUCK* car = truck(&jeep_desc_, 8, 8);
  UNIT* a = target(0, 12, 12);
  UNIT* b = target(0, 14, 10);
  // One target appears twice and one place has none. The think must skip the null and count the
  // repeated target once.
  UNIT* const places[4] = {a, nullptr, a, b};
  JEEP_AI ai{};
  jeep_ai_think(car, &ai, places, 4, 1);
  EXPECT_EQ(g.member_count, 2u);
  // The point is a sum, not yet an average: 12 + 14 = 26. Counting the repeated target twice would
  // give 38.
  EXPECT_EQ(g.point_x, 26);
}

TEST_F(TruckAiTest, TheCarsPlacementDrawsLikeTheArmour) {
  // The seed is fixed, so the ranges below are checked on one repeatable draw.
  random_set_states(31337, 1);
  JEEP_AI ai{1, 0, 0, 0};
  jeep_ai_place(&ai);
  EXPECT_EQ(ai.ai_state, 0);
  EXPECT_GE(ai.ai_start_delay, 2);
  EXPECT_LE(ai.ai_start_delay, 6);
  EXPECT_LE(ai.ai_zone_delay, 2);
  EXPECT_GE(ai.ai_wander_delay, 40);
  EXPECT_LE(ai.ai_wander_delay, 89);
}

// --- Rocket truck ---

class SalvoTest : public TruckAiTest {
 protected:
  // n enemies (player 0) on cells of the block around block (1, 1), m allies beside them.
  void crowd(int enemies, int allies, int x = 12, int y = 12) {
    // The enemies fill a 3 x 3 square of cells row by row and start again from its first cell at
    // the tenth. Blocks are 8 cells wide, so from (12, 12) the square ends at (14, 14) and stays
    // within block (1, 1).
    for (int i = 0; i < enemies; ++i) target(0, x + i % 3, y + i / 3 % 3);
    for (int i = 0; i < allies; ++i) target(2, x, y);
  }
  TEST_TRUCK* katya() {
    TEST_TRUCK* t = truck(&katya_desc_, 26, 26);   // block (3, 3): its own -2 falls on block (2, 2) only
    t->ammunition[0] = 5;
    return t;
  }
};

TEST_F(SalvoTest, ThirteenEnemiesFireTwelveDoNotAndEachSeenAllyCostsTwo) {
  struct Case {
    int enemies, allies;
    bool fires;
  } cases[] = {{12, 0, false}, {13, 0, true}, {14, 1, false}, {15, 1, true}};
  // An enemy adds one and an ally takes off two, and the sum must be above 12: 14 - 2 = 12 holds
  // fire, 15 - 2 = 13 fires.
  for (const Case& c : cases) {
    group(kGroup, 10, 0, 1, 2);
    KATYA_AI ai{};
    TEST_TRUCK* t = katya();
    crowd(c.enemies, c.allies);
    katya_ai_think(t, &ai, 5);
    ASSERT_EQ(queued(t), c.fires ? 1 : 0) << c.enemies << " enemies, " << c.allies << " allies";
    if (c.fires) {
      EXPECT_EQ(last_order(t).code, ORDER_ATTACK_POINT);
      // A block is 256 map pixels wide and the aim lies 144 into it, so block 1 gives 400, which
      // is in cell 12.
      EXPECT_EQ(last_order(t).arg.x(), 1 * 256 + 144);
      EXPECT_EQ(last_order(t).arg.y(), 1 * 256 + 144);
    }
    delete_units();
  }
}

TEST_F(SalvoTest, BorderBlocksAreNeverAimedAtButCountForTheirNeighbours) {
  KATYA_AI ai{};
  group(kGroup, 10, 0, 1, 2);
  TEST_TRUCK* t = katya();
  crowd(13, 0, 4, 4);   // block (0, 0)
  katya_ai_think(t, &ai, 5);
  // The enemies stand in the corner block, but the point is in block (1, 1), the nearest one that
  // may be aimed at.
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).arg.x(), 400);
  EXPECT_EQ(last_order(t).arg.y(), 400);
}

TEST_F(SalvoTest, TheFirstStrictlyBetterBlockWins) {
  group(kGroup, 10, 0, 1, 2);
  TEST_TRUCK* t = katya();
  crowd(13, 0, 8, 8);   // block (1, 1): every aim block sees it; (2, 2) also sees the truck
  int32_t x = 0, y = 0;
  ASSERT_EQ(katya_choose_salvo_point(t, &x, &y), 1);
  EXPECT_EQ(x, 400) << "the first of the tied blocks";
  EXPECT_EQ(y, 400);
  // Block (2, 1) now scores 14 against 13 for (1, 1). Block (2, 2) sees the new enemy as well, but
  // the truck itself costs it two, which leaves 12.
  crowd(1, 0, 24, 8);   // one more in block (3, 1), which (2, 1) sees and (1, 1) does not
  ASSERT_EQ(katya_choose_salvo_point(t, &x, &y), 1);
  EXPECT_EQ(x, 2 * 256 + 144);
  EXPECT_EQ(y, 400);
}

TEST_F(SalvoTest, BitTwentyTwoARefusedPointNoAmmunitionOrAMovingTruckFireNothing) {
  enum Setup { NO_SALVOS, REFUSED, NO_AMMO, MOVING, WRONG_MODE } setups[] = {NO_SALVOS, REFUSED, NO_AMMO, MOVING, WRONG_MODE};
  for (Setup s : setups) {
    // AIG_BUILD, the bit that lets engineers build, keeps a rocket truck from firing salvos.
    group(kGroup, s == WRONG_MODE ? 5 : 10, s == NO_SALVOS ? uint32_t(AIG_BUILD) : 0u, 1, 2);
    KATYA_AI ai{};
    TEST_TRUCK* t = katya();
    // Twenty enemies are well over the thirteen needed, so only the setup can be the reason for
    // holding fire.
    crowd(20, 0);
    // The truck's answer is replaced by one that refuses every point.
    if (s == REFUSED) t->salvo_answer = [](int, int) { return 0; };
    if (s == NO_AMMO) t->ammunition[0] = 0;
    if (s == MOVING) t->action = ACTION_MOVE;
    katya_ai_think(t, &ai, 5);
    EXPECT_EQ(queued(t), 0) << int(s);
    delete_units();
  }
}

TEST_F(SalvoTest, TheFireWaitSpacesTheDecisions) {
  group(kGroup, 10, 0, 1, 2);
  KATYA_AI ai{};
  TEST_TRUCK* t = katya();
  crowd(13, 0);
  // A wait of 2 uses up two thinks, and the third one decides. Firing then refills the wait with
  // 20 to 59.
  ai.ai_fire_delay = 2;
  katya_ai_think(t, &ai, 5);
  katya_ai_think(t, &ai, 5);
  EXPECT_EQ(queued(t), 0);
  katya_ai_think(t, &ai, 5);
  EXPECT_EQ(queued(t), 1);
  EXPECT_GE(ai.ai_fire_delay, 20);
  EXPECT_LE(ai.ai_fire_delay, 59);
}

}  // namespace
}  // namespace ai_test
