// The barrel and carriage of a gun, pushing and settling, and the gun's side of towing
// with a supply van.
#include "units/classes/gun_fixture.h"

#include <cmath>

#include "units/classes/trucks/furg_unit.h"
#include "units/unit_occupancy.h"

namespace gun_test {
namespace {

// Facings run 0 to 31 and wrap, so the barrel can reach its goal either way round. Each case makes
// a fresh gun, takes one gun_barrel_step() and looks at the first step alone, since that step
// shows the direction chosen.
TEST_F(GunTest, BarrelStepsTheShorterWayAHalfTurnUpward) {
  // An arc of 16 steps to either side covers all 32 facings, so the carriage's arc cannot hold the
  // barrel back here.
  atg_desc_.max_gun_turn = 16;
  struct CASE {
    int from, to, next;
  };
  // From 4 to 20 is 16 steps both ways, and the tie goes upward to 5. From 4 to 21 is 17 up but 15
  // down, so the step is to 3. From 0 to 31 is one step down through the wrap.
  for (const CASE& c : {CASE{4, 5, 5}, CASE{4, 20, 5}, CASE{4, 21, 3}, CASE{0, 31, 31}}) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    ATG_UNIT* g = atg(0, 10, 10, 1, 4);
    g->barrel_facing = uint8_t(c.from);
    g->wanted_barrel = uint8_t(c.to);
    // With the delay at zero the step happens in this call, and the step itself then sets the
    // delay to 2.
    g->barrel_delay = 0;
    g->gun_barrel_step();
    EXPECT_EQ(g->barrel_facing, c.next);
    EXPECT_EQ(g->barrel_delay, 2) << "gunturndelay";
    delete_unit(g);
  }
}

// The aim at 8 is 8 steps from the carriage's facing 0, beyond the arc of 3. The barrel step
// therefore only passes the wish on as wanted_facing, and the later turn_step() moves carriage and
// barrel together, 0 to 1 and 3 to 4.
TEST_F(GunTest, TargetOffTheArcTurnsTheCarriage) {
  ATG_UNIT* g = atg(0, 10, 10, 1, 0);
  g->barrel_facing = 3;   // at the arc's edge
  g->wanted_barrel = 8;
  g->gun_barrel_step();
  EXPECT_EQ(g->barrel_facing, 3) << "the barrel never leaves the arc";
  EXPECT_EQ(g->wanted_facing, 8);
  g->turn_delay = 0;
  EXPECT_EQ(g->turn_step(), 1);
  EXPECT_EQ(g->facing, 1);
  EXPECT_EQ(g->barrel_facing, 4) << "the barrel's own step goes with the carriage";
}

TEST_F(GunTest, CarriageCarriesTheBarrelOnlyAtTheArcsEdge) {
  ATG_UNIT* g = atg(0, 10, 10, 1, 0);
  g->barrel_facing = 0;
  g->wanted_barrel = 0;
  // From 0 to 30 is two steps down, through 31. The barrel at 0 ends 2 steps from the carriage,
  // inside the arc of 3, so it is left alone.
  g->wanted_facing = 30;
  g->turn_delay = 0;
  for (int i = 0; i < 2; ++i) {
    g->turn_delay = 0;
    g->turn_step();
  }
  EXPECT_EQ(g->facing, 30);
  EXPECT_EQ(g->barrel_facing, 0) << "inside the arc the barrel keeps its aim";
  // Three more steps: at 29 the barrel at 0 is exactly 3 off and still stays, at 28 it is pulled
  // to 31 and at 27 to 30. It always ends up no more than 3 steps from the carriage.
  g->wanted_facing = 27;
  for (int i = 0; i < 3; ++i) {
    // The delay is cleared before every call, so each call makes a step and the loop count equals
    // the facings passed.
    g->turn_delay = 0;
    g->turn_step();
  }
  EXPECT_EQ(g->facing, 27);
  EXPECT_EQ(g->barrel_facing, 30) << "carried along beyond 3 steps";
}

// A gun is pushed with its trail in front, so a move east (facing 0) needs the gun to face west
// (16). It starts at facing 0 and must turn half round before the first pixel of movement.
TEST_F(GunTest, CrewPushesTheGunTrailFirst) {
  ATG_UNIT* g = atg(0, 10, 10, 2, 0);
  ORDER_ENTRY move{ORDER_MOVE, {}};
  move.arg.set_xy(13, 10);
  ASSERT_EQ(unit_accept_order(g, &move), 1);
  const int32_t start_x = g->pixel_x();
  // A tick moves the gun only once it faces away from its way (the turn may end in it).
  bool moved_unturned = false;
  int turning_ticks = 0, most_limber = 0;
  // Reaching cell 13 is not the end, as the gun may still be rolling to its resting point; the
  // loop also waits for UF_MOVING to clear. The 400 ticks only bound a gun that never arrives.
  for (int t = 0; t < 400 && !(g->cell_x == 13 && !(g->flags & UF_MOVING)); ++t) {
    const int32_t before = g->pixel_x();
    run_ticks(1);
    if (g->pixel_x() != before && g->facing != 16) moved_unturned = true;
    if (g->pixel_x() == before && g->facing != 16) ++turning_ticks;
    // The highest value is kept because the limber may already have come down again by the time
    // the gun has stopped.
    if (g->limber > most_limber) most_limber = g->limber;
  }
  EXPECT_EQ(g->cell_x, 13);
  EXPECT_GT(g->pixel_x(), start_x);
  EXPECT_EQ(g->facing, 16) << "going east it faces west";
  EXPECT_FALSE(moved_unturned);
  EXPECT_GT(turning_ticks, 0) << "it turned in place first";
  EXPECT_EQ(most_limber, GUN_LIMBERED) << "limbered while moving";
  EXPECT_EQ(g->footprint.direction, MOVE_NO_STEP) << "settled on one cell";
  EXPECT_EQ(occupancy_recount(), 1);
}

// The path is marked failed by hand, so move_tick() has a destination but no way to it. It must
// answer MOVE_FAILED and leave UF_MOVING clear.
TEST_F(GunTest, PushedGunWithAFailedPathReportsBlocked) {
  ATG_UNIT* g = atg(0, 10, 10, 2, 0);
  unit_set_destination_point(g, DESTINATION_CELL, 20, 10);
  g->path.status = PATH_FAILED;
  // move_tick() is called directly here, so the test names the updating unit itself.
  g_updating_unit = g;
  EXPECT_EQ(g->move_tick(), MOVE_FAILED);
  EXPECT_FALSE(g->flags & UF_MOVING);
}

TEST_F(GunTest, SettlingStaysNearTheCentreElseANeighbourMayWin) {
  struct CASE {
    const char* name;
    int offset_px;   // east of the cell centre
    int facing;
    int cell_x;
  };
  const CASE cases[] = {
      {"within 4 pixels", 4, 16, 10},
      {"off centre, facing to it", 14, 0, 10},
      {"off centre, trail toward the neighbour", 14, 16, 11},
  };
  // An offset of 14 pixels is near the edge of a 32 pixel cell. With facing 16 the trail points
  // east, toward cell 11, and the gun goes over to it; with facing 0 the trail points away and it
  // keeps cell 10.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ATG_UNIT* g = atg(0, 10, 10, 2, c.facing);
    const int32_t px = g->pixel_x() + c.offset_px;
    // offset_x counts 1/256 pixel, so 14 pixels are 3584 units.
    g->offset_x = int16_t(CELL_CENTRE_SUB + c.offset_px * 256);
    gun_settle(g);
    EXPECT_EQ(g->cell_x, c.cell_x);
    // When the cell changes from 10 to 11 the offset has to drop by a whole cell of 32 pixels, or
    // the gun would jump on the screen.
    EXPECT_EQ(g->pixel_x(), px) << "settling moves no pixel";
    EXPECT_EQ(g->footprint.x, c.cell_x);
    EXPECT_EQ(g->waypoint_x, CELL_CENTRE_SUB);
    EXPECT_EQ(occupancy_recount(), 1);
    delete_unit(g);
  }
}

