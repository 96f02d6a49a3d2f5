// The truck-family thinks over small test classes with the class bits of the command car,
// the van, the engineer truck and the rocket truck.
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
    zone_rect(1, 6, 6, 11, 11);
    zone_rect(2, 18, 18, 23, 23);
    g_players[2].state = PLAYER_COMPUTER;
    random_set_states(2024, 1);
    katya_desc_.weapon.ammo_counter = 0;
    katya_desc_.weapon.ammo_per_shot = 1;
  }
  TEST_TRUCK* truck(UNIT_DESC* desc, int x, int y, uint8_t g = kGroup, int player = 2) {
    return place_unit<TEST_TRUCK>(desc, player, x, y, g);
  }
  TEST_GUN* gun(int x, int y, uint8_t g = 5, int player = 2) {
    TEST_GUN* u = place_unit<TEST_GUN>(&gun_desc_, player, x, y, g);
    u->ai_flags |= AIF_WAIT_TRACTOR;
    return u;
  }
  units_test::TEST_UNIT* target(int player, int x, int y, uint8_t g = kEnemyGroup) {
    auto* u = place_unit<units_test::TEST_UNIT>(&target_desc_, player, x, y, g);
    return u;
  }

  MAKE_DESC<TEST_TRUCK> jeep_desc_{"jeeptest", JEEP_DESC_CLASS_BIT};
  MAKE_DESC<TEST_TRUCK> furg_desc_{"furgtest", FURG_DESC_CLASS_BIT};
  MAKE_DESC<TEST_TRUCK, GRUZ_DESC> gruz_desc_{"gruztest", GRUZ_DESC_CLASS_BIT};
  MAKE_DESC<TEST_TRUCK, KATYA_DESC> katya_desc_{"katyatest", KATYA_DESC_CLASS_BIT};
  MAKE_DESC<TEST_GUN> gun_desc_{"guntest", TOWGUN_DESC_CLASS_BIT};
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
    car->orders.head = car->orders.tail = 0;
    unit_push_order_xy(&car->orders, ORDER_MOVE, 9, 9);
    car->action = c.action;
    ai.ai_wander_delay = 0;
    jeep_ai_think(car, &ai, nullptr, 0, 7);
    EXPECT_EQ(queued(car), c.stops ? 0 : 1) << int(c.action);
    EXPECT_EQ(ai.ai_wander_delay, 0) << "a claimed car decides nothing";
  }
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
  EXPECT_EQ(cell_zone(last_order(car).arg.x(), last_order(car).arg.y()), 1);
  EXPECT_EQ(g.zone[1], 2);
}

TEST_F(TruckAiTest, TheCarsPlacesTargetsFeedTheGroupPoint) {
  MIS_GROUP& g = group(kGroup, 2, 0, 1, 2);
  TEST_TRUCK* car = truck(&jeep_desc_, 8, 8);
  UNIT* a = target(0, 12, 12);
  UNIT* b = target(0, 14, 10);
  UNIT* const places[4] = {a, nullptr, a, b};
  JEEP_AI ai{};
  jeep_ai_think(car, &ai, places, 4, 1);
  EXPECT_EQ(g.member_count, 2u);
  EXPECT_EQ(g.point_x, 26);
}

