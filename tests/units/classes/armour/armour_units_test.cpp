// The turreted armour's tick and target scan: the turret's steps and holds, a hull turn
// that carries or leaves the turret, bursts forgotten, burning and slow repair; both
// weapons' choices by range, arc, line of fire and list order, and their delays.
#include "units/classes/armour_fixture.h"

namespace armour_test {
namespace {

// Facings run 0 to 31, and the step's sign comes from the wrapped difference. From 30 to 2, (2 -
// 30) & 31 is 4, so the turret goes up to 31 rather than back down. From 0 to 17 the difference is
// 17, so it goes down, across 0, to 31. A step charges the description's gun_turn_delay of 2 as
// the new hold, while a tick that finds a hold running only counts it down.
TEST_F(ArmourTest, TheTurretStepsTowardItsWantedFacingAfterItsHold) {
  const struct {
    const char* what;
    int turret, wanted, hull, hold;
    int turret_after, hold_after;
  } cases[] = {
      {"+1 when (W - t) & 31 < 17", 0, 16, 0, 0, 1, 2},
      {"-1 from 17 on", 0, 17, 0, 0, 31, 2},
      {"across 0", 30, 2, 0, 0, 31, 2},
      {"on its facing: nothing", 9, 9, 0, 0, 9, 0},
      {"held: the hold runs down", 0, 8, 0, 3, 0, 2},
      {"following the hull", 4, TURRET_FOLLOWS_HULL, 8, 0, 5, 2},
  };
  TANK_UNIT* t = tank(0, 10, 10);
  // Holding fire makes the tick reset turret_wanted to follow the hull, but only after the
  // turret's step. The first row shows the order: the hull faces 0, so a reset made first would
  // leave the turret at 0 instead of 1.
  t->flags |= UF_HOLD_FIRE;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t->turret_facing = uint8_t(c.turret), t->turret_wanted = uint8_t(c.wanted), t->turret_hold = uint8_t(c.hold);
    // With the hull already on its wanted facing, it makes no turn in this tick that could carry
    // the turret, so a change of turret_facing is the turret's own step.
    t->facing = t->wanted_facing = uint8_t(c.hull);
    tick(t);
    EXPECT_EQ(t->turret_facing, c.turret_after);
    EXPECT_EQ(t->turret_hold, c.hold_after);
    EXPECT_EQ(t->turret_wanted, TURRET_FOLLOWS_HULL) << "holding fire it follows the hull";
  }
}

// The hull steps from 0 towards 4, which is +1. A turret at 3 wanting 10 has a difference of 7,
// also +1, so it is carried to 4 and pays no hold. One at 3 wanting 0 has (0 - 3) & 31 = 29, which
// is -1, so it stays at 3 and pays the hold of 2. A turret already on its facing is treated like
// the second case.
TEST_F(ArmourTest, AHullTurnCarriesTheTurretOnlyWhereItMustTurnAnyway) {
  const struct {
    const char* what;
    int turret, wanted;
    int turret_after, hold_after;
  } cases[] = {
      {"following the hull", 3, TURRET_FOLLOWS_HULL, 4, 0},
      {"the same way as its own turn", 3, 10, 4, 0},
      {"away from its target: it keeps its map facing", 3, 0, 3, 2},
      {"on its target: it keeps its map facing", 7, 7, 7, 2},
  };
  TANK_UNIT* t = tank(0, 10, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The zero turn_delay lets turn_step move the hull on this first call. The facing goes back to
    // 0 for each row because the row before has left it at 1.
    t->facing = 0, t->wanted_facing = 4, t->turn_delay = 0;
    t->turret_facing = uint8_t(c.turret), t->turret_wanted = uint8_t(c.wanted), t->turret_hold = 0;
    EXPECT_EQ(t->turn_step(), 1);
    EXPECT_EQ(t->facing, 1);
    EXPECT_EQ(t->turret_facing, c.turret_after);
    EXPECT_EQ(t->turret_hold, c.hold_after);
  }
  t->immobile = 1;
  t->turret_facing = 3, t->turret_wanted = TURRET_FOLLOWS_HULL;
  EXPECT_EQ(t->turn_step(), 0) << "an immobile hull does not turn";
  EXPECT_EQ(t->turret_facing, 3);
}

// The enemy is 6 cells to the right, 192 pixels, which is inside both weapons' ranges (320 and
// 200) and straight along facing 0. Changing a facing by hand therefore alters only the alignment.
// Each shot is aimed first and then fired, since both calls work through the shared shot state.
TEST_F(ArmourTest, AMainGunShotFlashesAndHoldsTheTurret) {
  TANK_UNIT* t = tank(0, 10, 10);
  TANK_UNIT* e = tank(2, 16, 10);
  t->weapon_target[0] = t->weapon_target[1] = e;
  as_shooter(t);
  t->turret_facing = 0;
  ASSERT_EQ(t->aim_at_target(0) & SHOT_MAY_FIRE, SHOT_MAY_FIRE);
  EXPECT_EQ(t->fire_weapon(0), 1);
  EXPECT_EQ(t->flash_timers[0], FLASH_TICKS);
  EXPECT_EQ(t->turret_hold, 6) << "gunshotwait";
  EXPECT_EQ(t->weapon_burst[0].timer, 20);
  EXPECT_EQ(t->aim_at_target(0) & SHOT_MAY_FIRE, 0) << "reloading";
  t->turret_facing = 1;
  // Clearing the reload leaves the turret's one step of error as the reason for refusal. The main
  // gun must point exactly at its target, while the hull weapon below accepts one step.
  t->weapon_burst[0].timer = 0;
  EXPECT_EQ(t->aim_at_target(0) & (SHOT_NOT_ALIGNED | SHOT_MAY_FIRE), SHOT_NOT_ALIGNED) << "the turret looks away";
  t->facing = 2;
  EXPECT_EQ(t->aim_at_target(1) & (SHOT_NOT_ALIGNED | SHOT_MAY_FIRE), SHOT_NOT_ALIGNED) << "the hull two steps off";
  t->facing = 1;
  EXPECT_EQ(t->aim_at_target(1) & SHOT_MAY_FIRE, SHOT_MAY_FIRE) << "one step off is aligned";
  EXPECT_EQ(t->fire_weapon(1), 1);
  EXPECT_EQ(t->flash_timers[1], FLASH_TICKS);
  EXPECT_EQ(t->turret_hold, 6) << "the hull weapon does not hold the turret";
  // as_shooter left the shared shot state pointing at this tank. The fixture's tick clears it by
  // itself, but a test that aims by hand has to do so.
  g_current_shot.shooter = nullptr;
}

// The first field of WEAPON_BURST is the timer and the second the shots already made. Two shots go
// to 1 at tick 21 and to 0 at tick 42, so 50 ticks cover both steps.
TEST_F(ArmourTest, AnInterruptedBurstIsForgottenOneShotPerReloadAndATick) {
  TANK_UNIT* t = tank(0, 10, 10);
  t->flags |= UF_HOLD_FIRE;
  t->weapon_burst[0] = WEAPON_BURST{0, 2};   // reload 20: a shot forgotten every 21 ticks
  t->weapon_burst[1] = WEAPON_BURST{3, 0};
  std::vector<int> forgotten_at;
  // Counting from 1 makes each recorded number the count of ticks completed when the shot was
  // forgotten.
  for (int i = 1; i <= 50; ++i) {
    const uint8_t before = t->weapon_burst[0].shots;
    tick(t);
    if (t->weapon_burst[0].shots != before) forgotten_at.push_back(i);
  }
  EXPECT_EQ(forgotten_at, (std::vector<int>{21, 42}));
  EXPECT_EQ(t->weapon_burst[1].timer, 0) << "outside a burst the timer stops at 0";
}

// Full health is 100, so points and per cent are the same here. Each phase changes health by one
// point: 20 burns to 16 in four phases and 50 repairs to 54, while 74 gains one point and stops at
// 75. Exactly 25 does not burn.
TEST_F(ArmourTest, BelowAQuarterItBurnsAndStandingOnHoldItRepairsUpToThreeQuarters) {
  const struct {
    const char* what;
    int health;
    bool hold_fire;
    int after_four_phases;
  } cases[] = {
      {"burning at 20 per cent", 20, false, 16},
      {"a quarter: no burning, and idle standing repairs", 25, false, 29},
      {"repairing at 50 per cent", 50, true, 54},
      {"repairing stops at 75 per cent", 74, true, 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TANK_UNIT* t = tank(0, 10, 10);
    t->health = int16_t(c.health);
    if (c.hold_fire) t->flags |= UF_HOLD_FIRE;
    // A unit's phase comes once in 64 game ticks, when the low six bits of the tick equal those of
    // its id. Any 256 ticks in a row therefore hold exactly four phases, whatever id the new tank
    // got.
    for (int i = 0; i < 4 * 64; ++i) {
      const int16_t before = t->health;
      tick(t);
      if (t->health != before) {
        EXPECT_EQ(g_game.game_tick & 63, t->id & 63u) << "only in its phase";
      }
      // The fixture's tick does not advance the game tick, so the loop must. Otherwise the phase
      // test would give the same answer on every pass.
      ++g_game.game_tick;
    }
    EXPECT_EQ(t->health, c.after_four_phases);
    delete_unit(t);
  }
}

// The scan's limits are 320 + 128 = 448 for the main gun and 200 + 48 = 248 for the hull weapon.
// An enemy at 400 is therefore taken for lack of a better one and one at 460 is not, while 310 is
// already too far for the hull weapon. At 30 the main gun's dead zone of 40 rules the enemy out,
// but the hull weapon has no dead zone.
TEST_F(ArmourTest, TheScanPrefersTargetsInRangeAndTakesAFarOneOnlyWithoutThem) {
  // Main gun range 320 (+128 in the stand's scan), dead zone 40; hull weapon range 200.
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> enemies;   // pixel offsets from the tank
    int main_target, hull_target;               // index of the enemy, -1 none
  } cases[] = {
      {"in range beats beyond range", {{330, 0}, {310, 0}}, 1, -1},
      {"none in range: the far one", {{400, 0}}, 0, -1},
      {"beyond range + extra: none", {{460, 0}}, -1, -1},
      {"inside the dead zone: only the hull weapon", {{30, 0}}, -1, 0},
      {"the hull weapon takes the nearest", {{150, 0}, {100, 0}}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TANK_UNIT* t = tank(0, 4, 12);
    std::vector<UNIT*> enemies;
    for (auto [dx, dy] : c.enemies) {
      UNIT* e = unit_at(&desc_, 2, t->pixel_x() + dx, t->pixel_y() + dy);
      enemies.push_back(e);
    }
    // A running re-scan delay would make choose_targets skip the search, so it is cleared before
    // each scan that must happen now.
    t->rescan_timer = 0;
    t->choose_targets(128, 48, 1);
    EXPECT_EQ(t->weapon_target[0], c.main_target < 0 ? nullptr : enemies[size_t(c.main_target)]);
    EXPECT_EQ(t->weapon_target[1], c.hull_target < 0 ? nullptr : enemies[size_t(c.hull_target)]);
    EXPECT_GE(t->rescan_timer, 10) << "the next scan waits";
    // Being chosen is not leave to fire. The target at 400 pixels lies within the scan's limit but
    // past the gun's own 320, so the aim still refuses it.
    if (c.main_target >= 0 && c.enemies[size_t(c.main_target)].first > 320) {
      as_shooter(t);
      EXPECT_NE(t->aim_at_target(0) & SHOT_OUT_OF_REACH, 0) << "the aim reports it too far";
      g_current_shot.shooter = nullptr;
    }
    while (g_unit_table.first) delete_unit(g_unit_table.first);
  }
}

// The enemy behind is 16 steps off the nose. The one at (100, 45) is about 24 degrees off, two
// steps of 11.25, so arc 1 leaves out both. The third argument of choose_targets widens the arc
// even for a moving tank, but not for an immobile one.
TEST_F(ArmourTest, TheHullWeaponKeepsToItsArcWhileMovingUnlessTheScanLooksAllRound) {
  TANK_UNIT* t = tank(0, 10, 10, 0);
  UNIT* behind = unit_at(&desc_, 2, t->pixel_x() - 100, t->pixel_y());
  UNIT* ahead_off = unit_at(&desc_, 2, t->pixel_x() + 100, t->pixel_y() + 45);   // two facings off
  t->flags |= UF_MOVING;
  t->choose_targets(128, 48, 0);
  EXPECT_EQ(t->weapon_target[1], nullptr) << "arc 1 while moving";
  t->rescan_timer = 0;
  t->choose_targets(128, 48, 1);
  EXPECT_NE(t->weapon_target[1], nullptr) << "the whole arc";
  t->flags &= uint16_t(~UF_MOVING);
  t->immobile = 1;
  t->rescan_timer = 0;
  // Weapon 1 still holds the target from the scan before, so the null below also shows that a new
  // scan replaces an earlier choice that no longer fits the arc.
  t->choose_targets(128, 48, 1);
  EXPECT_EQ(t->weapon_target[1], nullptr) << "an immobile hull keeps arc 1";
  (void)behind, (void)ahead_off;
}

// The two enemies stand in cells 1 and 19 of the tank's row, each 288 pixels away, so distance
// cannot separate them and the order of the list decides.
TEST_F(ArmourTest, ABlockedLineSkipsACandidateAndEqualScoresGoToTheFirstMet) {
  shot_.check_value = 1;   // the shots need a clear line
  TANK_UNIT* t = tank(0, 10, 12);
  UNIT* west = unit_at(&desc_, 2, (10 - 9) * 32 + 15, 12 * 32 + 15);
  UNIT* east = unit_at(&desc_, 2, (10 + 9) * 32 + 15, 12 * 32 + 15);
  t->choose_targets(128, 48, 1);
  // The square's units come in the reverse of the order met (rows, then columns).
  EXPECT_EQ(t->weapon_target[0], east);
  g_map.flags[map_cell_index(12, 12)] |= 1u << 11;   // fire stops east of the tank
  // The old target is cleared so that the result comes from the new scan. The blocking cell lies
  // between the tank and the east enemy only, so the line to the west stays open.
  t->weapon_target[0] = nullptr;
  t->rescan_timer = 0;
  t->choose_targets(128, 48, 1);
  EXPECT_EQ(t->weapon_target[0], west);
  EXPECT_EQ(t->weapon_target[1], nullptr) << "both beyond the hull weapon's 200 + 48";
}

// A target can be lost in two ways. Killing the unit clears both weapons' pointers at once,
// without a tick, and zeroes the delay so that the next call searches again. A target that merely
// becomes unseen is dropped by the next choose_targets call.
TEST_F(ArmourTest, ARemovedOrUnattackableTargetIsDroppedAndTheScanRestarts) {
  TANK_UNIT* t = tank(0, 10, 10);
  UNIT* e = unit_at(&desc_, 2, t->pixel_x() + 100, t->pixel_y());
  t->choose_targets(128, 48, 1);
  ASSERT_EQ(t->weapon_target[0], e);
  ASSERT_EQ(t->weapon_target[1], e);
  ASSERT_GT(t->rescan_timer, 0);
  kill_unit(e, 0, 0);
  EXPECT_EQ(t->weapon_target[0], nullptr);
  EXPECT_EQ(t->weapon_target[1], nullptr);
  EXPECT_EQ(t->rescan_timer, 0);
  UNIT* hidden = unit_at(&desc_, 2, t->pixel_x() + 120, t->pixel_y());
  t->choose_targets(128, 48, 1);
  ASSERT_EQ(t->weapon_target[0], hidden);
  hidden->team_sight = 0;
  // With the delay still running no search is due, so the drop has to come from the check of the
  // current target that precedes it.
  t->rescan_timer = 5;
  t->choose_targets(128, 48, 1);
  EXPECT_EQ(t->weapon_target[0], nullptr) << "no longer seen: dropped at once";
}

// The extras passed here are 0, so the limits are 0 and -50, and even an enemy 10 pixels away is
// not taken. The usual extra of 128 would lift the main gun's limit above zero.
TEST_F(ArmourTest, AWeaponWithoutAPositiveLimitScoresNobody) {
  tank_desc_.weapons[0].range = {0, 0};
  tank_desc_.weapons[1].range = {-50, 0};
  TANK_UNIT* t = tank(0, 10, 10);
  unit_at(&desc_, 2, t->pixel_x() + 10, t->pixel_y());
  t->choose_targets(0, 0, 1);
  EXPECT_EQ(t->weapon_target[0], nullptr);
  EXPECT_EQ(t->weapon_target[1], nullptr);
  EXPECT_NE(t->flags & UF_NO_ENEMY_NEAR, 0) << "within twice a limit of 0 nobody is near";
}

}  // namespace
}  // namespace armour_test