// The tractor in cell 10 faces west, so its rear is toward cell 11. The first row meets all the
// conditions and each later row breaks one: limber 2 instead of 3, barrel off the carriage's line,
// gun facing the wrong way, gun a cell too far.
TEST_F(GunTest, EntryNeedsFacingBarrelAndLimber) {
  FURG_UNIT* t = tractor(0, 10, 10, 16);
  struct CASE {
    int x, facing, barrel, limber;
    bool at;
  };
  const CASE cases[] = {{11, 0, 0, 3, true}, {11, 0, 0, 2, false}, {11, 0, 1, 3, false},
                        {11, 16, 16, 3, false}, {12, 0, 0, 3, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.facing << " " << c.barrel << " " << c.limber);
    ATG_UNIT* g = atg(0, c.x, 10, 2, c.facing);
    g->barrel_facing = uint8_t(c.barrel);
    g->limber = uint8_t(c.limber);
    EXPECT_EQ(g->at_entry(t) != 0, c.at);
    delete_unit(g);
  }
}

// Holds the van and gun that hook() creates; a test calls hook() first, after any change to the
// descriptions, because both pointers are null until then.
class TowTest : public GunTest {
 protected:
  // A manned gun east of the van, which turns its rear to it, hooked through its enter
  // order.
  void hook() {
    t_ = tractor(0, 10, 10, 16);
    g_ = atg(0, 11, 10, 2, 16);
    t_->target = g_;
    ASSERT_TRUE(unit_push_order_unit(&g_->orders, ORDER_ENTER, t_));
    // Only the gun is ticked. The van was placed with its rear to the gun, while the gun starts at
    // 16 and has to turn to 0 and limber before it is hooked.
    for (int i = 0; i < 200 && !g_->tractor; ++i) tick_one(g_);
    ASSERT_EQ(g_->tractor, t_);
  }
  // Measures from the gun's tow point, kept in float pixels, to the van's hitch, which is the
  // van's position plus an offset that depends on the van.
  float hitch_distance() {
    int hx = 0, hy = 0;
    t_->hitch_offset(&hx, &hy);
    const double dx = g_->tow_x - (t_->pixel_x() + hx), dy = g_->tow_y - (t_->pixel_y() + hy);
    return float(std::sqrt(dx * dx + dy * dy));
  }
  FURG_UNIT* t_ = nullptr;
  ATG_UNIT* g_ = nullptr;
};

