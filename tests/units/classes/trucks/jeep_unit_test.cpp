// The command car: unloading on its own when disabled, shooters and passengers without
// ammunition, an attack order for every place, the car's bonuses, timers below zero,
// and an empty car under fire.
#include "controls/commands/command_dispatch.h"
#include "engine/maths/math.h"
#include "units/classes/vehicle_fixture.h"
#include "units/movement/move_geometry.h"

namespace vehicle_test {
namespace {

// Builds command cars and soldiers on the fixture's map, writes passenger records straight into
// the car and checks what it does next. seat() fills the places and their fire timers; a test then
// runs a whole tick or calls one acceptor or action directly. Shots are seen through
// shots_waiting(), whose count carries over between the calls of a test. The map size, the
// synchronised generator and the descriptions are shared state, so the order of changes inside a
// test matters.
class Jeep : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    jeep_.bonus_shot_range = 64;
    jeep_.bonus_shot_dead_zone = 0;
  }
  // Fills places from 0 upwards, one per ammunition value, without a bounds check, so the list
  // must fit the car's places. Places past the list keep their old contents and are cut off only
  // by passenger_count.
  void seat(JEEP_UNIT* j, std::initializer_list<int> ammo) {
    int i = 0;
    for (int a : ammo) {
      j->passengers[i] = rifleman(a);
      // A zero timer lets the place fire at the next chance.
      j->fire_timers[i] = WEAPON_BURST{0, 0};
      ++i;
    }
    j->passenger_count = uint8_t(i);
  }
};

TEST_F(Jeep, ImmobileWithPassengersItUnloadsTwoCellsAwayOrOnItsOwnCell) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  seat(j, {20, 20});
  j->immobile = 1;
  j->become_immobile();
  j->flags |= UF_HOLD_FIRE;
  // What the draws will give: the first direction inside the border.
  const uint32_t state = random_sync_state();
  const int d = int((random_sync_step() >> 16) & 7);
  // Rewinds the synchronised generator so that the tick draws the same direction that was just
  // computed. From cell 10 a step of two ends at 8 or 12 at the furthest, well inside the map, so
  // the first draw is accepted.
  random_set_states(state, random_local_state());
  tick(j);
  EXPECT_EQ(j->action, ACTION_UNLOAD);
  EXPECT_EQ(j->action_arg.x(), 10 + 2 * MOVE_DX[d]);
  EXPECT_EQ(j->action_arg.y(), 10 + 2 * MOVE_DY[d]);

  // With no cell two away inside the border: twelve draws, then its own cell.
  g_map.width = g_map.height = 9;
  // Two cells from 4 is 2 or 6, which a 9 by 9 map still contains, so it is the border margin that
  // rules these cells out.
  JEEP_UNIT* edge = jeep(0, 4, 4);
  seat(edge, {20});
  edge->immobile = 1;
  edge->flags |= UF_HOLD_FIRE;
  const uint32_t before = random_sync_state();
  for (int n = 0; n < 12; ++n) random_sync_step();
  const uint32_t expected = random_sync_state();
  random_set_states(before, random_local_state());
  tick(edge);
  EXPECT_EQ(edge->action, ACTION_UNLOAD);
  EXPECT_EQ(edge->action_arg.x(), 4);
  EXPECT_EQ(edge->action_arg.y(), 4);
  // Equal states mean that the tick drew exactly twelve times here: the search gives up instead of
  // looping on.
  EXPECT_EQ(random_sync_state(), expected) << "at most 12 draws";
  // The map is global, so its size is put back.
  g_map.width = g_map.height = 32;
}

TEST_F(Jeep, APassengerWithoutAmmunitionNeitherShootsNorOffersTheAttack) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  GUNER_UNIT* e = soldier(2, 14, 10);
  seat(j, {0});
  TARGET_QUERY q{int16_t(e->pixel_x()), int16_t(e->pixel_y()), e, 0};
  EXPECT_EQ(j->command_set(), 12u | 0x100u);
  EXPECT_NE(j->target_actions(&q), uint32_t(TARGET_ACTION_ATTACK_UNIT));
  EXPECT_EQ(j->can_attack_unit(e), 0);
  EXPECT_EQ(j->can_attack_move_to(20, 20), 0);
  // With no delay left, act_stand looks for targets in this very call.
  j->rescan_delay = 0;
  as_shooter(j);
  j->act_stand();
  EXPECT_EQ(j->place_targets[0], nullptr);
  EXPECT_EQ(shots_waiting(), 0);
  seat(j, {0, 20});
  // The armed passenger adds 48 to the 268 of the unarmed car; 316 already contains 0x100.
  EXPECT_EQ(j->command_set(), 316u | 0x100u) << "a second passenger shoots";
  EXPECT_EQ(j->target_actions(&q), uint32_t(TARGET_ACTION_ATTACK_UNIT));
  j->rescan_delay = 0;
  j->act_stand();
  EXPECT_EQ(j->place_targets[0], nullptr);
  // Targets are kept per place: index 1 belongs to passenger 1, and the unarmed place 0 stays
  // without one.
  EXPECT_EQ(j->place_targets[1], e);
  EXPECT_EQ(shots_waiting(), 1);
  EXPECT_EQ(j->passengers[1].ammunition[0], 19) << "from the passenger's own record";
}

