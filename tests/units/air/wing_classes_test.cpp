// What each class does at a target point: the bombers' run and bombs, the spotters'
// fuel and release, the transports' drops.
#include "tests/units/air/air_fixture.h"
#include "game/census.h"
#include "units/unit_table.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"

namespace air_test {
namespace {

// The plane over its wing's target point (leg 1), aim and position on the point.
void over_target(WING* w, PLANE* p) {
  p->leg = 1;
  p->x = float(w->route[1].x);
  p->y = float(w->route[1].y);
  // The position is written before the aim because plane_set_aim works out the turn hold from
  // where the plane is at that moment.
  plane_set_aim(p, p->x, p->y);
}

// Counts by following the index links from waiting_head until shot_at yields null. It changes
// nothing, so a test can call it before and after a step and take the difference as the bombs
// released.
int waiting_shots() {
  int n = 0;
  for (const SHOT_RECORD* r = shot_at(g_shot_pool.waiting_head); r; r = shot_at(r->next)) ++n;
  return n;
}

// Bombs take their records from the shot pool, so the pools must exist before a test runs and are
// freed before the base fixture is torn down.
class AirClasses : public AirTest {
 protected:
  void SetUp() override {
    AirTest::SetUp();
    ASSERT_EQ(alloc_effect_pools(), 1);
  }
  void TearDown() override {
    free_effect_pools();
    AirTest::TearDown();
  }
};

TEST_F(AirClasses, ABomberFliesItsRunAndDropsABombEveryReload) {
  SHOT_DESC bomb("bomb");
  bomber_.weapon.shot = &bomb;
  bomber_.weapon.range.base = 200;
  bomber_.weapon.dead_zone.base = 40;
  bomber_.weapon.reload_time.base = 3;
  bomber_.weapon.damage.base = 77;
  stock(1, 0, &bomber_, 1, 5);
  WING* w = call(1, 0, 1, 1024, 768);
  ASSERT_NE(w, nullptr);
  PLANE* p = w->planes;
  over_target(w, p);
  // This first call only starts the run: it moves the plane to state 1 and sets the counter that
  // the calls below use up.
  EXPECT_EQ(w->keep_at_waypoint(p), 1);
  EXPECT_EQ(p->state, 1);
  // (200 + 40) / 4 pixels a tick = 60 ticks, which is why the loop below expects exactly 60 calls
  // to return 1 and the one after it to return 0.
  EXPECT_EQ(p->counter, 60u) << "(range + dead zone) / speed";
  std::vector<int> bomb_ticks;
  for (int tick = 0; tick < 60; ++tick) {
    const int before = waiting_shots();
    ASSERT_EQ(w->keep_at_waypoint(p), 1) << tick;
    if (waiting_shots() > before) bomb_ticks.push_back(tick);
  }
  EXPECT_EQ(w->keep_at_waypoint(p), 0) << "the run is over";
  ASSERT_GE(bomb_ticks.size(), 3u);
  // A reload of 3 gives a gap of 4: the releasing tick sets it to 3, three ticks bring it to 0,
  // and the next one releases again.
  for (size_t i = 1; i < bomb_ticks.size(); ++i) EXPECT_EQ(bomb_ticks[i] - bomb_ticks[i - 1], 4);
  // All bombs of the run carry the same values, so the head of the list stands for the rest. Owner
  // 1 comes from the launching player, damage 77 and the description from the weapon set up above.
  const SHOT_RECORD* shot = shot_at(g_shot_pool.waiting_head);
  EXPECT_EQ(shot->shooter, 65535);
  EXPECT_EQ(shot->target, 0);
  EXPECT_EQ(shot->owner, 1);
  EXPECT_EQ(shot->damage, 77);
  EXPECT_EQ(shot->description, &bomb);
  EXPECT_GE(p->speed, bomber_.fire_speed - 0.1f);

  // With the pool empty nothing is released and the bomb is tried in the next tick.
  over_target(w, p);
  // State 1 with 10 ticks left puts the plane in the middle of a run, and reload 0 makes a bomb
  // due at once.
  p->state = 1;
  p->counter = 10;
  p->reload = 0;
  const uint16_t free_head = g_shot_pool.free_head;
  // Only the head of the free list is replaced, so the records stay linked and putting the saved
  // index back restores the whole pool. That holds because no record is taken or returned in
  // between.
  g_shot_pool.free_head = SHOT_NONE;
  const int before = waiting_shots();
  w->keep_at_waypoint(p);
  EXPECT_EQ(waiting_shots(), before);
  EXPECT_EQ(p->reload, 0);
  g_shot_pool.free_head = free_head;
  w->keep_at_waypoint(p);
  EXPECT_EQ(waiting_shots(), before + 1);
  EXPECT_EQ(p->reload, 3);
}

TEST_F(AirClasses, ASpotterSharesItsFuelOverItsTargetPoints) {
  stock(0, 1, &spotter_, 1, 5);
  // Three of the four points have type 1, and only these share the fuel; the type 0 point at 900
  // gets none.
  const SUPPORT_POINT points[4] = {{1, 800, 600}, {0, 900, 600}, {1, 1000, 600}, {1, 1100, 600}};
  WING* w = air_wing_launch(0, 1, 1, 4, points);
  ASSERT_NE(w, nullptr);
  PLANE* p = w->planes;
  EXPECT_EQ(p->fuel, 10);
  over_target(w, p);
  int ticks = 1;
  ASSERT_EQ(w->keep_at_waypoint(p), 1);
  EXPECT_EQ(p->state, 1);
  // Whole-number division: 10 / 3 = 3, and the remainder stays in the tank.
  EXPECT_EQ(p->counter, 3u) << "fuel 10 over 3 target points";
  while (w->keep_at_waypoint(p)) ++ticks;
  // The count starts at 1 for the asserted call above. Three calls keep the plane and a fourth
  // lets it go, and over these four calls the fuel falls from 10 to 6.
  EXPECT_EQ(ticks, 3) << "it leaves in the tick after its share";
  EXPECT_EQ(p->fuel, 6);
  EXPECT_EQ(air_local_spy_active(), 1);
  // No fuel left at a point: straight for the exit.
  over_target(w, p);
  p->state = 0;
  p->fuel = 0;
  EXPECT_EQ(w->keep_at_waypoint(p), 0);
  // The route has 6 entries here: start, four points and the exit at index 5. Leg 4 is the one
  // before the exit, so the remaining target points are passed over.
  EXPECT_EQ(p->leg, w->route_count - 2);
  // Released while approaching: no change; while circling: it leaves at its next tick.
  over_target(w, p);
  p->fuel = 10;
  p->state = 0;
  air_wings_notify_side(0);
  EXPECT_EQ(p->state, 0);
  p->state = 1;
  // Some share is left on purpose: when the plane leaves below, it is because of the release and
  // not because its fuel ran out.
  p->point_fuel = 5;
  air_wings_notify_side(1);
  EXPECT_EQ(p->state, 1) << "another player's release";
  air_wings_notify_side(0);
  EXPECT_EQ(p->state, 2);
  EXPECT_EQ(w->keep_at_waypoint(p), 0);
}

// One transport of player 1 already over its target in the dropping state, with two soldiers
// aboard. The support slot is filled before the launch, because the launch loads the cargo count
// into the plane.
class AirDrops : public AirClasses {
 protected:
  void SetUp() override {
    AirClasses::SetUp();
    SUPPORT_SLOT& s = g_players[1].support[0];
    s = SUPPORT_SLOT{};
    s.group = 7;
    s.value = 16384;
    s.units[0] = &rifle_;
    s.counts[0] = 2;
    transport_.para = &jumper_;
    stock(1, 2, &transport_, 1, 5);
    w_ = call(1, 2, 1, 1024, 768);
    ASSERT_NE(w_, nullptr);
    p_ = w_->planes;
    over_target(w_, p_);
    p_->state = 1;
  }
  units_test::TEST_DESC rifle_{"rifle"};
  units_test::TEST_DESC jumper_{"jumper", "para"};
  WING* w_ = nullptr;
  PLANE* p_ = nullptr;
};

TEST_F(AirDrops, TransportsDropOnQuarterCentresAndTheSoldiersLand) {
  EXPECT_EQ(p_->cargo[0], 2);
  // Cleared first so that the row sum holds nothing but what this one report adds.
  std::memset(&g_census, 0, sizeof g_census);
  air_wings_report_census();
  EXPECT_EQ(row_sum(1, 8), 2) << "both still aboard count as pending";
  EXPECT_EQ(w_->keep_at_waypoint(p_), 1);
  ASSERT_EQ(unit_count(), 1);
  UNIT* para = g_unit_table.first;
  EXPECT_NE(dynamic_cast<PARA_UNIT*>(para), nullptr);
  // The mask 14 drops bit 0 and everything from 16 up, so offsets 8 and 9 inside a quarter both
  // pass: 25 & 14 = 8.
  EXPECT_EQ(para->pixel_x() & 14, 8) << "the middle of a 16-pixel quarter (bit 0 kept)";
  EXPECT_EQ(para->pixel_y() & 14, 8);
  // 192 pixels x 256 = 49152, the starting height of the fall.
  EXPECT_EQ(static_cast<PARA_UNIT*>(para)->fall_height, 192u * 256) << "the plane's height, falling in 1/256 pixel";
  EXPECT_EQ(p_->cargo[0], 1);
  EXPECT_EQ(p_->reload, 3);
  // Copied out now, because landing puts a soldier in the paratrooper's place in the table and
  // para is not read after update_units.
  const int32_t x = para->pixel_x(), y = para->pixel_y();
  // On the ground (its description has no canopy pictures): it lands in the next tick.
  static_cast<PARA_UNIT*>(para)->fall_height = 0;
  update_units();
  ASSERT_EQ(unit_count(), 1);
  UNIT* soldier = g_unit_table.first;
  EXPECT_EQ(soldier->description, &rifle_);
  EXPECT_EQ(soldier->owner, 1);
  // Group 7 and experience 16384 are the group and value of the support slot, so both survive the
  // change from paratrooper to soldier.
  EXPECT_EQ(soldier->mis_group, 7);
  EXPECT_EQ(soldier->experience, 16384);
  EXPECT_EQ(soldier->pixel_x(), x);
  EXPECT_EQ(soldier->pixel_y(), y);
  // The last one out ends the cargo at the next drop step.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w_->keep_at_waypoint(p_), 1) << "reloading";
  EXPECT_EQ(p_->cargo[0], 1);
  // The bound of 20 leaves time to find a free quarter but still ends the loop if no drop ever
  // comes.
  for (int i = 0; i < 20 && p_->cargo[0] > 0; ++i) EXPECT_EQ(w_->keep_at_waypoint(p_), 1);
  EXPECT_EQ(p_->cargo[0], 0);
  // An empty plane is let go only at a drop step, so the reload is cleared to reach that step in
  // the next call.
  p_->reload = 0;
  EXPECT_EQ(w_->keep_at_waypoint(p_), 0) << "the cargo is done";
}

TEST_F(AirDrops, NothingDropsNearTheEdgeOnATakenQuarterOrWithTheUnitTableFull) {
  const float slow = transport_.fire_speed;
  // Near the edge.
  p_->x = 2 * 32.0f, p_->y = 700.0f;
  p_->speed = slow;
  EXPECT_EQ(w_->keep_at_waypoint(p_), 1);
  EXPECT_EQ(unit_count(), 0);
  // With no drop possible the plane speeds up by 0.1 from its dropping speed instead of staying
  // slow.
  EXPECT_FLOAT_EQ(p_->speed, slow + 0.1f);
  // Every quarter around the plane taken.
  over_target(w_, p_);
  p_->state = 1;
  // The target (1024, 768) lies in cell (32, 24), so this 8 x 8 block covers the plane's own cell
  // and at least three more on each side.
  for (int y = 20; y < 28; ++y)
    for (int x = 28; x < 36; ++x) g_map.flags[map_cell_index(x, y)] |= CELL_BLOCKED_QUARTERS;
  EXPECT_EQ(w_->keep_at_waypoint(p_), 1);
  EXPECT_EQ(unit_count(), 0);
  EXPECT_EQ(p_->cargo[0], 2);
  // The quarters must be free again, or the next part would fail to drop for the wrong reason.
  std::memset(g_map.flags, 0, sizeof g_map.flags);
  // No free number for the owner: tried again next tick.
  std::vector<UNIT*> filler;
  while (UNIT* u = create_unit(&desc_, 1)) filler.push_back(u);
  EXPECT_EQ(w_->keep_at_waypoint(p_), 1);
  EXPECT_EQ(p_->cargo[0], 2);
  // The failed attempt leaves the reload at 0, so the very next call can drop.
  EXPECT_EQ(p_->reload, 0);
  delete_unit(filler.back());
  EXPECT_EQ(w_->keep_at_waypoint(p_), 1);
  EXPECT_EQ(p_->cargo[0], 1);
}

TEST_F(AirDrops, AnEntryWithoutAUnitTypeOrATypeWithoutParatroopersCarriesNobody) {
  // Cleared after the launch and still effective: the unit type is looked up in the player's slot
  // at the drop, while the plane itself carries only the count.
  g_players[1].support[0].units[0] = nullptr;
  EXPECT_EQ(w_->keep_at_waypoint(p_), 0);
  EXPECT_EQ(unit_count(), 0);
  g_players[1].support[0].units[0] = &rifle_;
  // The paratrooper description is likewise read from the plane type at the drop, so a change
  // after the launch counts.
  transport_.para = nullptr;
  EXPECT_EQ(w_->keep_at_waypoint(p_), 0);
  EXPECT_EQ(unit_count(), 0);
}

TEST_F(AirDrops, ATransportGivesUpAfter250AimPoints) {
  for (int i = 0; i < 250; ++i) {
    // An aim at the plane's own place is reached at once, so each round uses up one aim point. The
    // reload of 1 keeps a soldier from dropping meanwhile, so the cargo stays at 2.
    plane_set_aim(p_, p_->x, p_->y);
    p_->state = 1;
    p_->reload = 1;
    ASSERT_EQ(w_->keep_at_waypoint(p_), 1) << i;
  }
  plane_set_aim(p_, p_->x, p_->y);
  p_->state = 1;
  EXPECT_EQ(w_->keep_at_waypoint(p_), 0);
  EXPECT_EQ(p_->cargo[0], 2) << "the rest stays aboard";
}

}  // namespace
}  // namespace air_test