TEST_F(TowTest, HookedGunPointsAwayLimberedAndRidesOnTheHitch) {
  hook();
  EXPECT_EQ(t_->towed_gun, g_);
  EXPECT_EQ(t_->passenger_count, 2) << "the crew rides in the van";
  EXPECT_EQ(g_->facing, 0) << "trail toward the tractor";
  EXPECT_EQ(g_->barrel_facing, 0);
  EXPECT_GT(g_->limber, 2);
  EXPECT_EQ(g_->action, ACTION_STAND);
  // A towed gun offers no commands of its own; controlling_unit() names the van instead.
  EXPECT_EQ(g_->command_set(), 0u);
  EXPECT_EQ(g_->controlling_unit(), t_);
  EXPECT_EQ(g_->sight_range(), 1);
}

TEST_F(TowTest, TowedGunStaysTheTowLengthFromTheHitchWhileTheTractorTurns) {
  hook();
  // Forty steps are more than the 32 of a full circle, so the wrap from 31 to 0 is covered as
  // well.
  for (int i = 0; i < 40; ++i) {
    // The wanted facing is set along with the facing, or the van would start turning back.
    t_->facing = t_->wanted_facing = uint8_t((t_->facing + 1) & 31);
    tick_one(t_);
    tick_one(g_);
    SCOPED_TRACE(i);
    EXPECT_NEAR(hitch_distance(), 16.0f, 1e-3f);
    // The gun's whole pixels are the float tow point cut off, so the fraction stays in tow_x and
    // tow_y and is not lost from tick to tick.
    EXPECT_EQ(g_->pixel_x(), int32_t(g_->tow_x));
    EXPECT_EQ(g_->pixel_y(), int32_t(g_->tow_y));
    EXPECT_EQ(unit_orders_waiting(&g_->orders), 0);
  }
  EXPECT_EQ(occupancy_recount(), 1);
}

