// Explosions and the pools: fragments, their chance, count and timing, the map-edge rule,
// the tick order, the unit-id bookkeeping and the determinism of the synchronised draws.
#include <set>
#include <vector>

#include "engine/sound/sound_bank.h"

#include "tests/world/effects/effects_fixture.h"
#include "world/descriptions/expl_desc.h"
#include "world/effects/explosions.h"

namespace {

using namespace effects_fixture;

// Checks what explosions put into the shot and effect pools and how those pools are worked off
// tick by tick. The tests set up descriptions on the small map of the base fixture, start
// explosions or take shot records by hand, run tick_effects where time matters, and read the
// result back from the pool lists. Doubles stand in for the units' part of a launch and for the
// crater and sound steps, and some of them report through globals. The scripted battle at the end
// runs the whole chain and compares only the final state of the synchronised generator.
class Pools : public EffectsTest {
 protected:
  // The base SetUp has to run first because it builds the map and the pools. By default the
  // explosion throws exactly three fragments: chance 255 lets any byte value through, and the
  // count {3, 0} has no spread.
  void SetUp() override {
    EffectsTest::SetUp();
    expl_.fragment_shot = &frag_;
    expl_.fragment_chance = 255;
    expl_.fragment_count = {3, 0};
  }
  void TearDown() override {
    expl_.animations = nullptr;
    EffectsTest::TearDown();
  }
  // Both counts walk the index chain from its head to SHOT_NONE, so they test the links themselves
  // and not a stored counter.
  int waiting() { return list_length(g_shot_pool.waiting_head); }
  int flying() { return list_length(g_shot_pool.flying_head); }
  SHOT_DESC frag_{"frag"};
  EXPL_DESC expl_{"boom"};
};

// Runs one explosion per seed and collects the counts that turn up. The pair holds a start and a
// spread, so {2, 3} gives 2, 3 or 4, and the upper end 5 stays out.
TEST_F(Pools, FragmentCountIsDrawnBetweenItsBounds) {
  explode_at(&expl_, 1000, 1000, 0, 0, 2);
  EXPECT_EQ(waiting(), 3) << "addshotnum 3 3";
  expl_.fragment_count = {2, 3};
  std::set<int> seen;
  for (uint32_t seed = 0; seed < 200; ++seed) {
    // New pools for each seed make waiting() the count of this one explosion.
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
    random_set_states(seed * 7919u, 0);
    explode_at(&expl_, 1000, 1000, 0, 0, 2);
    seen.insert(waiting());
  }
  EXPECT_EQ(seen, (std::set<int>{2, 3, 4})) << "addshotnum 2 5";
  // A negative spread counts down from the start: {4, -3} gives 3, 2 or 1, and 4 itself needs a
  // draw of zero. The seeds begin at 1 here, which leaves out the generator state 0.
  expl_.fragment_count = {4, -3};
  seen.clear();
  for (uint32_t seed = 1; seed < 200; ++seed) {
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
    random_set_states(seed * 7919u, 0);
    explode_at(&expl_, 1000, 1000, 0, 0, 2);
    seen.insert(waiting());
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "addshotnum 4 1: from 1 up to 4, 4 only for a zero draw";
}

// The comparison includes equality: with chance 0 a fragment still flies when the byte is 0, and
// with chance 255 no byte can fail.
TEST_F(Pools, FragmentChanceComparesTheDrawsMiddleByte) {
  expl_.fragment_chance = 0;
  int thrown = 0, zero_bytes = 0;
  for (uint32_t seed = 0; seed < 1500; ++seed) {
    random_set_states(seed, 0);
    // Works out ahead of the explosion what its first synchronised draw will be. The chance test
    // must therefore stay the first draw in explode_at, or this prediction no longer fits.
    const bool zero = ((random_next_state(seed) >> 16) & 0xFF) == 0;
    zero_bytes += zero;
    const int before = waiting();
    explode_at(&expl_, 1000, 1000, 0, 0, 2);
    const bool threw = waiting() > before;
    ASSERT_EQ(threw, zero) << seed;
    thrown += threw;
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
  }
  EXPECT_GT(thrown, 0);
  expl_.fragment_chance = 255;
  // The pools are not renewed in this loop, so 300 explosions of three fragments leave 900 waiting
  // records, and the shot pool needs room for them all.
  for (uint32_t seed = 0; seed < 300; ++seed) {
    random_set_states(seed * 31u, 0);
    const int before = waiting();
    explode_at(&expl_, 1000, 1000, 0, 0, 2);
    ASSERT_EQ(waiting(), before + 3);
  }
}

TEST_F(Pools, FragmentRecordsAreFilledForALaunchWithoutShooter) {
  expl_.fragment_damage = 70;
  expl_.fragment_reach = {100, 0};
  // A wait of 300 does not fit the byte-sized counter, so the record has to end up with 255 and
  // not with the wrapped value 44.
  expl_.fragment_delay = {300, 0};
  explode_at(&expl_, 1000, 1200, 0, 0, 7);
  SHOT_RECORD* r = shot_at(g_shot_pool.waiting_head);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->description, &frag_);
  EXPECT_EQ(r->start_x, 1000);
  EXPECT_EQ(r->start_y, 1200);
  EXPECT_EQ(r->damage, 70);
  EXPECT_EQ(r->shooter, SHOT_NO_SHOOTER);
  EXPECT_EQ(r->steps, 1);
  EXPECT_EQ(r->owner, 7);
  EXPECT_EQ(r->counter, 255) << "the wait is clamped to the byte";
  const int dx = r->target_x - 1000, dy = r->target_y - 1200;
  // The target is a whole-number point near a circle of radius 100. The tolerance of 201 is 101 *
  // 101 - 100 * 100, so rounding may move it outwards by about one unit.
  EXPECT_NEAR(dx * dx + dy * dy, 100 * 100, 2 * 100 + 1);
}

TEST_F(Pools, ExplosionsNearTheMapEdgeAreDropped) {
  // The map is 64 * 32 = 2048 units wide, so far is 1992. Points from 56 to 1992 explode on either
  // axis, with both ends included, while 55 and 1993 are dropped.
  const int far = 64 * 32 - 56;
  const struct {
    int x, y;
    bool explodes;
  } cases[] = {{56, 500, true}, {55, 500, false}, {500, 56, true}, {500, 55, false},
               {far, 500, true}, {far + 1, 500, false}, {500, far, true}, {500, far + 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const uint32_t before = random_sync_state();
    const int fragments = waiting();
    explode_at(&expl_, c.x, c.y, 0, 0, 0);
    EXPECT_EQ(waiting() > fragments, c.explodes);
    // A dropped explosion must leave the synchronised generator untouched, so the edge test has to
    // come before the first draw.
    EXPECT_EQ(random_sync_state() != before, c.explodes);
  }
}

// The crater, sound and animation steps of an explosion at (1000, 1000), height 6, group
// 9: only the local generator moves for them (one draw per animation).
struct STEP_CALL {
  int x, y, group;
  bool operator==(const STEP_CALL&) const = default;
};
// The doubles capture nothing, so they record their calls in these globals, which each case clears
// before its explosion.
std::vector<STEP_CALL> g_craters, g_sounds;
TEST_F(Pools, CraterSoundAndAnimationStepsOfAnExplosion) {
  MemoryAnimation smoke(2, 8), flash(1, 4);
  SOUND_SCHEME bang{};
  // The fields after the animation are draw-list id, always flag, x and y offset and height
  // offset. From (1000, 1000) at height 6 the first effect goes to (1040, 992) at height 16 and
  // the second to (997, 1000) at height 2. They fall into different cells, (32, 31) and (31, 31),
  // so each chain holds a single effect.
  ANIM_REF refs[2] = {{&smoke.desc, 5, 0, 40, -8, 10}, {&flash.desc, 2, 1, -3, 0, -4}};
  EXPL_DESC e("boom");
  e.animation_count = 2;
  e.animations = refs;
  EXPLOSION_STEP_DOUBLES doubles{};
  doubles.crater = [](int x, int y, int group) { g_craters.push_back({x, y, group}); };
  doubles.sound = [](SOUND_SCHEME*, int x, int y, float, uint32_t) { g_sounds.push_back({x, y, 0}); };
  set_explosion_step_doubles(&doubles);
  const struct {
    const char* name;
    int crater_group;
    bool sound, always_heard, seen;
    int craters, sounds;
  } cases[] = {
      {"a crater group", 3, false, false, true, 1, 0},
      {"no crater", -1, false, false, true, 0, 0},
      {"a sound on a seen cell", -1, true, false, true, 0, 1},
      {"a sound on an unseen cell", -1, true, false, false, 0, 0},
      {"an always heard sound on an unseen cell", -1, true, true, false, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
    g_craters.clear();
    g_sounds.clear();
    e.crater_group = c.crater_group;
    e.sound.scheme = c.sound ? &bang : nullptr;
    e.sound.flag = uint8_t(c.always_heard);
    // Only the low bit differs between the two values, and that is the bit of the local side. The
    // bit left set in 0x10 must not make the sound heard.
    memset(g_map.fog, c.seen ? 0x11 : 0x10, sizeof g_map.fog);
    const uint32_t sync = random_sync_state(), local = random_local_state();
    explode_at(&e, 1000, 1000, 6, 9, 0);
    EXPECT_EQ(g_craters, (c.craters ? std::vector<STEP_CALL>{{1000, 1000, 3}} : std::vector<STEP_CALL>{}));
    EXPECT_EQ(g_sounds, (c.sounds ? std::vector<STEP_CALL>{{1000, 1000, 0}} : std::vector<STEP_CALL>{}));
    EXPECT_EQ(random_sync_state(), sync);
    // Two animations mean two local draws, even though flash has a single variant to choose from.
    // The count stays the same whether or not the cell is seen.
    EXPECT_EQ(random_local_state(), random_next_state(random_next_state(local)));
    // The animations: at the point moved by their offsets, the height raised by theirs,
    // with the given group and their draw-list ids and always flags.
    const std::vector<uint16_t> first = chain(1040 >> 5, 992 >> 5), second = chain(997 >> 5, 1000 >> 5);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const EFFECT* a = effect_at(first[0]);
    const EFFECT* b = effect_at(second[0]);
    EXPECT_EQ(a->animation, &smoke.desc);
    EXPECT_EQ(a->dx, (1040 % 32) - (992 % 32));
    // Heights are stored halved with 48 added, so that negative ones fit: 16 gives 56, and 2 gives
    // 49 for the other effect.
    EXPECT_EQ(a->height_code, (16 >> 1) + 48);
    EXPECT_EQ(a->group, 9);
    EXPECT_EQ(a->pass, 1 << 5);
    EXPECT_EQ(b->animation, &flash.desc);
    EXPECT_EQ(b->dx, (997 % 32) - (1000 % 32));
    EXPECT_EQ(b->height_code, (2 >> 1) + 48);
    EXPECT_EQ(b->group, 9);
    EXPECT_EQ(b->pass, (1 << 2) | EFFECT_ALWAYS);
  }
  // The fixture's TearDown resets the unit shot doubles but not these, so without this call the
  // lambdas would stay in place for later tests.
  set_explosion_step_doubles(nullptr);
  // refs is a local array that the description does not own, so the pointer is taken back before e
  // is destroyed.
  e.animations = nullptr;
}

// A fragment has one step, so it launches and hits in the same tick. With a wait of 4 the effect
// pool is still full before tick 5, and tick 5 takes one effect for the hit and returns the shot
// record.
TEST_F(Pools, AFragmentWithWaitWHitsInTickWPlusOne) {
  MemoryAnimation boom(1, 8);
  EXPL_DESC hit("hit");
  ANIM_REF ref{&boom.desc, 5, 1, 0, 0, 0};
  hit.animation_count = 1;
  hit.animations = &ref;
  // Each slot gets the same explosion, so the result does not depend on which kind of impact the
  // landing picks.
  for (EXPL_DESC*& e : frag_.explosions) e = &hit;
  for (int w : {0, 1, 4}) {
    SCOPED_TRACE(w);
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
    expl_.fragment_count = {1, 0};
    expl_.fragment_delay = {w, 0};
    explode_at(&expl_, 1000, 1000, 0, 0, 0);
    for (int tick = 1; tick <= w + 1; ++tick) {
      EXPECT_EQ(free_effects(), int(EFFECT_POOL_SIZE)) << "not yet in tick " << tick;
      tick_effects();
    }
    EXPECT_EQ(free_effects(), int(EFFECT_POOL_SIZE) - 1);
    EXPECT_EQ(waiting() + flying(), 0);
    EXPECT_EQ(list_length(g_shot_pool.free_head), int(SHOT_POOL_SIZE));
  }
  hit.animations = nullptr;
}

// Counts launches in the next test and hits on units in the one about forgotten units.
int g_fired = 0;
TEST_F(Pools, AShotLaunchedInATickTakesItsFirstStepInIt) {
  SHOT_DESC desc("shell");
  UNIT* tank = add_unit(0x0002, 10, 10);
  (void)tank;
  UNIT_SHOT_DOUBLES doubles{};
  // Plays the weapon: it sets up the flight through scatter_shot and answers 1, which lets the
  // shot fly. An answer of 0 sends the record back to the free list.
  doubles.weapon_for_target = [](UNIT*, SHOT_RECORD* r) {
    ++g_fired;
    r->description->scatter_shot(r, 100, 0, 0, 0);
    return 1;
  };
  set_unit_shot_doubles(&doubles);
  SHOT_RECORD* r = desc.take_record(0);
  r->shooter = 0x0002;
  r->start_x = r->start_y = 500;
  r->target_x = 1500, r->target_y = 500;
  tick_effects();
  EXPECT_EQ(g_fired, 1);
  EXPECT_EQ(flying(), 1);
  EXPECT_EQ(r->step, 1);
}

// A leaving shot whose re-aim takes a new record: the new one waits its first tick out
// in the next tick, as every record taken during the walk.
SHOT_RECORD* g_taken = nullptr;
TEST_F(Pools, ARecordTakenByALaunchKeepsItsCounterUntilTheNextTick) {
  // Static, because the lambda below has no captures and can still name a static local.
  static SHOT_DESC desc("shell");
  add_unit(0x0002, 10, 10);
  UNIT_SHOT_DOUBLES doubles{};
  doubles.weapon_for_target = [](UNIT*, SHOT_RECORD*) {
    g_taken = desc.take_record(2);
    return 0;
  };
  set_unit_shot_doubles(&doubles);
  SHOT_RECORD* r = desc.take_record(0);
  r->shooter = 0x0002;
  g_taken = nullptr;
  tick_effects();
  ASSERT_NE(g_taken, nullptr);
  EXPECT_EQ(g_taken->counter, 2);
  EXPECT_EQ(waiting(), 1);
  // Only the new record is out of the free list, as the refused shot has already given its own
  // back.
  EXPECT_EQ(list_length(g_shot_pool.free_head), int(SHOT_POOL_SIZE) - 1);
  tick_effects();
  EXPECT_EQ(g_taken->counter, 1);
}

TEST_F(Pools, ForgottenUnitsDropWaitingShotsAndAreHurtNoMore) {
  snprintf(g_name_tables.hit_types[0].name, NAME_FIELD_SIZE, "bullet");
  g_name_tables.hit_types[0].mode = HIT_MODE_ONE;
  g_name_tables.hit_type_count = 1;
  SHOT_DESC desc("bullet");
  desc.hit_type = 0;
  desc.ground_chance = 0;
  UNIT* shooter = add_unit(0x0005, 10, 10);
  UNIT* target = add_unit(0x0406, 20, 20);
  UNIT_SHOT_DOUBLES doubles{};
  doubles.weapon_for_target = [](UNIT*, SHOT_RECORD*) { return 1; };
  doubles.hit_by_shot = [](UNIT*, SHOT_RECORD*, int) {
    ++g_fired;
    return -1;
  };
  set_unit_shot_doubles(&doubles);
  SHOT_RECORD* waiting_shot = desc.take_record(3);
  waiting_shot->shooter = shooter->id;
  SHOT_RECORD* flying_shot = desc.take_record(0);
  flying_shot->shooter = 0x0007;
  flying_shot->target = target->id;
  flying_shot->start_x = flying_shot->start_y = 650;
  // Both ends of the flight lie in cell (20, 20), where the target stands. The steps are set by
  // hand because this double does not call scatter_shot.
  flying_shot->target_x = flying_shot->target_y = 656;
  flying_shot->step = 0, flying_shot->steps = 3;
  // Makes the flying shot's shooter id 7 lead to a unit at launch. The record keeps 7 and not 5,
  // so forgetting the shooter later affects only the waiting shot.
  g_unit_table.units[0x0007] = shooter;
  tick_effects();   // the second shot is flying now
  ASSERT_EQ(flying(), 1);
  // Called while target->id is still 0x0406, the id the flying record holds.
  replace_shot_unit(target, 0x0806);
  EXPECT_EQ(flying_shot->target, 0x0806);
  target->id = 0x0806;   // the unit table renames the unit after the shots
  g_unit_table.units[0x0806] = target;
  forget_shot_unit(shooter);
  EXPECT_EQ(waiting_shot->shooter, 0);
  forget_shot_unit(target);
  EXPECT_EQ(flying_shot->target, 0);
  // The counter is shared with another test, so it is cleared before hits are counted.
  g_fired = 0;
  // Five ticks outlast both shots: the flying one has two steps left, and the waiting one, now at
  // 2, comes up for launch in the third.
  for (int t = 0; t < 5; ++t) tick_effects();
  EXPECT_EQ(g_fired, 0) << "the flying shot hurts nobody";
  EXPECT_EQ(waiting() + flying(), 0) << "the waiting shot was dropped at launch";
  EXPECT_EQ(list_length(g_shot_pool.free_head), int(SHOT_POOL_SIZE));
}

// A scripted battle: rockets with trails and shells whose explosions throw fragments and
// leave animations. What the synchronised generator reaches must not depend on what the
// local side sees, on a full effect pool or on the local generator.
uint32_t scripted_run(bool seen, bool fill_effects, uint32_t local_seed) {
  MemoryAnimation puff(3, 8), boom(2, 12);
  ANIM_REF refs[2] = {{&boom.desc, 5, 0, 0, 0, 0}, {&puff.desc, 5, 1, 10, 0, 20}};
  SHOT_DESC frag("frag");
  EXPL_DESC small("small"), big("big");
  small.animation_count = big.animation_count = 2;
  small.animations = big.animations = refs;
  big.fragment_shot = &frag;
  big.fragment_chance = 200;
  // By the same rule as above this throws 2 to 7 fragments.
  big.fragment_count = {2, 6};
  big.fragment_reach = {20, 200};
  big.fragment_delay = {0, 6};
  // The explosion of a fragment is small, which throws no fragments itself, so the chain ends
  // after one generation.
  for (EXPL_DESC*& e : frag.explosions) e = &small;
  SHOT_ROCKET_DESC rocket("rocket");
  rocket.body = &boom.desc;
  rocket.trails[0] = refs[1];
  rocket.doubling[0] = 1;
  rocket.trail_count = 1;
  rocket.arc_height = 5;
  for (EXPL_DESC*& e : rocket.explosions) e = &big;
  memset(g_map.fog, seen ? 0x11 : 0x00, sizeof g_map.fog);
  // The synchronised seed is the same in each run, so a different end state can only come from one
  // of the three parameters.
  random_set_states(4242, local_seed);
  // Spawning until null comes back uses up the free effects, so the first explosions find no room
  // for their animations.
  if (fill_effects)
    while (spawn_effect(&puff.desc, 1000, 1000, 0, 0, 0, 5, 1)) {
    }
  for (int tick = 0; tick < 120; ++tick) {
    // Launches 18 rockets, at ticks 0, 7 and so on up to 119, with waits of 0 to 2 ticks.
    // Launches, flights and fragments therefore overlap in the pool.
    if (tick % 7 == 0) {
      SHOT_RECORD* r = rocket.take_record(tick % 3);
      r->shooter = SHOT_NO_SHOOTER, r->target = 0, r->owner = 1;
      r->start_x = uint16_t(200 + tick * 3), r->start_y = 300;
      r->target_x = uint16_t(900 + tick * 5), r->target_y = uint16_t(1100 - tick);
      rocket.scatter_shot(r, 40, 24, 300, 0);
    }
    g_game.game_tick = uint32_t(tick);
    tick_effects();
    // Marking and drawing belong to the local side. They run inside the loop so that a
    // synchronised draw made there would show in the result.
    mark_flying_shots();
    draw_flying_shots();
  }
  small.animations = big.animations = nullptr;
  const uint32_t state = random_sync_state();
  // Shots and effects still in the pools refer to the local descriptions above, so the pools are
  // emptied before those go out of scope. The next run also starts with empty pools.
  free_effect_pools();
  alloc_effect_pools();
  return state;
}

TEST_F(Pools, SynchronisedDrawsDoNotDependOnLooksOrTheLocalSide) {
  const uint32_t reference = scripted_run(true, false, 1);
  // Guards against a battle that barely draws: after a single draw the state would equal this
  // value, and the comparisons below would prove little.
  EXPECT_NE(reference, random_next_state(4242));
  EXPECT_EQ(scripted_run(false, false, 1), reference) << "unseen cells";
  EXPECT_EQ(scripted_run(true, true, 1), reference) << "full effect pool";
  EXPECT_EQ(scripted_run(true, false, 99991), reference) << "another local seed";
  EXPECT_EQ(scripted_run(false, true, 5), reference);
}

}  // namespace
