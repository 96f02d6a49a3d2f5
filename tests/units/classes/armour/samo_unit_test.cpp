// The self-propelled gun: its scan keeps the main gun to its nose while it moves or is
// disabled, it turns its hull to what it aims at, a main-gun shot holds the hull, and
// a disabled gun still answers for what lies ahead.
#include "controls/commands/command_dispatch.h"
#include "units/classes/vehicle_fixture.h"

namespace vehicle_test {
namespace {

class Samo : public VehicleTest {};

// The enemy is eight facings off the nose, outside both narrow arcs. Without a turret the gun can
// only bear by turning the hull, so a target taken while standing sets wanted_facing.
TEST_F(Samo, MovingNoMainGunTargetOffItsNoseStoppedItTakesOneAndTurns) {
  SAMO_UNIT* s = samo(0, 10, 10);
  SAMO_UNIT* e = samo(2, 10, 14);   // straight down: facing 8
  s->flags |= UF_MOVING;
  s->rescan_timer = 0;
  s->choose_targets(128, 48, 0);
  EXPECT_EQ(s->weapon_target[0], nullptr) << "moving: arc 0 for the main gun";
  EXPECT_EQ(s->weapon_target[1], nullptr) << "and arc 1 for the hull weapon";
  s->choose_targets(128, 48, 1);
  EXPECT_EQ(s->weapon_target[0], nullptr) << "still within its re-scan delay";
  s->rescan_timer = 0;
  s->choose_targets(128, 48, 1);
  EXPECT_EQ(s->weapon_target[0], e) << "the whole arc asked for";
  s->flags &= uint16_t(~UF_MOVING);
  // Both targets are cleared so that act_stand has to find the enemy by its own scan, now that the
  // vehicle no longer moves.
  s->weapon_target[0] = s->weapon_target[1] = nullptr;
  s->rescan_timer = 0;
  as_shooter(s);
  EXPECT_EQ(s->act_stand(), 1);
  EXPECT_EQ(s->weapon_target[0], e);
  EXPECT_EQ(s->wanted_facing, 8) << "the hull turns to weapon 0's target";
  EXPECT_EQ(s->turret_wanted, 0) << "it has no turret to set";
}

// The main gun fires only exactly along the nose, while the hull weapon accepts one step off. A
// main-gun shot puts 15 into turn_delay, the same counter that paces the hull's turning, so the
// recoil hold needs no timer of its own.
TEST_F(Samo, AMainGunShotHoldsTheHull) {
  SAMO_UNIT* s = samo(0, 10, 10);
  SAMO_UNIT* e = samo(2, 16, 10);
  s->weapon_target[0] = s->weapon_target[1] = e;
  as_shooter(s);
  s->turn_delay = 0;
  ASSERT_EQ(s->aim_at_target(0) & SHOT_MAY_FIRE, SHOT_MAY_FIRE);
  EXPECT_EQ(s->fire_weapon(0), 1);
  EXPECT_EQ(s->turn_delay, 15);
  EXPECT_EQ(s->flash_timers[0], FLASH_TICKS);
  s->facing = 1;
  s->weapon_burst[0].timer = 0;
  EXPECT_EQ(s->aim_at_target(0) & (SHOT_NOT_ALIGNED | SHOT_MAY_FIRE), SHOT_NOT_ALIGNED) << "one step off the nose";
  EXPECT_EQ(s->aim_at_target(1) & SHOT_MAY_FIRE, SHOT_MAY_FIRE) << "the hull weapon one step off is aligned";
  // The 3 is a marker: it would change if firing the hull weapon touched the delay.
  s->turn_delay = 3;
  s->aim_at_target(1);
  EXPECT_EQ(s->fire_weapon(1), 1);
  EXPECT_EQ(s->turn_delay, 3) << "the hull weapon does not hold it";
  // The hull has to face 0 for the main gun to fire, while wanted_facing 4 leaves a turn pending.
  // The shot's delay of 15 uses up fifteen turn_step calls, and the sixteenth turns the hull.
  s->facing = 0, s->wanted_facing = 4, s->turn_delay = 0;
  s->weapon_burst[0].timer = 0;
  s->aim_at_target(0);
  s->fire_weapon(0);
  for (int t = 0; t < 15; ++t) EXPECT_EQ(s->turn_step(), 0) << t;
  EXPECT_EQ(s->turn_step(), 1) << "then it turns";
}

// The target is four cells to the right and 0, 1 or 2 cells down, which comes to 0, 1 or 2 facings
// off the nose. Emptying one ammunition counter leaves a single weapon to decide each row. The
// answer 2 means it can attack and 0 that it cannot.
TEST_F(Samo, ImmobileItAnswersOnlyAlongItsNose) {
  const struct {
    const char* what;
    int target_y, ammo0, ammo1;
    int answer;
  } cases[] = {
      {"main gun exactly ahead", 10, 10, 0, 2},
      {"main gun one step off", 11, 10, 0, 0},
      {"hull weapon one step off", 11, 0, 50, 2},
      {"hull weapon two steps off", 12, 0, 50, 0},
  };
  SAMO_UNIT* s = samo(0, 10, 10);
  s->immobile = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SAMO_UNIT* e = samo(2, 14, c.target_y);
    s->ammunition[0] = uint16_t(c.ammo0), s->ammunition[1] = uint16_t(c.ammo1);
    EXPECT_EQ(s->can_attack_unit(e), c.answer);
    // The same rule is checked through the scan, so that an order to attack and the choice of
    // targets cannot disagree about a disabled gun.
    s->rescan_timer = 0;
    s->weapon_target[0] = s->weapon_target[1] = nullptr;
    s->choose_targets(128, 48, 1);
    EXPECT_EQ(s->weapon_target[0] != nullptr || s->weapon_target[1] != nullptr, c.answer == 2) << "the scan agrees";
    s->weapon_target[0] = s->weapon_target[1] = nullptr;
    delete_unit(e);
  }
}

// For an attack on a unit, target_reach gives 1 even out of range and even when the gun cannot
// drive closer. For a move the state matters: 2 when mobile, 0 when immobile.
TEST_F(Samo, ImmobileBeyondRangeTheReachIsStillOne) {
  SAMO_UNIT* s = samo(0, 6, 10);
  SAMO_UNIT* e = samo(2, 19, 10);   // 416 pixels: beyond both ranges
  TARGET_QUERY q{int16_t(e->pixel_x()), int16_t(e->pixel_y()), e, 0};
  EXPECT_EQ(s->target_reach(&q, TARGET_ACTION_ATTACK_UNIT), 1);
  s->immobile = 1;
  EXPECT_EQ(s->target_reach(&q, TARGET_ACTION_ATTACK_UNIT), 1) << "even immobile";
  EXPECT_EQ(s->target_reach(&q, TARGET_ACTION_MOVE), 0);
  s->immobile = 0;
  EXPECT_EQ(s->target_reach(&q, TARGET_ACTION_MOVE), 2) << "a point in the interior, mobile";
  EXPECT_EQ(s->can_attack_point(e->pixel_x(), e->pixel_y()), 0) << "no ground attack in its description";
}

// The turret fields are set four steps apart, which would make a turreted tank's tick step from 5
// to 6. Here the value must stay, while the flash and burst timers each lose one as usual.
TEST_F(Samo, ItsTickRunsTheFlashesAndBurstsWithoutATurret) {
  SAMO_UNIT* s = samo(0, 10, 10);
  s->flags |= UF_HOLD_FIRE;
  s->flash_timers[0] = 2, s->flash_timers[1] = 1;
  s->weapon_burst[0] = WEAPON_BURST{3, 0};
  s->turret_facing = 5, s->turret_wanted = 9;
  tick(s);
  EXPECT_EQ(s->flash_timers[0], 1);
  EXPECT_EQ(s->flash_timers[1], 0);
  EXPECT_EQ(s->weapon_burst[0].timer, 2);
  EXPECT_EQ(s->turret_facing, 5) << "no turret step";
}

}  // namespace
}  // namespace vehicle_test
