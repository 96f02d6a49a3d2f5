// The anti-aircraft vehicle: planes removed and rescanned, the ground actions giving way
// while it is engaged, the barrels lit in turn, a tank's behaviour without its
// anti-aircraft ammunition, and the lead on a plane's motion.
#include "engine/maths/math.h"
#include "units/air/air.h"
#include "units/classes/armour/mzenit_lead.h"
#include "units/classes/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// The fixture puts one wing with a single plane, owned by side 2, on the global wing list where
// the vehicles under test look for air targets. Plane and wing are members, so a test moves or
// compares them directly.
class Mzenit : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    wing_.owner = 2;
    wing_.planes = &plane_;
    plane_.wing = &wing_;
    plane_.flying = 1;
    plane_.health = 10;
    // A plane at rest has its lead point at its own position, which keeps the expected facings
    // simple.
    plane_.speed = 0;
    g_wings = &wing_;
  }
  void TearDown() override {
    // The list points into this fixture, so it is emptied before the base class tears down the
    // rest and before the wing itself goes.
    g_wings = nullptr;
    VehicleTest::TearDown();
  }
  void plane_at(int x, int y) {
    plane_.x = float(x);
    plane_.y = float(y);
  }
  WING wing_;
  PLANE plane_{};
};

// The notice names the plane that went, and only a match with the current target has an effect.
// The delay of 20 is there to show both outcomes: untouched for another plane, zeroed for its own
// so that the next scan is not put off.
TEST_F(Mzenit, ARemovedPlaneIsDroppedAndRescannedAtOnce) {
  MZENIT_UNIT* m = mzenit(0, 10, 10);
  PLANE other{};
  m->air_target = &plane_;
  m->air_rescan_timer = 20;
  m->on_plane_removed(&other);
  EXPECT_EQ(m->air_target, &plane_) << "another plane";
  EXPECT_EQ(m->air_rescan_timer, 20);
  m->on_plane_removed(&plane_);
  EXPECT_EQ(m->air_target, nullptr);
  EXPECT_EQ(m->air_rescan_timer, 0);
}

