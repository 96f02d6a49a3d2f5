// The soldier: healing and bleeding, damage, stepping between sub-positions, posture,
// weapon choice, mines, retaliation and death.
#include <gtest/gtest.h>

#include "engine/maths/random.h"
#include "units/classes/soldier_fixture.h"
#include "units/movement/move_geometry.h"
#include "units/unit_table.h"
#include "world/map/land_unit.h"

namespace soldier_test {
namespace {

using SoldierHealth = SoldierTest;

// One tick in the soldier's 64-tick phase (or out of it) from a given health.
TEST_F(SoldierHealth, HealsAndBleedsByQuarterOfItsMaximum) {
  struct Case {
    const char* name;
    int maximum, health;
    bool in_phase;
    int anim;
    int expected;
  };
  // With a maximum of 100 the quarter is 25, so health below 25 bleeds one point and health from
  // 25 up to 74 heals one; 75 is 100 - 25 and stays. With 7 the integer quarter is 1, which puts
  // the upper limit at 7 - 1 = 6: 5 heals to 6, and 1 is not below 1, so it does not bleed.
  const Case cases[] = {
      {"three quarters exactly does not heal", 100, 75, true, SOLDIER_STAND, 75},
      {"just below three quarters heals", 100, 74, true, SOLDIER_STAND, 75},
      {"a quarter exactly heals", 100, 25, true, SOLDIER_STAND, 26},
      {"one below a quarter bleeds", 100, 24, true, SOLDIER_STAND, 23},
      {"out of its phase nothing", 100, 24, false, SOLDIER_STAND, 24},
      {"no healing while animated", 100, 50, true, SOLDIER_FIRE, 50},
      {"bleeding while animated", 100, 10, true, SOLDIER_FIRE, 9},
      {"a maximum of 7: a quarter is 1, 1 neither heals nor bleeds", 7, 1, true, SOLDIER_FIRE, 1},
      {"a maximum of 7: 5 is three quarters rounded", 7, 5, true, SOLDIER_STAND, 6},
      {"a maximum of 7: 6 is max - max / 4", 7, 6, true, SOLDIER_STAND, 6},
  };
  for (const Case& c : cases) {
    // The maximum lives in the shared description, and the fixture also takes the placement health
    // from it, so it has to be set before the soldier is made.
    rifle_.health = c.maximum;
    GUNER_UNIT* s = soldier(0, 10, 10);
    s->health = int16_t(c.health);
    s->anim = uint8_t(c.anim);
    s->anim_phase = c.anim == SOLDIER_STAND ? 0 : 1;
    // A soldier's phase is the tick whose low six bits equal those of its id. One tick later is
    // out of phase even for an id ending in 63, because 63 + 1 = 64 has low bits of zero.
    g_game.game_tick = (s->id & 63) + (c.in_phase ? 0 : 1);
    tick(s);
    EXPECT_EQ(s->health, c.expected) << c.name;
    delete_unit(s);
  }
}

TEST_F(SoldierHealth, BleedsToDeathLeavingABody) {
  rifle_.camouflage = 3;
  GUNER_UNIT* s = soldier(0, 10, 10);
  // One point is far below the quarter of 25, so the single bleeding tick in phase takes the last
  // of the health and kills without any call to damage_unit.
  s->health = 1;
  g_game.game_tick = s->id & 63;
  tick(s);
  ASSERT_TRUE(s->flags & UF_DEAD);
  EXPECT_EQ(s->anim, SOLDIER_DIE);
  EXPECT_EQ(occupancy_count(10, 10, 0), 0u) << "a dead soldier takes no sub-position";
  // Read after the death but before the dying animation runs on, so the final comparison shows
  // that the body is put down during the ticks below.
  const uint32_t before = g_remains_position;
  // The unit count is checked before every tick because the soldier is deleted when its dying
  // ends; from then on the pointer must not be used. The limit of 20 turns a death that never
  // finishes into a failed expectation instead of an endless loop.
  for (int i = 0; i < 20 && unit_count(); ++i) tick(s);
  EXPECT_EQ(unit_count(), 0);
  EXPECT_NE(g_remains_position, before) << "a body is left";
}

TEST_F(SoldierHealth, DeathFlagBitZeroLeavesNoBody) {
  GUNER_UNIT* s = soldier(0, 10, 10);
  // Read before the damage this time, so a body left at the moment of death would show up as well
  // as one left at the end of the animation.
  const uint32_t before = g_remains_position;
  damage_unit(s, -1000, 1, 2);
  ASSERT_TRUE(s->flags & UF_DEAD);
  EXPECT_EQ(s->wanted_posture, 1);
  for (int i = 0; i < 20 && unit_count(); ++i) tick(s);
  EXPECT_EQ(unit_count(), 0);
  EXPECT_EQ(g_remains_position, before);
}

TEST_F(SoldierHealth, DamageByPostureAndCover) {
  struct Case {
    const char* name;
    int posture;
    bool cover;
    int hit, lost;
  };
  // Crouching or cover alone leaves a third of the hit (9 becomes 3) and both together leave an
  // eighth (16 becomes 2). The integer eighth of 7 or 1 would be 0, but a hit still costs at least
  // one point.
  const Case cases[] = {
      {"crouched on cover, 7", 1, true, 7, 1},   {"crouched on cover, 1 still 1", 1, true, 1, 1},
      {"crouched in the open, 9", 1, false, 9, 3}, {"standing on cover, 9", 0, true, 9, 3},
      {"standing in the open, 9", 0, false, 9, 9}, {"crouched on cover, 16", 1, true, 16, 2},
  };
  for (const Case& c : cases) {
    GUNER_UNIT* s = soldier(0, 10, 10);
    // The whole flag word is assigned, not or-ed, so the cover of the case before does not carry
    // over into this one.
    cell_flags(10, 10) = c.cover ? uint32_t(CELL_BLOCKS_FIRE) : 0u;
    s->posture = uint8_t(c.posture);
    damage_unit(s, -c.hit, 0, 2);
    EXPECT_EQ(100 - s->health, c.lost) << c.name;
    // A negative amount hurts and a positive one heals. Crouched in the open the soldier is at 97,
    // and 5 more is capped at 100; a heal cut to a third would stop at 98 and fail the check.
    damage_unit(s, 5, 0, 12);
    EXPECT_EQ(s->health, std::min(100, 100 - c.lost + 5)) << c.name << ": healing passes unchanged";
    delete_unit(s);
  }
}

using SoldierSteps = SoldierTest;

TEST_F(SoldierSteps, TableEntryByEntry) {
  // The whole table: for each entry the cell entered and the sub-position reached by the
  // first choice, on an empty map.
  const char* rows[4] = {"s0", "s1", "s2", "s3"};
  // Rows are the sub-position the soldier starts from, columns the path direction 0 to 7.
  // Sub-position 1 lies beside 0 in direction 0 and 3 lies diagonally from it, so row 0 begins 1,
  // 3.
  const uint8_t expected_quarter[4][8] = {
      {1, 3, 2, 2, 1, 3, 2, 1}, {0, 3, 3, 2, 0, 0, 3, 2}, {3, 3, 0, 1, 3, 0, 0, 1}, {2, 0, 1, 2, 2, 0, 1, 1}};
  for (int q = 0; q < 4; ++q)
    for (int d = 0; d < 8; ++d) {
      GUNER_UNIT* s = soldier(0, 10, 10, q);
      path_ring_append(&s->path, d);
      // The ring is filled by hand, so the status must say that a path is present; with an idle
      // status find_step would ask for a path instead of choosing a step.
      s->path.status = PATH_NEW;
      s->destination_kind = DESTINATION_CELL;
      // The destination only has to differ from the soldier's cell, as a soldier already on it
      // reports arrival and takes no step.
      s->destination.set_xy(20, 20);
      g_updating_unit = s;
      s->find_step();
      g_updating_unit = nullptr;
      const SOLDIER_STEP_RULE& rule = kSoldierSteps[q][d];
      ASSERT_TRUE(s->move_state & SOLDIER_STEP_READY) << rows[q] << " d" << d;
      EXPECT_EQ(g_move_result, MOVE_GOING);
      EXPECT_EQ(s->step.direction, rule.first);
      EXPECT_EQ(s->step.quarter, expected_quarter[q][d]) << rows[q] << " d" << d;
      // The neighbouring cell follows from the path direction d and not from the direction the
      // rule picks for the step; a step that does not cross keeps the cell at 10, 10.
      EXPECT_EQ(s->step.x, rule.crosses ? 10 + MOVE_DX[d] : 10) << rows[q] << " d" << d;
      EXPECT_EQ(s->step.y, rule.crosses ? 10 + MOVE_DY[d] : 10) << rows[q] << " d" << d;
      delete_unit(s);
    }
}

TEST_F(SoldierSteps, TakenTargetsDiagonalFailsStraightTakesItsSecond) {
  // From sub-position 0, direction 1 (diagonal, staying) targets quarter 3 of its cell;
  // direction 0 (straight, staying) targets quarter 1, else quarter 3.
  GUNER_UNIT* s = soldier(0, 10, 10, 0);
  GUNER_UNIT* blocker = soldier(0, 10, 10, 3);
  s->destination_kind = DESTINATION_CELL;
  s->destination.set_xy(20, 20);
  path_ring_append(&s->path, 1);
  s->path.status = PATH_NEW;
  s->find_step();
  EXPECT_FALSE(s->move_state & SOLDIER_STEP_READY);
  EXPECT_EQ(g_move_result, MOVE_WAITING) << "a blocked step asks for a new path";
  EXPECT_EQ(s->path.status, PATH_REQUESTED);
  // The blocker is moved from 3 to 1 by hand: spot_set changes the sub-position it takes up on the
  // map, and its own quarter field is set separately so that the two agree. That frees 3 and
  // blocks the first choice of direction 0.
  spot_set(&blocker->spot, 10, 10, 1, blocker->occupancy_mask);
  blocker->quarter = 1;
  path_ring_empty(&s->path);
  path_ring_append(&s->path, 0);
  s->find_step();
  ASSERT_TRUE(s->move_state & SOLDIER_STEP_READY);
  EXPECT_EQ(s->step.direction, 1) << "the second choice";
  EXPECT_EQ(s->step.quarter, 3);
}

TEST_F(SoldierSteps, OnlyCrossingAdvancesTheRingAndARunSlidesSixteenPixels) {
  GUNER_UNIT* s = soldier(0, 10, 10, 0);
  s->destination_kind = DESTINATION_CELL;
  s->destination.set_xy(12, 10);
  // Two entries of direction 0 are needed to see both kinds of step: from sub-position 0 the first
  // stays in the cell and reaches 1, and from 1 the second crosses into cell 11.
  for (int d : {0, 0}) path_ring_append(&s->path, d);
  s->path.status = PATH_NEW;
  const int32_t x0 = s->pixel_x();
  s->find_step();
  // find_step chooses and stores the step, take_step carries it out. The sub-position changes at
  // once, while the pixel position starts at the old place and slides during the run.
  s->take_step();
  EXPECT_EQ(s->path.ring_head, 0) << "a staying step keeps the path position";
  EXPECT_EQ(s->quarter, 1);
  EXPECT_EQ(s->anim, SOLDIER_RUN);
  EXPECT_TRUE(s->flags & UF_MOVING);
  EXPECT_EQ(s->pixel_x(), x0) << "the run starts where the soldier stood";
  int ticks = 0;
  // Phase 255 is the last one of the run, and the loop stops there before another tick can start
  // the next step. The limit of 100 ends the loop if the phase never gets that far.
  while (s->anim_phase != 255 && ticks < 100) {
    tick(s);
    ++ticks;
  }
  EXPECT_EQ(s->pixel_x(), x0 + 16) << "at phase 255 the soldier stands on its new sub-position";
  EXPECT_EQ(s->cell_x, 10);
  // The tick after phase 255 the animation ends and the next, crossing step starts.
  tick(s);
  EXPECT_EQ(s->anim, SOLDIER_RUN);
  EXPECT_EQ(s->cell_x, 11);
  EXPECT_EQ(s->quarter, 0);
  EXPECT_EQ(s->path.ring_head, 1) << "a crossing step advances the path";
  // Cell, sub-position, unit id and occupancy counts all move when the crossing run starts, not
  // when it ends, so the new place is already taken while the soldier is still drawn on its way
  // from the old one.
  EXPECT_EQ(g_map.unit_ids[map_cell_index(11, 10)], s->id);
  EXPECT_EQ(occupancy_count(11, 10, 0), 1u);
  EXPECT_EQ(occupancy_count(10, 10, 1), 0u);
}

TEST_F(SoldierSteps, ResultsWithoutAStep) {
  struct Case {
    const char* name;
    uint8_t kind;
    int dx;
    uint8_t status;
    int result;
    uint8_t status_after;
  };
  // Arrival is decided without a look at the path. Away from the destination the status decides: a
  // failed path stays failed and is not asked for again, a pending request is left alone, and an
  // idle status becomes a request.
  const Case cases[] = {
      {"no destination: arrived", DESTINATION_NONE, 0, PATH_IDLE, MOVE_ARRIVED, PATH_IDLE},
      {"on its cell: arrived", DESTINATION_CELL, 0, PATH_IDLE, MOVE_ARRIVED, PATH_IDLE},
      {"failed path: blocked", DESTINATION_CELL, 3, PATH_FAILED, MOVE_FAILED, PATH_FAILED},
      {"requested: waiting", DESTINATION_CELL, 3, PATH_REQUESTED, MOVE_WAITING, PATH_REQUESTED},
      {"no path yet: a request", DESTINATION_CELL, 3, PATH_IDLE, MOVE_WAITING, PATH_REQUESTED},
  };
  for (const Case& c : cases) {
    GUNER_UNIT* s = soldier(0, 10, 10);
    // Set beforehand so that the check below proves find_step clears the moving flag in each of
    // these outcomes.
    s->flags |= UF_MOVING;
    s->destination_kind = c.kind;
    s->destination.set_xy(int16_t(10 + c.dx), 10);
    s->path.status = c.status;
    s->find_step();
    EXPECT_EQ(g_move_result, c.result) << c.name;
    EXPECT_EQ(s->path.status, c.status_after) << c.name;
    EXPECT_FALSE(s->flags & UF_MOVING) << c.name;
    delete_unit(s);
  }
}

TEST_F(SoldierSteps, WalksToAFarCellThroughThePathRequests) {
  GUNER_UNIT* s = soldier(0, 6, 6);
  ORDER_ENTRY e{ORDER_MOVE, {}};
  e.arg.set_xy(12, 9);
  unit_push_order_arg(&s->orders, ORDER_MOVE, e.arg);
  // Whole unit updates are needed here, because the fixture's tick runs a single soldier and does
  // not serve the path request that the order leads to.
  run_ticks(400);
  EXPECT_EQ(s->cell_x, 12);
  EXPECT_EQ(s->cell_y, 9);
  EXPECT_EQ(s->action, ACTION_STAND);
  EXPECT_EQ(occupancy_recount(), 1);
}

using SoldierPosture = SoldierTest;

TEST_F(SoldierPosture, ChangesOnlyWithExperienceAndOutsideFireThrowAndDeath) {
  struct Case {
    const char* name;
    int experience, need, anim;
    int posture;
  };
  // The needed experience is inclusive: 100 of 100 crouches and 99 does not. The three animation
  // cases ask for no experience at all, so the animation alone makes the difference between them.
  const Case cases[] = {
      {"enough experience", 100, 100, SOLDIER_STAND, 1}, {"below cancrouchexpa", 99, 100, SOLDIER_STAND, 0},
      {"while running", 0, 0, SOLDIER_RUN, 1},          {"not while firing", 0, 0, SOLDIER_FIRE, 0},
      {"not while throwing", 0, 0, SOLDIER_THROW, 0},   {"never", 32768, CROUCH_NEVER, SOLDIER_STAND, 0},
  };
  for (const Case& c : cases) {
    rifle_.crouch_experience = c.need;
    GUNER_UNIT* s = soldier(0, 10, 10);
    s->experience = uint16_t(c.experience);
    s->anim = uint8_t(c.anim);
    s->wanted_posture = 1;
    s->change_posture();
    EXPECT_EQ(s->posture, c.posture) << c.name;
    // Both start at 5, a value that no case expects, so weapon_origin has to write each of them
    // even where the answer is 0.
    int x = 5, y = 5;
    s->weapon_origin(0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, c.posture ? 0 : -10) << c.name << ": the muzzle follows the posture";
    EXPECT_EQ(s->sight_range(), c.posture ? 4 : 6) << c.name;
    delete_unit(s);
  }
}

TEST_F(SoldierPosture, CrouchesWhenHitAndStandsAfterAQuietSpell) {
  GUNER_UNIT* s = soldier(0, 10, 10);
  s->ticks_since_hit = 0;
  tick(s);
  EXPECT_EQ(s->posture, 1);
  // Well past the 256 ticks at which a soldier counts as left in peace; a single tick is enough
  // both to form the wish to stand and to carry it out.
  s->ticks_since_hit = 300;
  tick(s);
  EXPECT_EQ(s->posture, 0);
}

TEST_F(SoldierPosture, CrouchToFireKeepsTheSoldierDownThreeShotDelays) {
  rifle_.crouch_to_fire = 1;
  GUNER_UNIT* s = soldier(0, 10, 10);
  UNIT* foe = soldier(2, 13, 10);
  as_shooter(s);
  // soldier_fire takes no target: it fires the shot that aiming has just prepared for the current
  // shooter, so as_shooter, aiming and firing must come in this order.
  ASSERT_TRUE(s->soldier_aim_unit(foe, 0) & SHOT_MAY_FIRE);
  ASSERT_EQ(s->soldier_fire(), 1);
  EXPECT_EQ(s->posture, 1);
  EXPECT_EQ(s->anim, SOLDIER_FIRE);
  // Three times the fixture's reload time of 10 is 30, and the counter is set back by that much
  // from 256. It therefore starts at 226 and needs 30 ticks to reach the quiet limit.
  EXPECT_EQ(s->ticks_since_hit, 256 - 30);
  // Without this the soldier would fire again during the wait, and each shot would set the counter
  // back. The foe is never ticked, so it does not shoot back and disturb the count either.
  s->flags |= UF_HOLD_FIRE;
  // After 29 ticks the counter is at 255, one short of the limit; the two further ticks below take
  // it to 256 and past it.
  for (int i = 0; i < 29; ++i) tick(s);
  EXPECT_EQ(s->wanted_posture, 1);
  tick(s);
  tick(s);
  EXPECT_EQ(s->wanted_posture, 0) << "after three reload times it wants to stand";
}

using SoldierWeapons = SoldierTest;

TEST_F(SoldierWeapons, ChoiceByAmmunitionArmourAndDamage) {
  // The second weapon's hit type is 1; the target's armour sets f0 (type 0), f1 (type 1).
  SHOT_DESC grenade("grenade");
  grenade.hit_type = 1;
  // The second hit type gets a copy of the first one's table entry and the count is raised to
  // match, so that hit type 1 is a valid index when the grenade is looked up.
  g_name_tables.hit_types[1] = g_name_tables.hit_types[0];
  g_name_tables.hit_type_count = 2;
  rifle_.weapons[1].shot = &grenade;
  struct Case {
    const char* name;
    int ammo0, ammo1, f0, f1, damage;
    int weapon;
  };
  // Ammunition is considered before armour: the second weapon is not taken at 512 against 256 when
  // it is empty, and it is taken at equal factors when the first is empty. With both loaded it
  // needs a larger factor than the first, as in 256 against 16 or 64.
  const Case cases[] = {
      {"neither usable: the first", 0, 0, 256, 256, 20, 0},
      {"only the first", 5, 0, 256, 512, 20, 0},
      {"only the second", 0, 5, 256, 256, 20, 1},
      {"f1 <= f0: the first", 5, 5, 256, 256, 20, 0},
      {"weak first weapon: the second", 5, 5, 16, 256, 20, 1},
      {"middling: the second", 5, 5, 64, 256, 20, 1},
  };
  for (const Case& c : cases) {
    GUNER_UNIT* s = soldier(0, 10, 10);
    foe_desc_.armour[0][0] = {c.f0, 0};
    foe_desc_.armour[1][0] = {c.f1, 0};
    GUNER_UNIT* foe = soldier(2, 13, 10, 0, &foe_desc_);
    rifle_.weapons[0].damage = {c.damage, 0};
    s->ammunition[0] = uint16_t(c.ammo0);
    s->ammunition[1] = uint16_t(c.ammo1);
    as_shooter(s);
    s->soldier_aim_unit(foe, 0);
    EXPECT_EQ(g_current_shot.weapon, c.weapon) << c.name;
    delete_unit(s);
    delete_unit(foe);
  }
  // The grenade is a local of this test while the description belongs to the fixture and outlives
  // it, so the pointer is put back before the grenade goes away.
  rifle_.weapons[1].shot = &shot_;
}

// Speech moves the cool-downs and the synchronised generator of every machine, so
// whether a soldier speaks may not hang on the local generator.
TEST_F(SoldierWeapons, SpeechChancesKeepTheSynchronisedStateWhateverTheLocalSeed) {
  // The local variable tick hides the fixture's function of that name, so the function cannot be
  // called by its bare name in this test.
  const uint32_t sync = random_sync_state(), tick = g_game.game_tick;
  uint32_t states[2] = {}, cooldowns[2] = {};
  const uint32_t local_seeds[2] = {1, 0xBADC0DEu};
  for (int k = 0; k < 2; ++k) {
    // Both rounds start from the same synchronised state and the same game tick; the local seed is
    // the one input changed on purpose, so a difference in the results points to it.
    random_set_states(sync, local_seeds[k]);
    g_game.game_tick = tick;
    GUNER_UNIT* s = soldier(0, 10, 10);
    GUNER_UNIT* foe = soldier(2, 13, 10, 0, &foe_desc_);
    // With both counters empty every aim below is an occasion to report the lack of ammunition,
    // which gives 64 chances to speak.
    s->ammunition[0] = s->ammunition[1] = 0;
    as_shooter(s);
    for (int i = 0; i < 64; ++i) {
      ++g_game.game_tick;
      s->soldier_aim_unit(foe, 0);
    }
    states[k] = random_sync_state();
    cooldowns[k] = s->sound_cooldowns[SAY_OUT_OF_AMMO];
    delete_unit(s);
    delete_unit(foe);
  }
  EXPECT_EQ(states[0], states[1]);
  EXPECT_EQ(cooldowns[0], cooldowns[1]);
  // Guards the two comparisons above: had nobody spoken, the states would be equal without proving
  // anything.
  EXPECT_NE(states[0], sync) << "some of the 64 chances spoke";
}

TEST_F(SoldierWeapons, GroundAttackWeaponAndRangeOfTheFirst) {
  struct Case {
    const char* name;
    int can_attack_point, ammo1, distance;
    int answer;
  };
  // The first weapon reaches 160 pixels with no dead zone; the second has a dead zone of
  // 48 which the answer does not look at.
  const Case cases[] = {
      {"no ground attack", 0, 5, 64, 0},        {"the second without ammunition", 2, 0, 64, 0},
      {"in the first weapon's range", 2, 5, 32, 2}, {"beyond it", 2, 5, 200, 1},
      {"a value above 2 counts as none", 3, 5, 64, 0},
  };
  for (const Case& c : cases) {
    rifle_.can_attack_point = c.can_attack_point;
    GUNER_UNIT* s = soldier(0, 10, 10);
    s->ammunition[1] = uint16_t(c.ammo1);
    EXPECT_EQ(s->can_attack_point(s->pixel_x() + c.distance, s->pixel_y()), c.answer) << c.name;
    ORDER_ENTRY e{ORDER_ATTACK_POINT, {}};
    e.arg.set_xy(int16_t(s->pixel_x() + c.distance), int16_t(s->pixel_y()));
    // The order is accepted on the strength of the description alone: it succeeds with no
    // ammunition for the second weapon and also for a point out of range.
    EXPECT_EQ(s->order_attack_point(&e), c.can_attack_point == 2 ? 1 : 0) << c.name;
    if (c.can_attack_point > 2) {
      as_shooter(s);
      EXPECT_FALSE(s->soldier_aim_point(e.arg.x(), e.arg.y()) & SHOT_MAY_FIRE) << c.name;
    }
    delete_unit(s);
  }
}

TEST_F(SoldierWeapons, StandingSoldiersFireBothSidesAndThrowTheSecond) {
  GUNER_UNIT* a = soldier(0, 10, 10);
  GUNER_UNIT* b = soldier(2, 13, 10);
  // Makes the search for a target due at once, so three ticks are enough for both to find each
  // other and fire.
  a->rescan_delay = b->rescan_delay = 0;
  run_ticks(3);
  // A soldier starts with 20 and 30 rounds, 50 in all. The sum is compared because either weapon
  // may have been chosen.
  EXPECT_LT(a->ammunition[0] + a->ammunition[1], 50) << "the soldier fired";
  EXPECT_LT(b->ammunition[0] + b->ammunition[1], 50);
  EXPECT_EQ(a->chosen_target, b);
  // Only the second weapon left: it throws.
  GUNER_UNIT* c = soldier(0, 10, 12);
  c->ammunition[0] = 0;
  as_shooter(c);
  // The target is 96 pixels across and 64 up, about 115 away, which lies between the second
  // weapon's dead zone of 48 and its range of 160.
  ASSERT_TRUE(c->soldier_aim_unit(b, 0) & SHOT_MAY_FIRE);
  ASSERT_EQ(c->soldier_fire(), 1);
  EXPECT_EQ(c->anim, SOLDIER_THROW);
  EXPECT_EQ(c->burst_left, 0);
  EXPECT_EQ(c->heading, 7) << "toward the target, up and to the right";
}

TEST_F(SoldierWeapons, RetaliatesOnlyAgainstAYoungAttackerInsideAlarmRange) {
  struct Case {
    const char* name;
    int age, distance;
    uint16_t flags;
    bool retaliates;
  };
  // The attacker stands out of the rifle's reach; alarm range is 5 cells.
  const Case cases[] = {
      {"young and near", 10, 4, 0, true},          {"64 ticks old", 64, 4, 0, false},
      {"at alarm range", 10, 5, 0, false},         {"hold position", 10, 4, UF_HOLD_POSITION, false},
      {"hold fire stops the search", 10, 4, UF_HOLD_FIRE, false},
  };
  for (const Case& c : cases) {
    // Sixteen pixels is half a cell, while the attacker stands at least 4 cells or 128 pixels
    // away, so the soldier cannot answer from where it stands and has to go after it.
    rifle_.weapons[0].range = {16, 0};
    rifle_.weapons[1].range = {16, 0};
    GUNER_UNIT* s = soldier(0, 10, 10);
    GUNER_UNIT* foe = soldier(2, 10 + c.distance, 10);
    foe->team_sight = 0;   // unseen: no target search finds it
    s->retaliation_target = foe;
    s->retaliation_age = uint8_t(c.age);
    s->flags |= c.flags;
    // act_stand is called directly here, so the updating unit and the shooter are set by hand as
    // the fixture's tick would do.
    g_updating_unit = s;
    as_shooter(s);
    s->act_stand();
    g_updating_unit = nullptr;
    EXPECT_EQ(s->action == ACTION_RETALIATE, c.retaliates) << c.name;
    if (c.retaliates) {
      EXPECT_EQ(s->target, foe);
      EXPECT_EQ(s->action_arg.x(), 10) << "it comes back to its own cell";
    }
    delete_unit(s);
    delete_unit(foe);
  }
}

using SoldierMines = SoldierTest;

TEST_F(SoldierMines, LayingRefusedOnAMinedCellAndEndedByAMineLaidMeanwhile) {
  GUNER_UNIT* s = soldier(0, 10, 10);
  ORDER_ENTRY e{ORDER_LAY_MINE, {}};
  cell_flags(10, 10) |= CELL_MINE;
  EXPECT_EQ(s->order_lay_mine(&e), 0) << "refused on a mined cell";
  EXPECT_EQ(s->can_lay_mine(10, 10), 0);
  cell_flags(10, 10) = 0;
  // One below the fixture's mine stock of 10, the amount that laying a mine costs.
  s->ammunition[1] = 9;
  EXPECT_EQ(s->order_lay_mine(&e), 0) << "fewer than mineammo";
  s->ammunition[1] = 30;
  ASSERT_EQ(s->order_lay_mine(&e), 1);
  EXPECT_EQ(s->work_timer, 20);
  cell_flags(10, 10) |= CELL_MINE;
  EXPECT_EQ(s->act_lay_mine(), 1) << "a mine laid meanwhile ends the work";
  EXPECT_EQ(s->ammunition[1], 30) << "nothing spent";
  cell_flags(10, 10) = 0;
  ASSERT_EQ(s->order_lay_mine(&e), 1);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(s->act_lay_mine(), 0) << "works while the timer runs";
    // The action does not count the timer down itself, so the test does. The calls see 20 down to
    // 1 and keep working; the call after the loop sees 0 and lays the mine.
    --s->work_timer;
  }
  EXPECT_EQ(s->act_lay_mine(), 1);
  EXPECT_TRUE(cell_flags(10, 10) & CELL_MINE);
  EXPECT_TRUE(cell_flags(10, 10) & (1u << CELL_MINE_KNOWN_SHIFT)) << "known to the soldier's side";
  // The cost is taken when the mine is laid, not when the order is given: 30 - 10 = 20.
  EXPECT_EQ(s->ammunition[1], 20);
}

TEST_F(SoldierMines, CollectingWithAFullCounterAndAWideTimer) {
  GUNER_UNIT* s = soldier(0, 10, 10);
  lay_mine(10, 10, 1);
  ORDER_ENTRY e{ORDER_COLLECT_MINES, {}};
  s->ammunition[1] = 30;
  ASSERT_EQ(s->order_collect_mines(&e), 1);
  // The collecting time of 15 is lengthened by the rounds already carried, ten ticks for each: 30
  // rounds add 300.
  EXPECT_EQ(s->work_timer, 15 + 300);
  // The soldier as its own target marks that no mine has been picked yet; the first action with
  // the timer run out looks for one and clears the mark.
  EXPECT_EQ(s->target, s);
  s->work_timer = 0;
  EXPECT_EQ(s->act_collect_mines(), 0);
  EXPECT_EQ(s->target, nullptr) << "working on the mine of its cell";
  s->work_timer = 0;
  // Lifting the mine does not end the action: it still answers 0, and the soldier goes on to look
  // for another. The 10 rounds gained would make 40, but the counter is held at 30.
  EXPECT_EQ(s->act_collect_mines(), 0);
  EXPECT_FALSE(cell_flags(10, 10) & CELL_MINE);
  EXPECT_EQ(s->ammunition[1], 30) << "the counter stays at ammo2";
  // A counter of thousands would wrap the 16-bit timer: it saturates.
  s->ammunition[1] = 60000;
  ASSERT_EQ(s->order_collect_mines(&e), 1);
  EXPECT_EQ(s->work_timer, INT16_MAX);
}

TEST_F(SoldierMines, TheSearchLooksAtNeighboursThenTwoAwayNeverAKnightsMove) {
  struct Case {
    const char* name;
    int dx, dy;
    bool found;
  };
  // A mine is found one or two cells away along a row, a column or a diagonal. An offset of 2, 1
  // lies on none of these lines, and 3, 0 is too far.
  const Case cases[] = {
      {"a neighbour", 1, 1, true}, {"two away straight", 0, -2, true}, {"two away diagonal", -2, 2, true},
      {"a knight's move", 2, 1, false}, {"three away", 3, 0, false},
  };
  for (const Case& c : cases) {
    GUNER_UNIT* s = soldier(0, 10, 10);
    // Clears the mine of the case before, which the search could otherwise find. The border marks
    // are kept in the same flags, so they have to be put back.
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    map_mark_border();
    lay_mine(10 + c.dx, 10 + c.dy, 1);
    ORDER_ENTRY e{ORDER_COLLECT_MINES, {}};
    ASSERT_EQ(s->order_collect_mines(&e), 1);
    s->work_timer = 0;
    const int done = s->act_collect_mines();
    // An answer of 1 ends the action because no mine was found; 0 keeps it going, with the mine's
    // cell as the new destination.
    EXPECT_EQ(done, c.found ? 0 : 1) << c.name;
    if (c.found) {
      EXPECT_EQ(s->destination_kind, DESTINATION_CELL) << c.name;
      EXPECT_EQ(s->destination.x(), 10 + c.dx) << c.name;
      EXPECT_EQ(s->destination.y(), 10 + c.dy) << c.name;
    }
    delete_unit(s);
  }
}

using SoldierCover = SoldierTest;

TEST_F(SoldierCover, TakesCoverOnTheNearestBlockingCellAndScattersWithinTwo) {
  cell_flags(12, 10) = CELL_BLOCKS_FIRE;
  GUNER_UNIT* s = soldier(0, 10, 10);
  unit_push_order(&s->orders, ORDER_TAKE_COVER);
  run_ticks(300);
  EXPECT_EQ(s->cell_x, 12);
  EXPECT_EQ(s->cell_y, 10);
  EXPECT_EQ(s->action, ACTION_STAND);
  GUNER_UNIT* t = soldier(0, 20, 20);
  ORDER_ENTRY e{ORDER_SCATTER, {}};
  ASSERT_EQ(t->order_scatter(&e), 1);
  EXPECT_EQ(t->action, ACTION_SCATTER);
  // The exact cell is left open, so the test checks bounds: each coordinate must lie between 18
  // and 22. The order has merely been accepted at this point, and the soldier has not moved.
  EXPECT_LE(std::abs(t->action_arg.x() - 20), 2);
  EXPECT_LE(std::abs(t->action_arg.y() - 20), 2);
}

}  // namespace
}  // namespace soldier_test