TEST_F(TruckAiTest, TheCarsPlacementDrawsLikeTheArmour) {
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

// --- Van ---

TEST_F(TruckAiTest, AVanUnderFireWhileTowingDropsItsGunWhereTheGunStands) {
  group(kGroup, 7, 0, 1, 2);
  FURG_AI ai{};
  struct Case {
    int gun_x, gun_y;
    uint8_t age;
    bool drops;
    bool at_gun;
  } cases[] = {{14, 15, 10, true, true}, {3, 15, 10, true, false}, {14, 28, 0, true, false}, {14, 15, 64, false, false}};
  for (const Case& c : cases) {
    TEST_TRUCK* van = truck(&furg_desc_, 14, 14);
    TEST_GUN* towed = gun(14, 15);
    towed->cell_x = int16_t(c.gun_x), towed->cell_y = int16_t(c.gun_y);
    UNIT* shooter = target(0, 20, 14);
    van->retaliation_target = shooter;
    van->retaliation_age = c.age;
    furg_ai_think(van, &ai, towed, 8);
    ASSERT_EQ(queued(van), c.drops ? 1 : 0) << c.gun_x << "," << c.gun_y << " age " << int(c.age);
    if (c.drops) {
      const ORDER_ENTRY e = last_order(van);
      EXPECT_EQ(e.code, ORDER_UNLOAD);
      EXPECT_EQ(e.arg.x(), c.at_gun ? c.gun_x : 14);
      EXPECT_EQ(e.arg.y(), c.at_gun ? c.gun_y : 14);
    }
    EXPECT_EQ(towed->clears, 0) << "a towing van searches nothing";
    towed->cell_x = 14, towed->cell_y = 15;
    delete_units();
  }
}

TEST_F(TruckAiTest, TheGunSearchRatesDistanceAndBusyGunsAndFiltersTheOthers) {
  enum Setup { PLAIN, BUSY_TIE, TOO_FAR, NO_ENTER, NO_HOOK, ENTERING, OTHER_OWNER, NO_WAIT, GROUPS_FAR };
  struct Case {
    Setup setup;
    int winner;   // index of the gun that wins, -1 none
  } cases[] = {{PLAIN, 1}, {BUSY_TIE, 1}, {TOO_FAR, -1}, {NO_ENTER, -1}, {NO_HOOK, -1},
               {ENTERING, -1}, {OTHER_OWNER, -1}, {NO_WAIT, -1}, {GROUPS_FAR, 0}};
  for (const Case& c : cases) {
    group(kGroup, 7, c.setup == GROUPS_FAR ? uint32_t(AIG_FETCH_TARGET_GROUPS) : 0u, 1, 2, 6, 7);
    FURG_AI ai{};
    TEST_TRUCK* van = truck(&furg_desc_, 4, 4);
    std::vector<TEST_GUN*> guns;
    switch (c.setup) {
      case PLAIN:   // the nearer of two free guns
        guns = {gun(14, 4), gun(10, 4)};
        break;
      case BUSY_TIE:   // busy at 2 cells rates 22 like free at 10: the first found (the newer) wins
        guns = {gun(6, 4), gun(14, 4)};
        guns[0]->ai_flags |= AIF_TRACTOR_BUSY;
        break;
      case TOO_FAR: guns = {gun(27, 27)}; break;
      case NO_ENTER:
        guns = {gun(8, 4)};
        guns[0]->enter_answer = 0;
        break;
      case NO_HOOK:
        guns = {gun(8, 4)};
        van->hook_answer = 0;
        break;
      case ENTERING:
        guns = {gun(8, 4)};
        guns[0]->action = ACTION_ENTER;
        break;
      case OTHER_OWNER: guns = {gun(8, 4, 5, 0)}; break;
      case NO_WAIT:
        guns = {gun(8, 4)};
        guns[0]->ai_flags = 0;
        break;
      case GROUPS_FAR:   // with bit 5 only the target groups' guns, at any distance
        guns = {gun(27, 27, 7), gun(8, 4, 5)};
        break;
    }
    for (TEST_GUN* g : guns)
      if (g->action != ACTION_ENTER) g->action = ACTION_MOVE;
    furg_ai_think(van, &ai, nullptr, 8);
    if (c.winner < 0) {
      EXPECT_EQ(queued(van), 0) << int(c.setup);
    } else {
      ASSERT_EQ(queued(van), 1) << int(c.setup);
      TEST_GUN* w = guns[size_t(c.winner)];
      EXPECT_EQ(last_order(van).code, ORDER_SERVE);
      EXPECT_EQ(last_order(van).arg.unit(), w);
      EXPECT_TRUE(w->ai_flags & AIF_TRACTOR_BUSY);
      EXPECT_EQ(w->clears, 1) << "a moving gun stops for its tractor";
    }
    delete_units();
  }
}

TEST_F(TruckAiTest, AVanWithPassengersDropsThemFirstInModeSeven) {
  group(kGroup, 7, 0, 1, 2);
  FURG_AI ai{};
  TEST_TRUCK* van = truck(&furg_desc_, 14, 14);
  TEST_GUN* g = gun(16, 14);
  van->has_places = true;
  van->passenger_count = 1;
  furg_ai_think(van, &ai, nullptr, 8);
  ASSERT_EQ(queued(van), 1);
  const ORDER_ENTRY e = last_order(van);
  EXPECT_EQ(e.code, ORDER_UNLOAD);
  EXPECT_LE(std::abs(e.arg.x() - 14), 3);
  EXPECT_LE(std::abs(e.arg.y() - 14), 3);
  EXPECT_FALSE(g->ai_flags & AIF_TRACTOR_BUSY);
  EXPECT_EQ(ai.ai_scan_delay, 0) << "no search";
}

TEST_F(TruckAiTest, AVanInModeEightGoesBackToItsZonesWithAMove) {
  group(kGroup, 8, 0, 1, 2);
  FURG_AI ai{};
  TEST_TRUCK* van = truck(&furg_desc_, 14, 14);
  furg_ai_think(van, &ai, nullptr, 6);
  ASSERT_EQ(queued(van), 1);
  EXPECT_EQ(last_order(van).code, ORDER_MOVE) << "the van never asks for an attack-move";
  EXPECT_TRUE(ai_cell_in_zones(last_order(van).arg.x(), last_order(van).arg.y(), ZONE_PAIR{1, 2}));
}

TEST_F(TruckAiTest, AnEscortingVanPicksATowedGunOfTheTargetGroupsFirst) {
  group(kGroup, 7, AIG_ESCORT, 1, 2, kEnemyGroup, kEnemyGroup);
  FURG_AI ai{};
  TEST_TRUCK* van = truck(&furg_desc_, 8, 8);
  target(2, 20, 20);
  TEST_GUN* towgun = place_unit<TEST_GUN>(&gun_desc_, 2, 22, 22, kEnemyGroup);
  target(2, 21, 20);
  furg_ai_think(van, &ai, nullptr, 8);
  EXPECT_EQ(van->ai_target, towgun);
  furg_ai_think(van, &ai, nullptr, 6);
  ASSERT_EQ(queued(van), 1) << "far: it drives to the target";
  EXPECT_EQ(last_order(van).code, ORDER_MOVE);
}

// --- Engineer truck ---

TEST_F(TruckAiTest, TheEngineerHoldsFireOnEveryCallAndKeepsOrStopsItsWorkByTheBits) {
  struct Case {
    uint8_t action;
    uint32_t flags;
    bool stops;
  } cases[] = {{ACTION_SERVE_UNIT, 0, false},
               {ACTION_SERVE_UNIT, AIG_REPAIR_BRIDGES | AIG_BUILD, false},
               {ACTION_REPAIR_BRIDGE, 0, true},
               {ACTION_REPAIR_BRIDGE, AIG_REPAIR_BRIDGES, false},
               {ACTION_REPAIR_BRIDGE, AIG_BUILD, true},
               {ACTION_BUILD, 0, true},
               {ACTION_BUILD, AIG_BUILD, false},
               {ACTION_BUILD, AIG_REPAIR_BRIDGES, true}};
  for (const Case& c : cases) {
    group(kGroup, 0, c.flags, 1, 2);
    GRUZ_AI ai{};
    TEST_TRUCK* t = truck(&gruz_desc_, 8, 8);
    t->flags &= uint16_t(~UF_HOLD_FIRE);
    t->action = c.action;
    unit_push_order_xy(&t->orders, ORDER_MOVE, 9, 9);
    gruz_ai_think(t, &ai, 3);
    EXPECT_TRUE(t->flags & UF_HOLD_FIRE);
    EXPECT_EQ(queued(t), c.stops ? 0 : 1) << int(c.action) << " flags " << c.flags;
    delete_units();
  }
}

TEST_F(TruckAiTest, AnEngineerAwayFromHomeAsksForABridgeEveryCycleAndGoesHome) {
  group(kGroup, 9, AIG_REPAIR_BRIDGES, 1, 2);
  GRUZ_AI ai{};
  TEST_TRUCK* t = truck(&gruz_desc_, 20, 20);   // in its work zone
  for (int cycle = 0; cycle < 3; ++cycle) gruz_ai_think(t, &ai, 7);
  EXPECT_EQ(t->repair_asks, 3);
  EXPECT_EQ(queued(t), 0);
  t->repair_answer = 2;
  gruz_ai_think(t, &ai, 7);
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).code, ORDER_REPAIR_BRIDGE);

  t->clear_orders();
  gruz_ai_think(t, &ai, 6);
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).code, ORDER_MOVE);
  EXPECT_EQ(cell_zone(last_order(t).arg.x(), last_order(t).arg.y()), 1) << "home is the first zone";
}