TEST_F(TowTest, FootprintFollowsTheTractorsCells) {
  hook();
  tick_one(t_);
  EXPECT_EQ(g_->footprint.mode, 2) << "behind a one-cell tractor";
  footprint_move(&t_->footprint, 11, 10, 0, 0);   // the tractor now spans two cells eastward
  // The van's tick alone brings the gun's footprint up to date. Once the van spans cells 10 and
  // 11, the gun takes cell 10 in mode 0 in place of the mode 2 it had.
  tick_one(t_);
  EXPECT_EQ(g_->footprint.mode, 0);
  EXPECT_EQ(g_->footprint.x, 10);
  EXPECT_EQ(g_->footprint.y, 10);
  EXPECT_EQ(occupancy_recount(), 1);
}

// With the tow point on the hitch there is no direction from one to the other, so the gun's facing
// supplies it. Facing 8 points down the map, which puts the tow point 16 pixels below the hitch.
TEST_F(TowTest, TowPointOnTheHitchKeepsTheFacing) {
  hook();
  g_->facing = 8;
  int hx = 0, hy = 0;
  t_->hitch_offset(&hx, &hy);
  g_->tow_x = float(t_->pixel_x() + hx);
  g_->tow_y = float(t_->pixel_y() + hy);
  const TOW_POSITION p = gun_tow_follow(g_);
  EXPECT_EQ(p.facing, 8);
  EXPECT_NEAR(hitch_distance(), 16.0f, 1e-3f);
  EXPECT_NEAR(g_->tow_y - (t_->pixel_y() + hy), 16.0f, 1e-3f) << "along the facing";
}

TEST_F(TowTest, TowLengthBelowOneCountsAsOne) {
  // crew_distance is the tow length. It is changed before hook(), so the hitching already works
  // with the negative value.
  atg_desc_.crew_distance = -3.0f;
  hook();
  tick_one(t_);
  EXPECT_NEAR(hitch_distance(), 1.0f, 1e-3f);
}

TEST_F(TowTest, UnhitchedGunSettlesWithItsCrew) {
  hook();
  for (int i = 0; i < 5; ++i) tick_one(t_);
  furg_unhook(t_);
  EXPECT_EQ(g_->tractor, nullptr);
  EXPECT_EQ(g_->footprint.direction, MOVE_NO_STEP);
  EXPECT_EQ(g_->footprint.mode, 0) << "two crew: mobile";
  EXPECT_EQ(occupancy_recount(), 1);
}

TEST_F(TowTest, DeathWhileTowedUnhooksAndEmptiesThePlaces) {
  hook();
  // The two soldiers are passengers of the van by now. The gun's places are emptied without
  // reporting them lost, as they would otherwise count as dead and aboard at once.
  kill_unit(g_, 0, 2);
  EXPECT_EQ(t_->towed_gun, nullptr);
  EXPECT_EQ(g_->tractor, nullptr);
  EXPECT_EQ(gun_crew_count(g_), 0);
  EXPECT_EQ(t_->passenger_count, 2) << "the crew lives on in the van";
  EXPECT_TRUE(lost_.lost.empty()) << "the crew rides in the van";
}

}  // namespace
}  // namespace gun_test