// Each handler is called directly through a member pointer, not through the tick, with a plane in
// reach. A plain move keeps its destination while engaged, whereas attack-move, advance and
// retaliate give theirs up.
TEST_F(Mzenit, EngagedAMoveGoesOnAttackMoveAndAdvanceStop) {
  MZENIT_UNIT* m = mzenit(0, 10, 10);
  plane_at(m->pixel_x() + 200, m->pixel_y());
  as_shooter(m);
  const struct {
    const char* what;
    uint8_t action;
    int (MZENIT_UNIT::*act)();
    int answer;
    bool keeps_destination;
  } cases[] = {
      {"move", ACTION_MOVE, &MZENIT_UNIT::act_move, 0, true},
      {"attack-move", ACTION_ATTACK_MOVE, &MZENIT_UNIT::act_attack_move, 0, false},
      {"advance", ACTION_ADVANCE, &MZENIT_UNIT::act_advance, 0, false},
      {"retaliate", ACTION_RETALIATE, &MZENIT_UNIT::act_retaliate, 0, false},
      {"stand", ACTION_STAND, &MZENIT_UNIT::act_stand, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one vehicle and some handlers drop the destination, so the order, destination
    // and move result are set afresh each time. The zero delay makes the handler look for the
    // plane at once.
    m->action = c.action;
    m->action_arg.set_xy(20, 10);
    unit_set_destination_point(m, DESTINATION_CELL, 20, 10);
    g_move_result = MOVE_GOING;
    m->air_rescan_timer = 0;
    EXPECT_EQ((m->*c.act)(), c.answer);
    EXPECT_EQ(m->air_engaged, 1);
    EXPECT_EQ(m->air_target, &plane_);
    EXPECT_EQ(m->destination_kind == DESTINATION_CELL, c.keeps_destination);
  }
  // The plane has not moved and is still the target, so the end of the engagement comes from
  // holding fire alone.
  m->flags |= UF_HOLD_FIRE;
  m->action = ACTION_STAND;
  m->act_stand();
  EXPECT_EQ(m->air_engaged, 0) << "holding fire it is not engaged";
}

// The plane is straight down the map, a quarter turn or eight facings from the right. The loop
// stops at the first waiting shot and notes the turret's facing then, so a shot fired too early
// would show a smaller number. If none comes within 40 ticks, shot_at stays -1.
TEST_F(Mzenit, ItShootsAtAPlaneOnceItsTurretIsOnTheLead) {
  MZENIT_UNIT* m = mzenit(0, 10, 10);
  plane_at(m->pixel_x(), m->pixel_y() + 200);   // facing 8
  as_shooter(m);
  m->air_rescan_timer = 0;
  int shot_at = -1;
  for (int t = 0; t < 40 && shot_at < 0; ++t) {
    tick(m);
    if (shots_waiting() > 0) shot_at = m->turret_facing;
  }
  EXPECT_EQ(shot_at, 8);
  EXPECT_EQ(m->ammunition[1], 49) << "the anti-aircraft weapon's counter";
  EXPECT_EQ(m->ammunition[0], 10);
}

// Four countdowns serve as barrels, in the order flash_timers[0], flash_timers[1],
// barrel_flash[0], barrel_flash[1]. A shot sets the lowest to 32, and the first wins a tie. No
// tick runs between the shots, so lit barrels stay at 32 and each shot finds the next one at 0.
TEST_F(Mzenit, FourShotsLightTheBarrelsByTheLowestCountdown) {
  MZENIT_UNIT* m = mzenit(0, 10, 10);
  MZENIT_UNIT* e = mzenit(2, 16, 10);
  m->weapon_target[0] = e;
  as_shooter(m);
  std::vector<std::vector<int>> lit;
  for (int n = 0; n < 4; ++n) {
    m->weapon_burst[0].timer = 0;
    m->aim_at_target(0);
    ASSERT_EQ(m->fire_weapon(0), 1);
    lit.push_back({m->flash_timers[0], m->flash_timers[1], m->barrel_flash[0], m->barrel_flash[1]});
  }
  EXPECT_EQ(lit, (std::vector<std::vector<int>>{{32, 0, 0, 0}, {32, 32, 0, 0}, {32, 32, 32, 0}, {32, 32, 32, 32}}));
  // With 5, 3, 9 and 3 the lowest value occurs twice, and the earlier one, flash_timers[1], is
  // lit. Firing is asked of weapon 1 after aiming weapon 0, yet the reload that starts is weapon
  // 0's.
  m->flash_timers[0] = 5, m->flash_timers[1] = 3, m->barrel_flash[0] = 9, m->barrel_flash[1] = 3;
  m->weapon_burst[0].timer = 0;
  m->aim_at_target(0);
  m->fire_weapon(1);
  EXPECT_EQ(m->flash_timers[1], 32) << "the first of the lowest, whichever weapon aimed";
  EXPECT_EQ(m->barrel_flash[1], 3);
  EXPECT_GT(m->weapon_burst[0].timer, 0) << "weapon 0's burst state";
}

// Engaging a plane takes both rounds in counter 1 and an air weapon with a shot description. The
// test removes first one and then the other, with the plane in reach throughout.
TEST_F(Mzenit, WithoutItsAmmunitionItRunsAsATank) {
  MZENIT_UNIT* m = mzenit(0, 10, 10);
  MZENIT_UNIT* e = mzenit(2, 16, 10);
  plane_at(m->pixel_x() + 200, m->pixel_y());
  m->ammunition[1] = 0;
  m->air_rescan_timer = 0;
  m->rescan_timer = 0;
  as_shooter(m);
  EXPECT_EQ(m->act_stand(), 1);
  EXPECT_EQ(m->air_engaged, 0);
  EXPECT_EQ(m->air_target, nullptr);
  EXPECT_EQ(m->weapon_target[0], e) << "the ground scan ran";
  mzenit_.air_weapon.shot = nullptr;
  m->ammunition[1] = 50;
  m->act_stand();
  EXPECT_EQ(m->air_engaged, 0) << "a weapon that makes no shot never engages";
}

// The shooter is at (100, 100) and the plane 200 pixels to its right, so a shot speed of 10 gives
// 20 ticks of flight. At speed 2.1 the plane covers 42 pixels, or 33.6 and 25.2 along the axes,
// which gives 333 and 125. Flying left, 300 - 33.6 is cut to 266; cutting the offset towards zero
// first would give 267. Starting from 300.9 without truncation would give 334.
TEST_F(Mzenit, TheLeadPoint) {
  const struct {
    const char* what;
    float x, y, heading, speed;
    int shot_speed;
    int lead_x, lead_y;
  } cases[] = {
      {"standing still", 300, 100, 0, 0, 10, 300, 100},
      {"along +x: 200 pixels at 10 are 20 ticks", 300, 100, 0, 2.03f, 10, 340, 100},
      {"cos 0.8, sin 0.6", 300, 100, 0.6435011f, 2.1f, 10, 333, 125},
      {"cos -0.8, sin 0.6", 300, 100, float(MATH_PI) - 0.6435011f, 2.1f, 10, 266, 125},
      {"its position truncated first", 300.9f, 100.7f, 0.6435011f, 2.1f, 10, 333, 125},
      {"a shot speed of 0 leads as 1", 300, 100, 0, 0.253f, 0, 350, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PLANE p{};
    p.x = c.x, p.y = c.y, p.heading = c.heading, p.speed = c.speed;
    int32_t x = 0, y = 0;
    mzenit_lead_point(&p, 100, 100, c.shot_speed, &x, &y);
    EXPECT_EQ(x, c.lead_x);
    EXPECT_EQ(y, c.lead_y);
  }
}

}  // namespace
}  // namespace vehicle_test