TEST_F(TruckAiTest, AnEngineerGivesUpAMoveThatLeadsNowhereUseful) {
  group(kGroup, 9, AIG_RETURN_WITH_FRIENDS, 1, 2);
  g_census_zone_counts[2][1] = 1;
  struct Case {
    int dest_x, dest_y;
    bool gives_up;
  } cases[] = {{20, 20, true}, {14, 14, true}, {8, 8, false}};
  for (const Case& c : cases) {
    GRUZ_AI ai{};
    TEST_TRUCK* t = truck(&gruz_desc_, 15, 15);
    t->action = ACTION_MOVE;
    t->action_arg.set_xy(int16_t(c.dest_x), int16_t(c.dest_y));
    gruz_ai_think(t, &ai, 6);
    EXPECT_EQ(t->action == ACTION_STAND, c.gives_up) << c.dest_x;
    delete_units();
  }
}

TEST_F(TruckAiTest, AtHomeTheEngineerWalksTheWorkZonesPointsAndDrawsOnlyAtCrossings) {
  g_mission_points[0] = {8, 8};     // home zone: not a work point
  g_mission_points[1] = {19, 19};   // work zone, no crossing
  g_mission_points[2] = {20, 20};   // work zone, a crossing site
  g_mission_points[3] = {21, 21};   // work zone, a crossing site
  for (int i : {0, 2, 3}) g_map.flags[map_cell_index(g_mission_points[i].x, g_mission_points[i].y)] |= 1u << 16;
  gruz_desc_.build_cost[2] = 5;
  struct Case {
    uint32_t flags;
    uint16_t stock;
    uint8_t scan_delay;
    int draws;
  } cases[] = {{AIG_BUILD, 5, 1, 2}, {AIG_BUILD, 4, 1, 0}, {AIG_BUILD, 5, 2, 0}, {AIG_REPAIR_BRIDGES, 0, 1, 0}, {0, 5, 1, 0}};
  for (const Case& c : cases) {
    group(kGroup, 9, c.flags, 1, 2);
    GRUZ_AI ai{};
    ai.ai_scan_delay = c.scan_delay;
    TEST_TRUCK* t = truck(&gruz_desc_, 8, 9);
    t->ammunition[1] = c.stock;
    const uint32_t expected = [&] {
      const uint32_t s = random_sync_state();
      for (int i = 0; i < c.draws; ++i) random_sync_step();
      const uint32_t after = random_sync_state();
      random_set_states(s, 1);
      return after;
    }();
    gruz_ai_think(t, &ai, 6);
    EXPECT_EQ(random_sync_state(), expected) << "flags " << c.flags << " stock " << c.stock;
    EXPECT_EQ(queued(t), 0) << "no pontoon site and no bridge to repair";
    delete_units();
  }
}

