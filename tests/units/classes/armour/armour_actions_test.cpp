// The turreted armour's answers and actions: what it offers, what it answers at a unit or
// a point, resupply while reloading, when closing in for the hull weapon pays; standing
// guard and answering an attacker, attacking a point, attacking itself, two targets.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "units/classes/armour_fixture.h"

namespace armour_test {
namespace {

// Being mobile adds 0x1008 to the 7 that stays in all four cases. Ammunition adds 48, both bits 16
// and 32, to a mobile tank but only 16 to an immobile one. The attack-move answer depends on
// ammunition alone, the turning answer on mobility alone.
TEST_F(ArmourTest, CommandSetByMobilityAndAmmunition) {
  const struct {
    bool immobile, ammunition;
    uint32_t set;
  } cases[] = {{false, true, 0x100F | 48}, {false, false, 0x100F}, {true, true, 7 | 16}, {true, false, 7}};
  TANK_UNIT* t = tank(0, 10, 10);
  for (const auto& c : cases) {
    t->immobile = c.immobile;
    t->ammunition[0] = t->ammunition[1] = c.ammunition ? 5 : 0;
    EXPECT_EQ(t->command_set(), c.set) << c.immobile << c.ammunition;
    EXPECT_EQ(t->can_attack_move_to(12, 12), c.ammunition ? 2 : 0);
    EXPECT_EQ(t->can_turn_to(0, 0), c.immobile ? 0 : 2);
  }
}

TEST_F(ArmourTest, TargetActionsAndReachAtAUnitOrAPoint) {
  TANK_UNIT* t = tank(0, 10, 10);
  // At 20 pixels the main gun cannot fire, at 300 the hull weapon no longer reaches, and at 600
  // neither does. The four units together separate the weapons' ranges.
  UNIT* near = unit_at(&desc_, 2, t->pixel_x() + 20, t->pixel_y());    // inside both dead zones? hull has none
  UNIT* mid = unit_at(&desc_, 2, t->pixel_x() + 300, t->pixel_y());    // main gun only
  UNIT* far = unit_at(&desc_, 2, t->pixel_x() + 600, t->pixel_y());
  UNIT* friendly = unit_at(&desc_, 1, t->pixel_x() + 100, t->pixel_y());
  const struct {
    const char* what;
    UNIT* target;
    int x, y;
    bool immobile;
    uint32_t actions;
    // For an attack 2 means from where it stands, 1 after driving closer and 0 not at all, which
    // is why immobility turns the far target's 1 into 0. The border cases sit on the edge: 127 is
    // one pixel short of cell 4 at 128, and 28 * 32 = 896 is the first pixel after cell 27.
    int reach_attack, reach_move;
  } cases[] = {
      {"an enemy in range", mid, 0, 0, false, TARGET_ACTION_ATTACK_UNIT, 2, 0},
      {"inside the main gun's dead zone: the hull weapon", near, 0, 0, false, TARGET_ACTION_ATTACK_UNIT, 2, 0},
      {"too far: approach", far, 0, 0, false, TARGET_ACTION_ATTACK_UNIT, 1, 0},
      {"too far and immobile", far, 0, 0, true, TARGET_ACTION_ATTACK_UNIT, 0, 0},
      {"a friend: a move", friendly, 200, 200, false, TARGET_ACTION_MOVE, 0, 1},
      {"a point inside", nullptr, 200, 200, false, TARGET_ACTION_MOVE, 0, 1},
      {"a point in the border", nullptr, 127, 200, false, 0, 0, 0},
      {"a point past the last cells", nullptr, 200, 28 * 32, false, 0, 0, 0},
      {"immobile: no move", nullptr, 200, 200, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t->immobile = c.immobile;
    const TARGET_QUERY q{int16_t(c.x), int16_t(c.y), c.target, 0};
    EXPECT_EQ(t->target_actions(&q), c.actions);
    EXPECT_EQ(t->target_reach(&q, TARGET_ACTION_ATTACK_UNIT), c.reach_attack);
    EXPECT_EQ(t->target_reach(&q, TARGET_ACTION_MOVE), c.reach_move);
  }
}

// The turret turns the main gun, but the hull weapon is aimed by the hull, so an immobile tank can
// use it only where it already points. A facing is 11.25 degrees: 150, 30 is about 11 degrees off,
// one facing, and still allowed; 150, 70 is about 25 degrees, two facings, and refused.
TEST_F(ArmourTest, CanAttackAUnitByDeadZoneRangeAndTheImmobileHullsArc) {
  TANK_UNIT* t = tank(0, 10, 10, 0);
  const struct {
    const char* what;
    int dx, dy;
    bool immobile, main_ammunition;
    int answer;
  } cases[] = {
      {"main gun in range", 300, 0, false, true, 2},
      {"main gun beyond range", 400, 0, false, true, 1},
      {"main gun beyond range, immobile", 400, 0, true, true, 0},
      {"inside the dead zone: the hull weapon", 30, 0, false, true, 2},
      {"hull weapon, immobile, straight ahead", 150, 0, true, false, 2},
      {"hull weapon, immobile, one facing off", 150, 30, true, false, 2},
      {"hull weapon, immobile, two facings off", 150, 70, true, false, 0},
      {"hull weapon beyond its range", 250, 0, false, false, 1},
      {"hull weapon beyond its range, immobile", 250, 0, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UNIT* e = unit_at(&desc_, 2, t->pixel_x() + c.dx, t->pixel_y() + c.dy);
    t->immobile = c.immobile;
    // Emptying the main gun leaves the hull weapon as the only one that can answer, with its
    // shorter range of 200: 150 is inside and 250 is not.
    t->ammunition[0] = c.main_ammunition ? 10 : 0;
    EXPECT_EQ(t->can_attack_unit(e), c.answer);
    // Sight comes before range, mobility and ammunition: with no side seeing the target the answer
    // is 0 in all the cases.
    e->team_sight = 0;
    EXPECT_EQ(t->can_attack_unit(e), 0) << "unseen";
    delete_unit(e);
  }
}

TEST_F(ArmourTest, CanAttackAPointOnlyWithTheGroundAttackFlag) {
  TANK_UNIT* t = tank(0, 10, 10);
  const int x = t->pixel_x(), y = t->pixel_y();
  const struct {
    int flag, dx;
    bool immobile;
    int answer;
  } cases[] = {{0, 100, false, 0}, {1, 100, false, 2}, {1, 20, false, 0}, {1, 400, false, 1}, {1, 400, true, 0}, {1, 320, true, 2}};
  for (const auto& c : cases) {
    tank_desc_.can_attack_point = c.flag;
    t->immobile = c.immobile;
    EXPECT_EQ(t->can_attack_point(x + c.dx, y), c.answer) << c.flag << " " << c.dx << " " << c.immobile;
  }
  // The flag is still 1 from the last case and 100 pixels is in range, so the empty main gun is
  // the only reason to refuse. The hull weapon's ammunition makes no difference.
  t->ammunition[0] = 0;
  EXPECT_EQ(t->can_attack_point(x + 100, y), 0) << "no main-gun ammunition";
}

TEST_F(ArmourTest, SupplyNeedsAreBusyWhileAWeaponReloads) {
  TANK_UNIT* t = tank(0, 10, 10);
  UNIT* van = unit_at(&desc_, 0, t->pixel_x() + 32, t->pixel_y());
  // An ordinary test unit plays the supplier; its ammunition is the store it gives from. With a
  // cost of 1 there is plenty, so only the reload timer changes the answer.
  van->ammunition[0] = 1000;
  tank_desc_.refill_cost[0] = 1;
  t->ammunition[0] = 2;
  int32_t need = 0;
  const int ready = t->supply_needs(van, &need);
  ASSERT_EQ(ready, 3);
  for (int timer : {1, 2, 7}) {
    // Weapon 1 reloads although weapon 0 is the one short of ammunition, so any weapon can hold up
    // the supply. A timer of 1 still counts as ready; from 2 on the answer drops from 3 to 2.
    t->weapon_burst[1].timer = int16_t(timer);
    EXPECT_EQ(t->supply_needs(van, &need), timer >= 2 ? 2 : 3) << timer;
  }
}

// Closing in is weighed by distance. Up to 65 pixels beyond the hull weapon's 200, so up to 265,
// F0 <= F1 is enough: 100 against 100 pays and 101 does not. From 266 on it takes 3 F0 < 4 F1: 3 *
// 130 = 390 is below 400 and pays, while 3 * 400 = 1200 equals 4 * 300 and does not.
TEST_F(ArmourTest, ClosingInForTheHullWeaponPaysByTheTargetsFrontArmour) {
  // Hit type 1 for the hull weapon; the target's front armour against each hit type.
  g_name_tables.hit_types[1] = g_name_tables.hit_types[0];
  g_name_tables.hit_type_count = 2;
  SHOT_DESC hull_shot("hullshot");
  hull_shot.hit_type = 1;
  tank_desc_.weapons[1].shot = &hull_shot;
  const struct {
    const char* what;
    int distance;        // to the target, beyond the hull weapon's 200
    int f0, f1;          // front factors against the main gun and the hull weapon
    int main_timer;
    bool hold_position, prefer;
  } cases[] = {
      {"within 65 pixels: F0 <= F1", 265, 100, 100, 5, false, true},
      {"within 65 pixels: F0 > F1", 265, 101, 100, 5, false, false},
      {"farther: 3 F0 < 4 F1", 266, 130, 100, 5, false, true},
      {"farther: 3 F0 = 4 F1", 266, 400, 300, 5, false, false},
      {"the main gun loaded, its turret turning: no", 265, 100, 200, 0, false, false},
      {"holding position: no", 265, 100, 200, 5, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TANK_UNIT* t = tank(0, 4, 12);
    UNIT* e = unit_at(&desc_, 2, t->pixel_x() + c.distance, t->pixel_y());
    desc_.armour[0][0] = {c.f0, 0};
    desc_.armour[1][0] = {c.f1, 0};
    t->weapon_target[0] = t->weapon_target[1] = e;
    // A timer of 5 means the main gun is still reloading, the only state in which closing in can
    // pay. At 0 the gun is loaded, and its turret is turned right round so that it does not fire
    // in this call.
    t->weapon_burst[0].timer = int16_t(c.main_timer);
    t->turret_facing = c.main_timer ? 0 : 16;   // a loaded gun on its target would fire and reload
    if (c.hold_position) t->flags |= UF_HOLD_POSITION;
    int far = 0, not_ready = 0, turret = ARMOUR_DIRECTION_UNKNOWN, hull = 0, prefer = 0;
    // Aiming works on the global current shot, so the tank has to be made its shooter before the
    // call.
    as_shooter(t);
    vehicle_aim_weapons_ex(t, &far, &not_ready, &turret, &hull, &prefer);
    // Taken back before the tank is deleted, or the global would go on pointing at a dead unit.
    g_current_shot.shooter = nullptr;
    // Only the hull weapon is out of range: the distances of 265 and 266 are within the main gun's
    // 320.
    EXPECT_EQ(far, ARMOUR_WEAPON1);
    EXPECT_EQ(prefer != 0, c.prefer);
    delete_unit(e);
    delete_unit(t);
  }
}

TEST_F(ArmourTest, AttackedWithinItsAlarmRangeItAnswersChasesAndComesBack) {
  TANK_UNIT* t = tank(0, 6, 12);
  TANK_UNIT* attacker = tank(2, 11, 12, 16);
  attacker->flags |= UF_HOLD_FIRE;
  attacker->ammunition[0] = attacker->ammunition[1] = 0;
  t->ammunition[0] = t->ammunition[1] = 0;   // it cannot answer from where it stands
  t->retaliation_target = attacker;
  t->retaliation_age = 0;
  world_ticks(1);
  ASSERT_EQ(t->action, ACTION_RETALIATE) << "five cells away, the alarm range is 6";
  EXPECT_EQ(t->target, attacker);
  // The order's argument keeps the cell where the tank stood when it was attacked, which is the
  // place it later returns to.
  EXPECT_EQ(t->action_arg.x(), 6);
  bool chased = false, back = false;
  // The attacker drives off; the tank follows it past its alarm range, then turns back.
  unit_push_order_xy(&attacker->orders, ORDER_MOVE, 26, 12);
  attacker->clear_orders();
  unit_push_order_xy(&attacker->orders, ORDER_MOVE, 26, 12);
  // Chasing is noted along the way because the destination is gone again by the time the tank
  // turns back. ACTION_ADVANCE marks that turn, and the limit keeps a tank that does not give up
  // from looping without end.
  for (int i = 0; i < 1500 && !back; ++i) {
    world_ticks(1);
    chased |= t->action == ACTION_RETALIATE && t->destination_kind == DESTINATION_UNIT;
    back = t->action == ACTION_ADVANCE;
  }
  EXPECT_TRUE(chased) << "it drove at the attacker";
  ASSERT_TRUE(back) << "beyond its alarm range it advances back";
  for (int i = 0; i < 1500 && t->action != ACTION_STAND; ++i) world_ticks(1);
  EXPECT_EQ(t->action, ACTION_STAND);
  EXPECT_LE(armour_cell_distance(t, 6, 12), 1) << "back where it stood";
}

TEST_F(ArmourTest, APointBeyondRangeDrivesIntoReachAndABurstRunsToItsEnd) {
  // Shots of a burst are 2 ticks apart and a new burst waits 30, so the end of the first burst
  // stands out clearly from a pause within it.
  tank_desc_.can_attack_point = 1;
  tank_desc_.weapons[0].burst_shots = {3, 0};
  tank_desc_.weapons[0].reload_time = {2, 0};
  tank_desc_.weapons[0].burst_reload_time = {30, 0};
  TANK_UNIT* t = tank(0, 5, 12);
  // From cell 5 the point is 784 - 176 = 608 pixels away, well over the range of 320, so the tank
  // has to drive first.
  const int px = 24 * 32 + 16, py = 12 * 32 + 16;
  unit_push_order_xy(&t->orders, ORDER_ATTACK_POINT, int16_t(px), int16_t(py));
  int shots = 0, ended_after = -1;
  for (int i = 0; i < 1500 && ended_after < 0; ++i) {
    const uint16_t ammo = t->ammunition[0];
    world_ticks(1);
    // A shot is recognised by the change in ammunition. The end is recorded only after a first
    // shot, since before the order is taken the action is not an attack either.
    if (t->ammunition[0] != ammo) ++shots;
    if (shots && t->action != ACTION_ATTACK_POINT) ended_after = shots;
  }
  EXPECT_EQ(ended_after, 3) << "the action ends when the burst count is back at 0";
  EXPECT_LE(math_octagonal(px - t->pixel_x(), py - t->pixel_y()), 320) << "it stopped once in reach";
  // Together with the check above this brackets the stopping place between 250 and 320: the tank
  // halts soon after coming into range and does not drive on to the point.
  EXPECT_GT(math_octagonal(px - t->pixel_x(), py - t->pixel_y()), 250) << "and not much closer";
}

TEST_F(ArmourTest, AttackingItselfOrNobodyIsRefusedAndTwoTargetsArePursuedApart) {
  TANK_UNIT* t = tank(0, 6, 12);
  // The argument names the tank itself, while the second entry names no unit at all; both are
  // refused when the order is offered, before any action starts.
  ORDER_ENTRY self{ORDER_ATTACK_UNIT, {}};
  self.arg.set_unit(t);
  EXPECT_EQ(unit_accept_order(t, &self), 0);
  ORDER_ENTRY nobody{ORDER_ATTACK_UNIT, {}};
  EXPECT_EQ(unit_accept_order(t, &nobody), 0);

  // Weapon 0 at a far tank, weapon 1 at a near one: it drives at the far one.
  UNIT* near = unit_at(&desc_, 2, t->pixel_x() + 100, t->pixel_y());
  UNIT* far = unit_at(&desc_, 2, t->pixel_x() + 500, t->pixel_y());
  t->weapon_target[0] = far;
  t->weapon_target[1] = near;
  // pursue_step is called without a tick, so the tank is made the global shooter by hand first.
  as_shooter(t);
  // The answer 1 means that it drives. The near target is already within the hull weapon's 200, so
  // weapon 0's target at 500 decides the destination.
  EXPECT_EQ(t->pursue_step(), 1);
  EXPECT_EQ(t->destination_kind, DESTINATION_UNIT);
  EXPECT_EQ(t->destination.unit(), far);
  // Both in reach: it fires from where it stands and gives up the drive.
  t->weapon_target[0] = unit_at(&desc_, 2, t->pixel_x() + 250, t->pixel_y());
  // At 250 the main gun reaches its target and at 100 the hull weapon reaches its own, so the
  // drive left over from the first call has to be dropped.
  EXPECT_EQ(t->pursue_step(), 0);
  EXPECT_EQ(t->destination_kind, DESTINATION_NONE);
  // One target: both weapons take it.
  t->weapon_target[1] = nullptr;
  // Run for its side effect: the empty target of weapon 1 is filled from weapon 0.
  t->pursue_step();
  EXPECT_EQ(t->weapon_target[1], t->weapon_target[0]);
  g_current_shot.shooter = nullptr;
}

}  // namespace
}  // namespace armour_test
