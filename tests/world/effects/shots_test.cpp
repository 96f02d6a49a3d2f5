// Shots: steps, scatter, direction, launching, impacts on ground and units, the arc of a
// pixel shot and shots aimed off the map.
#include <cmath>

#include "interface/windows/compositor.h"
#include "tests/world/effects/effects_fixture.h"
#include "world/descriptions/expl_desc.h"

namespace {

using namespace effects_fixture;

// A shot flown from start to target, not yet scattered.
SHOT_RECORD* aimed(SHOT_DESC* desc, int sx, int sy, int tx, int ty, int wait = 0) {
  // Every field set below must be written here, since the record comes from a shared pool and test
  // bodies read it back directly.
  SHOT_RECORD* r = desc->take_record(wait);
  if (!r) return nullptr;
  r->start_x = uint16_t(sx), r->start_y = uint16_t(sy);
  r->target_x = uint16_t(tx), r->target_y = uint16_t(ty);
  // One step is only a starting value: scatter_shot works out the real count, and tests that skip
  // it set steps themselves when they need a longer flight. Target 0 means that no unit is aimed
  // at.
  r->step = 0, r->steps = 1, r->shooter = SHOT_NO_SHOOTER, r->target = 0, r->owner = 0;
  return r;
}

// Fixture whose explosions can be counted: each one leaves a single effect in the chain of the
// cell it happened in.
class Shots : public EffectsTest {
 protected:
  // An explosion for every type that leaves one effect of `boom` at its point.
  void explode_everything(SHOT_DESC* desc) {
    explosion_.animation_count = 1;
    explosion_.animations = &ref_;
    ref_ = ANIM_REF{&boom_.desc, 5, 1, 0, 0, 0};
    // All types share one description, so any answer from ground or units shows up as an effect. A
    // test that cares which type was chosen clears the other entries afterwards.
    for (EXPL_DESC*& e : desc->explosions) e = &explosion_;
  }
  void TearDown() override {
    // The animation list is the member ref_, which is declared last and so destroyed first. The
    // pointer is dropped before explosion_ could be left holding it.
    explosion_.animations = nullptr;
    EffectsTest::TearDown();
  }
  MemoryAnimation boom_{1, 8};
  EXPL_DESC explosion_{"boom"};
  ANIM_REF ref_{};
};

TEST_F(Shots, StepsFollowDistanceAndSpeedWithinTheirBounds) {
  SHOT_DESC desc("bullet");
  // Steps are distance / speed, cut to an integer: 100 / 30 gives 3. 10 / 30 gives 0 and is raised
  // to 1, and 20000 is held at 254. A shot starting at step 1 with no distance still gets 2, one
  // past its first step. Speeds 0 and -3 count as 1, hence 100.
  const struct {
    int distance, speed, first, steps;
  } cases[] = {{100, 30, 0, 3}, {10, 30, 0, 1}, {20000, 1, 0, 254}, {0, 5, 1, 2}, {100, 0, 0, 100}, {100, -3, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    SHOT_RECORD* r = aimed(&desc, 100, 100, 100 + c.distance, 100);
    desc.scatter_shot(r, c.speed, 0, 0, c.first);
    EXPECT_EQ(r->steps, c.steps);
    EXPECT_EQ(r->step, c.first);
  }
}

TEST_F(Shots, ScatterStaysInsideItsRadiusAndTakesTwoSynchronisedDraws) {
  SHOT_DESC desc("bullet");
  // With range 0 the accuracy is itself the radius, so 16 bounds the move. With range 200 and a
  // target 400 away the radius grows, and the bound is 34.
  const struct {
    int accuracy, range, distance, bound;
  } cases[] = {{16, 0, 400, 16}, {16, 200, 400, 34}};
  for (const auto& c : cases) {
    int widest = 0;
    for (uint32_t seed = 0; seed < 3000; ++seed) {
      // The multiplier is odd, so the 3000 seeds stay distinct after wrapping at 32 bits while
      // being spread over the whole range.
      random_set_states(seed * 2654435761u, 1);
      SHOT_RECORD* r = aimed(&desc, 1000, 1000, 1000 + c.distance, 1000);
      desc.scatter_shot(r, 10, c.accuracy, c.range, 0);
      // Advance the same start state twice by hand; a missing or extra synchronised draw in
      // scatter_shot would leave another state.
      uint32_t expect = seed * 2654435761u;
      expect = random_next_state(random_next_state(expect));
      ASSERT_EQ(random_sync_state(), expect);
      const double moved = std::hypot(double(r->target_x - (1000 + c.distance)), double(r->target_y - 1000));
      ASSERT_LT(moved, c.bound);
      widest = std::max(widest, int(moved));
      // Put the record back by hand so that 3000 rounds reuse it instead of draining the pool. The
      // old free head must be linked before it is overwritten, and emptying the waiting list is
      // right only because this shot is the only one in it.
      r->next = g_shot_pool.free_head;
      g_shot_pool.waiting_head = SHOT_NONE;
      g_shot_pool.free_head = shot_index(r);
    }
    EXPECT_GE(widest, c.bound - 3) << "the whole radius is used";
  }
}

TEST_F(Shots, DirectionsOnTheAxes) {
  SHOT_DESC desc("bullet");
  // The circle has 32 directions, counted from +x towards +y: a quarter turn is 8, and the
  // diagonal (100, 100) lies halfway at 4.
  const struct {
    int dx, dy, direction;
  } cases[] = {{100, 0, 0}, {0, 100, 8}, {-100, 0, 16}, {0, -100, 24}, {100, 100, 4}};
  for (const auto& c : cases) {
    SHOT_RECORD* r = aimed(&desc, 500, 500, 500 + c.dx, 500 + c.dy);
    desc.scatter_shot(r, 10, 0, 0, 0);
    EXPECT_EQ(r->direction, c.direction) << c.dx << "," << c.dy;
  }
}

TEST_F(Shots, AFragmentLaunchesUnownedAndAGoneShooterIsDropped) {
  SHOT_DESC desc("frag");
  SHOT_RECORD* r = aimed(&desc, 500, 500, 600, 500);
  EXPECT_EQ(desc.launch(r), 1);
  // A successful launch without a shooter replaces SHOT_NO_SHOOTER by 0, so launching the same
  // record again looks for a unit 0 and fails.
  EXPECT_EQ(r->shooter, 0);
  EXPECT_EQ(desc.launch(r), 0) << "then it counts as having shooter 0";
  r->shooter = 0x0405;
  EXPECT_EQ(desc.launch(r), 0) << "an id the table does not hold";
}

TEST_F(Shots, StartShotTakesTheMuzzleAndTheAimCheck) {
  SHOT_DESC desc("shell");
  UNIT* tank = add_unit(0x0403, 10, 10);
  tank->owner = 3;
  UNIT_SHOT_DOUBLES doubles{};
  // The muzzle offset is in screen pixels, 10 right and 4 up. Undoing sx = x - y and sy = (x + y)
  // / 2 gives map offsets sy + sx / 2 = 1 and sy - sx / 2 = -9, the sums expected below.
  doubles.weapon_origin = [](UNIT*, int, int* x, int* y) { *x = 10, *y = -4; };
  set_unit_shot_doubles(&doubles);
  // start_shot reads the shooter's position and the checked aim point from this global, so it must
  // be filled before the call.
  g_current_shot = CURRENT_SHOT{};
  g_current_shot.shooter_x = 330, g_current_shot.shooter_y = 340;
  g_current_shot.aim_x = 700, g_current_shot.aim_y = 800;
  SHOT_RECORD* r = desc.take_record(2);
  desc.start_shot(r, tank, 0);
  EXPECT_EQ(r->start_x, 330 + 5 - 4);
  EXPECT_EQ(r->start_y, 340 - 5 - 4);
  EXPECT_EQ(r->shooter, 0x0403);
  EXPECT_EQ(r->target_x, 700);
  EXPECT_EQ(r->target_y, 800);
  EXPECT_EQ(r->owner, 3);
  // The wait given to take_record must survive start_shot.
  EXPECT_EQ(r->counter, 2);
}

TEST_F(Shots, GroundChanceDecidesWhetherTheLandIsHit) {
  // The two ends of the scale: 0 never hits the ground and 256 hits it on all 50 impacts.
  for (int chance : {0, 256}) {
    SCOPED_TRACE(chance);
    SHOT_DESC desc("shell");
    explode_everything(&desc);
    desc.ground_chance = chance;
    // 656 >> 5 is 20, so the effects land in the chain of cell (20, 20).
    for (int i = 0; i < 50; ++i) desc.impact(aimed(&desc, 320, 320, 640 + 16, 640 + 16));
    EXPECT_EQ(chain(20, 20).size(), chance ? 50u : 0u);
    // Fresh pools let the next chance start with an empty chain.
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
  }
}

int g_hits = 0;
// -1 passes the caller's default answer through; 0 or more becomes the answer of every unit asked.
// A test that changes it has to put -1 back.
int g_answer = -1;
int counting_hit(UNIT*, SHOT_RECORD*, int default_answer) {
  ++g_hits;
  return g_answer >= 0 ? g_answer : default_answer;
}

TEST_F(Shots, SingleTargetShotWithoutTargetHurtsNobodyButTheGroundMayExplode) {
  snprintf(g_name_tables.hit_types[0].name, NAME_FIELD_SIZE, "bullet");
  g_name_tables.hit_types[0].mode = HIT_MODE_ONE;
  g_name_tables.hit_type_count = 1;
  SHOT_DESC desc("bullet");
  desc.hit_type = 0;
  explode_everything(&desc);
  // The unit stands exactly where the shot lands, yet in this mode only the shot's target is
  // asked, and aimed() leaves that at 0.
  add_unit(0x0001, 20, 20);
  UNIT_SHOT_DOUBLES doubles{};
  doubles.hit_by_shot = counting_hit;
  set_unit_shot_doubles(&doubles);
  g_hits = 0;
  desc.impact(aimed(&desc, 320, 320, 656, 656));
  EXPECT_EQ(g_hits, 0);
  EXPECT_EQ(chain(20, 20).size(), 1u) << "the ground's answer still explodes";
}

TEST_F(Shots, AreaHitAsksEveryUnitOfTheFiveByFiveCellsAndTheLargestAnswerWins) {
  SHOT_DESC desc("shell");
  // The ground stays silent, so the explosion can come only from the units' answers.
  desc.ground_chance = 0;
  explode_everything(&desc);
  for (int t = 0; t < SHOT_EXPLOSION_TYPES; ++t)
    if (t != 9) desc.explosions[t] = nullptr;
  // Columns 18 and 22 are the edges of the five cells centred on 20; the unit at 23 is just
  // outside.
  for (int c : {18, 22, 20}) add_unit(UNIT_ID(0x10 + c), c, 20);
  add_unit(0x0030, 23, 20);
  UNIT_SHOT_DOUBLES doubles{};
  doubles.hit_by_shot = counting_hit;
  set_unit_shot_doubles(&doubles);
  g_hits = 0;
  g_answer = 9;
  desc.impact(aimed(&desc, 320, 320, 656, 656));
  g_answer = -1;
  EXPECT_EQ(g_hits, 3) << "the unit three cells away is not asked";
  EXPECT_EQ(chain(20, 20).size(), 1u) << "type 9, answered by the units, explodes";
}

TEST_F(Shots, PixelShotArcIsHighestAtTheMiddleStep) {
  SHOT_PIXEL_DESC desc("tracer");
  desc.arc_height = 8;
  SHOT_RECORD* r = aimed(&desc, 600, 600, 600 + 200, 600);
  r->steps = 10;
  // Screen y grows downwards, so the highest point is the smallest offset from the ground.
  int highest = 1 << 30, at = -1;
  for (int s = 0; s < 10; ++s) {
    r->step = uint8_t(s);
    blits().clear();
    desc.draw(r);
    ASSERT_EQ(blits().size(), 1u);
    int x, y;
    shot_position(r, &x, &y);
    // The dot is drawn one pixel left of and above its projected point, so the ground line is
    // shifted by the same pixel.
    const int ground = ((x + y) >> 1) - 1;
    EXPECT_EQ(blits()[0].x, x - y - 1);
    if (blits()[0].y - ground < highest) highest = blits()[0].y - ground, at = s;
  }
  EXPECT_EQ(at, 5);
  // The peak of 20 pixels equals 8 * 10 / 4, from arc height and step count.
  EXPECT_EQ(highest, -20);
}

TEST_F(Shots, PixelShotDrawsOnlyOnSeenCellsInsideTheView) {
  SHOT_PIXEL_DESC desc("tracer");
  SHOT_RECORD* r = aimed(&desc, 600, 600, 800, 600);
  desc.draw(r);
  EXPECT_EQ(blits().size(), 1u);
  blits().clear();
  g_map.fog[map_cell_index(600 >> 5, 600 >> 5)] = 0x22;
  desc.mark_area(r);
  desc.draw(r);
  EXPECT_TRUE(blits().empty());
  // The cell is seen again, so the empty result below comes from the camera alone: the shot's
  // screen x is 600 - 600 = 0, far left of 2000.
  g_map.fog[map_cell_index(600 >> 5, 600 >> 5)] = 0x11;
  g_field_view.camera_x = 2000;
  desc.draw(r);
  EXPECT_TRUE(blits().empty()) << "left of the view";
}

// The dot is painted into the frame layer: its cells ask for a restore and a present
// in this frame and the next (repeat), and only a cell marked drawn is restored, so a
// dot marked without the drawn bit stayed on the ground for good once the shot moved on.
TEST_F(Shots, PixelShotDotIsMarkedDrawnSoThatTheNextFrameRestoresIt) {
  SHOT_PIXEL_DESC desc("tracer");
  SHOT_RECORD* r = aimed(&desc, 600, 600, 800, 600);
  int x, y;
  shot_position(r, &x, &y);
  const int sx = x - y - g_field_view.camera_x, sy = ((x + y) >> 1) - g_field_view.camera_y;
  desc.mark_area(r);
  EXPECT_EQ(grid_cell(sx, sy), 0x58) << "before the draw: restore, present, repeat";
  desc.draw(r);
  ASSERT_EQ(blits().size(), 1u);
  EXPECT_EQ(grid_cell(sx, sy), 0x58 | SCREEN_DRAWN);
}

TEST_F(Shots, AnAimPointScatteredOffTheMapVanishesUnseen) {
  SHOT_PIXEL_DESC desc("tracer");
  explode_everything(&desc);
  SHOT_RECORD* r = aimed(&desc, 40, 40, 40, 2);
  r->target_y = uint16_t(-30);   // scattered across zero: the u16 wraps far off the map
  r->steps = 4;
  r->step = 3;
  desc.mark_area(r);
  desc.draw(r);
  EXPECT_TRUE(blits().empty());
  // An impact off the map has to return before any synchronised draw, although every explosion
  // type is filled in.
  const uint32_t before = random_sync_state();
  desc.impact(r);
  EXPECT_EQ(random_sync_state(), before) << "nothing happens, no draw";
  EXPECT_EQ(free_effects(), int(EFFECT_POOL_SIZE));
}

TEST_F(Shots, RocketBodyCountsItsLoopAndTrailsPuffOncePerStepOrTwice) {
  SHOT_ROCKET_DESC desc("rocket");
  MemoryAnimation body(1, 32 * 4, 32, 1024);
  MemoryAnimation puff(2, 8);
  desc.body = &body.desc;
  desc.trails[0] = ANIM_REF{&puff.desc, 5, 0, 0, 0, 0};
  desc.trails[1] = ANIM_REF{&puff.desc, 5, 0, 0, 0, 0};
  // A doubled trail leaves two puffs a step, so five steps give 5 * (1 + 2) = 15 effects.
  desc.doubling[1] = 1;
  desc.trail_count = 2;
  SHOT_RECORD* r = aimed(&desc, 600, 600, 900, 600);
  r->steps = 10;
  r->counter = 0;
  const uint32_t sync = random_sync_state();
  for (int s = 0; s < 5; ++s) EXPECT_EQ(desc.fly_step(r), 1);
  // The body has 128 pictures in 32 groups, so its loop is 4 frames long and the fifth step leaves
  // the counter at 1.
  EXPECT_EQ(r->counter, 5 % 4);
  EXPECT_EQ(int(EFFECT_POOL_SIZE) - free_effects(), 15) << "one puff of trail 1, two of trail 2, per step";
  EXPECT_EQ(random_sync_state(), sync) << "variants come from the local generator";
  MemoryAnimation still(1, 2, 1, 1024);
  still.files[0]->file.ticks_per_loop = 0;
  desc.body = &still.desc;
  desc.trail_count = 0;
  desc.fly_step(r);
  EXPECT_EQ(r->counter, 0) << "0 ticks per loop keeps the counter at 0";
  SHOT_ROCKET_DESC bare("bare");
  bare.draw(r);
  bare.mark_area(r);
  EXPECT_TRUE(blits().empty()) << "a rocket without a body draws nothing";
}

TEST_F(Shots, RocketBodyIsDrawnAboveItsArcWithTheDepthOfItsGroundPoint) {
  SHOT_ROCKET_DESC desc("rocket");
  MemoryAnimation body(1, 32 * 2, 32, 1024);
  desc.body = &body.desc;
  desc.arc_height = 3;
  desc.depth_offset = 8;
  SHOT_RECORD* r = aimed(&desc, 600, 600, 900, 600);
  r->steps = 10, r->step = 4, r->direction = 7, r->counter = 1;
  int x, y;
  shot_position(r, &x, &y);
  // Step 4 is one step from the middle of 10: the peak 3 * 10 = 30 less 1 * 1 * 3 * 4 / 10, cut to
  // 1, gives a height of 29.
  const int sx = x - y, sy = (x + y) >> 1, h = 3 * 10 - 1 * 1 * 3 * 4 / 10;
  desc.mark_area(r);
  EXPECT_EQ(grid_cell(sx, sy - h), 0x58);
  desc.draw(r);
  ASSERT_EQ(blits().size(), 1u);
  EXPECT_EQ(blits()[0].x, sx);
  EXPECT_EQ(blits()[0].y, sy - h);
  // Depth comes from the ground point, not the raised picture, so height does not change how the
  // rocket sorts.
  EXPECT_EQ(blits()[0].depth, sy + 8);
  EXPECT_EQ(blits()[0].picture, body.files[0]->table[7 * 2 + 1]) << "group = direction, frame = counter";
}

TEST_F(Shots, HitTypeLookupAnswersAZeroedRecordWithoutHitid) {
  // One entry exists: a new description must not fall back to it, and index 5 lies past the count.
  // Both get the zeroed record.
  g_name_tables.hit_type_count = 1;
  g_name_tables.hit_types[0].range = 16;
  g_name_tables.hit_types[0].mode = HIT_MODE_AIR;
  SHOT_DESC desc("any");
  EXPECT_EQ(shot_hit_type(&desc).range, 0);
  EXPECT_EQ(shot_hit_type(&desc).mode, 0);
  desc.hit_type = 0;
  EXPECT_EQ(shot_hit_type(&desc).mode, HIT_MODE_AIR);
  desc.hit_type = 5;
  EXPECT_EQ(shot_hit_type(&desc).range, 0);
}

}  // namespace