// --- Rocket truck ---

class SalvoTest : public TruckAiTest {
 protected:
  // n enemies (player 0) on cells of the block around block (1, 1), m allies beside them.
  void crowd(int enemies, int allies, int x = 12, int y = 12) {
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
  for (const Case& c : cases) {
    group(kGroup, 10, 0, 1, 2);
    KATYA_AI ai{};
    TEST_TRUCK* t = katya();
    crowd(c.enemies, c.allies);
    katya_ai_think(t, &ai, 5);
    ASSERT_EQ(queued(t), c.fires ? 1 : 0) << c.enemies << " enemies, " << c.allies << " allies";
    if (c.fires) {
      EXPECT_EQ(last_order(t).code, ORDER_ATTACK_POINT);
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
  crowd(1, 0, 24, 8);   // one more in block (3, 1), which (2, 1) sees and (1, 1) does not
  ASSERT_EQ(katya_choose_salvo_point(t, &x, &y), 1);
  EXPECT_EQ(x, 2 * 256 + 144);
  EXPECT_EQ(y, 400);
}

TEST_F(SalvoTest, BitTwentyTwoARefusedPointNoAmmunitionOrAMovingTruckFireNothing) {
  enum Setup { NO_SALVOS, REFUSED, NO_AMMO, MOVING, WRONG_MODE } setups[] = {NO_SALVOS, REFUSED, NO_AMMO, MOVING, WRONG_MODE};
  for (Setup s : setups) {
    group(kGroup, s == WRONG_MODE ? 5 : 10, s == NO_SALVOS ? uint32_t(AIG_BUILD) : 0u, 1, 2);
    KATYA_AI ai{};
    TEST_TRUCK* t = katya();
    crowd(20, 0);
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