TEST_F(Jeep, AnAttackOrderTargetsEveryPlace) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  GUNER_UNIT* e = soldier(2, 20, 10);
  seat(j, {20, 20, 0});
  ORDER_ENTRY order{ORDER_ATTACK_UNIT, {}};
  order.arg.set_unit(e);
  ASSERT_EQ(unit_accept_order(j, &order), 1);
  // The loop covers the whole array, so the place without ammunition gets the target too.
  for (UNIT* t : j->place_targets) EXPECT_EQ(t, e);
  order.arg.set_unit(j);
  EXPECT_EQ(unit_accept_order(j, &order), 0) << "not itself";
  order.arg.set_xy(3, 3);
  EXPECT_EQ(unit_accept_order(j, &order), 0) << "no unit";
  // Out of range (320 pixels): the car drives at the target.
  j->action = ACTION_ATTACK_UNIT, j->target = e;
  for (UNIT*& t : j->place_targets) t = e;
  as_shooter(j);
  EXPECT_EQ(j->act_attack_unit(), 0);
  EXPECT_EQ(j->destination.unit(), e);
}

TEST_F(Jeep, TheBonusesCountInFiringAndTheReachNotInTheAttackAnswer) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  GUNER_UNIT* e = soldier(2, 16, 10);   // about 200 pixels: beyond the rifle's 160, within 160 + 64
  seat(j, {20});
  TARGET_QUERY q{int16_t(e->pixel_x()), int16_t(e->pixel_y()), e, 0};
  // Six cells are 192 pixels: more than 160, less than 224. The answer is 2 within reach and 1
  // when the target is too far.
  EXPECT_EQ(j->target_reach(&q, TARGET_ACTION_ATTACK_UNIT), 2);
  jeep_.bonus_shot_range = 0;
  EXPECT_EQ(j->target_reach(&q, TARGET_ACTION_ATTACK_UNIT), 1) << "beyond the dead zone only";
  jeep_.bonus_shot_range = 64;
  j->immobile = 1;
  EXPECT_EQ(j->can_attack_unit(e), 0) << "without the bonus";
  j->immobile = 0;
  EXPECT_EQ(j->can_attack_unit(e), 2) << "mobile with a shooter";
  j->place_targets[0] = e;
  as_shooter(j);
  rifle_.anim_speed[1][0] = {16, 0};
  j->flags |= UF_HOLD_POSITION;
  // Keeps act_stand from searching, so the target set by hand is the one fired at.
  j->rescan_delay = 100;
  EXPECT_EQ(j->act_stand(), 1);
  EXPECT_EQ(shots_waiting(), 1) << "the bonus brings it into reach";
  // 256 / 16 is 16, which is more than the reload of 10, so the longer wait is taken.
  EXPECT_EQ(j->fire_timers[0].timer, 256 / 16) << "at least 256 / the fire-animation speed (reload 10)";
}

TEST_F(Jeep, ATimerBelowZeroFires) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  GUNER_UNIT* e = soldier(2, 13, 10);
  seat(j, {20});
  j->place_targets[0] = e;
  j->rescan_delay = 100;
  // A timer can be below zero, so readiness must be tested as "not positive"; a comparison with
  // zero would leave this place silent.
  j->fire_timers[0] = WEAPON_BURST{-3, 2};
  as_shooter(j);
  j->act_stand();
  EXPECT_EQ(shots_waiting(), 1);
  j->fire_timers[0] = WEAPON_BURST{1, 0};
  j->act_stand();
  EXPECT_EQ(shots_waiting(), 1) << "a positive timer waits";
}

TEST_F(Jeep, AnEmptyCarIgnoresItsAttacker) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  GUNER_UNIT* e = soldier(2, 13, 10);
  j->retaliation_target = e;
  j->retaliation_age = 0;
  EXPECT_EQ(j->act_stand(), 1);
  EXPECT_EQ(j->action, ACTION_STAND);
  seat(j, {20});
  // Passengers aboard decide whether the car answers, not their ammunition.
  j->passengers[0].ammunition[0] = 0;   // it cannot fire, but it can answer
  j->rescan_delay = 100;
  EXPECT_EQ(j->act_stand(), 0);
  EXPECT_EQ(j->action, ACTION_RETALIATE);
  EXPECT_EQ(j->target, e);
}

TEST_F(Jeep, PassengersBoardAndLeaveAndAreLostWithTheCar) {
  JEEP_UNIT* j = jeep(0, 10, 10);
  GUNER_UNIT* s = soldier(0, 10, 11, 0);
  EXPECT_EQ(j->accepts_unit(s), 1);
  EXPECT_EQ(j->take_aboard(s), 1);
  EXPECT_EQ(j->passenger_count, 1);
  EXPECT_GE(j->fire_timers[0].timer, 0);
  // Boarding copies the soldier into a place but leaves the unit itself to the caller.
  delete_unit(s);
  EXPECT_EQ(j->can_take_passenger(15, 15), 2);
  EXPECT_EQ(j->can_take_passenger(10, 10), 1) << "its own cell has no free quarter";
  EXPECT_EQ(j->can_take_passenger(-1, 10), 0) << "an off-map cell";
  // Overwrites the boarded soldier's place, so two passengers are aboard when the car is
  // destroyed, and both must be reported lost.
  seat(j, {20, 20});
  damage_unit(j, -500, 0, 2);
  EXPECT_EQ(mode_.lost.size(), 2u);
  EXPECT_EQ(j->passenger_count, 0);
}

}  // namespace
}  // namespace vehicle_test
