// The crewed gun's record and crew: the states by crew count, soldiers entering and
// leaving, the crew's life inside, the exit points, hits on the crew and the death.
#include "units/classes/gun_fixture.h"

#include <cstring>

#include "units/boarding.h"
#include "units/unit_records.h"
#include "world/effects/effect_pools.h"

namespace gun_test {
namespace {

using soldier_test::RIFLE_DESC;

// An empty gun belongs to nobody, one soldier gives it an owner but no mobility, and two make it
// mobile. Footprint mode 0 goes with the mobile gun and mode 1 with the others.
TEST_F(GunTest, CrewCountSetsOwnerMobilityAndFootprint) {
  struct CASE {
    int crew;
    int owner;       // 0 the player's, 12 nobody's
    int can_move;
    int footprint_mode;
  };
  const CASE cases[] = {{0, UNIT_OWNER_NOBODY, 0, 1}, {1, 0, 0, 1}, {2, 0, 2, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.crew);
    ATG_UNIT* g = atg(0, 10, 10, c.crew);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->owner, c.owner);
    // The bits above the low ten of an id hold the owner, so a gun cannot change hands and keep
    // its number.
    EXPECT_EQ(g->id >> 10, c.owner) << "a new number of its owner";
    EXPECT_EQ(gun_crew_count(g), c.crew);
    EXPECT_EQ(g->can_move_to(12, 12), c.can_move);
    EXPECT_EQ(g->footprint.mode, c.footprint_mode);
    EXPECT_EQ(g->footprint.direction, MOVE_NO_STEP);
    EXPECT_EQ(g->can_release_crew(0, 0), c.crew ? 2 : 0);
    delete_unit(g);
  }
}

// With one soldier move_tick() still turns the carriage, here from 0 to 1 toward 8, yet answers
// MOVE_FAILED because the gun cannot leave its place.
TEST_F(GunTest, OneCrewTurnsButReportsBlocked) {
  ATG_UNIT* g = atg(0, 10, 10, 1);
  g->wanted_facing = 8;
  g->turn_delay = 0;
  g_updating_unit = g;
  EXPECT_EQ(g->move_tick(), MOVE_FAILED);
  EXPECT_EQ(g->facing, 1) << "it still turned a step";
  EXPECT_FALSE(g->flags & UF_MOVING);
}

TEST_F(GunTest, FirstSoldierGivesOwnerLastLeavingMakesItNobodys) {
  ATG_UNIT* g = atg(0, 10, 10, 0);
  ASSERT_EQ(g->owner, UNIT_OWNER_NOBODY);
  GUNER_UNIT* s = soldier(1, 10, 10);
  ASSERT_TRUE(g->accepts_unit(s));
  // take_aboard() fills a crew place but leaves the soldier on the map; the caller deletes it
  // afterwards, and the crew count holds without the unit.
  g->take_aboard(s);
  delete_unit(s);
  EXPECT_EQ(g->owner, 1);
  EXPECT_EQ(gun_crew_count(g), 1);
  GUNER_UNIT* foe = soldier(2, 11, 10);
  EXPECT_FALSE(g->accepts_unit(foe)) << "a gun of player 1 takes no enemy";
  // A unit aiming at the gun hears of the change.
  foe->chosen_target = g;
  // The last soldier leaves as a unit of player 1 although the gun itself falls to nobody in the
  // same call.
  UNIT* out = gun_release_crew(g, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->owner, 1);
  EXPECT_EQ(g->owner, UNIT_OWNER_NOBODY);
  // The foe's pointer to the gun is dropped with the change of owner, so it does not go on aiming
  // at a gun that is no longer an enemy's.
  EXPECT_EQ(foe->chosen_target, nullptr);
}

TEST_F(GunTest, SecondSoldierMakesTheGunMobile) {
  ATG_UNIT* g = atg(0, 10, 10, 1);
  GUNER_UNIT* s = soldier(0, 10, 10);
  g->take_aboard(s);
  delete_unit(s);
  EXPECT_EQ(gun_crew_count(g), 2);
  // The footprint changes with the second soldier at once, without a tick: one soldier had it in
  // mode 1.
  EXPECT_EQ(g->footprint.mode, 0);
  EXPECT_EQ(g->can_move_to(12, 12), 2);
}

TEST_F(GunTest, SoldierBoardsByItsEnterOrder) {
  ATG_UNIT* g = atg(0, 10, 10, 1);
  GUNER_UNIT* s = soldier(0, 11, 10, 0);
  ASSERT_TRUE(unit_push_order_unit(&s->orders, ORDER_ENTER, g));
  // Boarding deletes the soldier, so the id is kept and looked up; the pointer is compared but not
  // followed after that.
  const UNIT_ID sid = s->id;
  for (int i = 0; i < 200 && unit_by_id(sid) == s; ++i) run_ticks(1);
  EXPECT_NE(unit_by_id(sid), static_cast<UNIT*>(s));
  EXPECT_EQ(gun_crew_count(g), 2);
}

// Health 0 in a crew record is acted on at the gun's next tick: the soldier is put on the map and
// killed there. As a body is left on the map, nothing goes to the lost list.
TEST_F(GunTest, CrewAtHealthZeroIsReleasedAndDies) {
  ATG_UNIT* g = atg(0, 10, 10, 2);
  g->crew[1].snapshot.health = 0;
  tick_one(g);
  EXPECT_EQ(gun_crew_count(g), 1);
  UNIT* body = unit_of_kind(&rifle_);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->flags & UF_DEAD);
  EXPECT_TRUE(lost_.lost.empty());
}

TEST_F(GunTest, CrewAtHealthZeroWithNoExitIsReportedLost) {
  ATG_UNIT* g = atg(0, 2, 2, 1);   // inside the border: no exit at all
  g->crew[0].snapshot.health = 0;
  tick_one(g);
  EXPECT_EQ(gun_crew_count(g), 0);
  // Without a place to put the body, the tick clears the record and reports the soldier's
  // description as lost instead. It was the only one, so the gun also becomes nobody's.
  ASSERT_EQ(lost_.lost.size(), 1u);
  EXPECT_EQ(lost_.lost[0], &rifle_);
  EXPECT_EQ(g->owner, UNIT_OWNER_NOBODY);
}

TEST_F(GunTest, WoundedCrewBleedsOncePerSixtyFourTicks) {
  ATG_UNIT* g = atg(0, 10, 10, 2);
  g->crew[0].snapshot.health = 20;   // below a quarter of 100
  g->crew[1].snapshot.health = 30;
  // 128 ticks hold two steps of 64. The soldier at 20 is below the quarter mark of 25 and loses
  // one each time, down to 18; the one at 30 is above it and gains one each time, up to 32.
  for (int i = 0; i < 128; ++i) tick_one(g);
  EXPECT_EQ(g->crew[0].snapshot.health, 18);
  EXPECT_EQ(g->crew[1].snapshot.health, 32) << "a standing gun's crew above a quarter recovers";
}

TEST_F(GunTest, TwoCrewReloadTwiceAsFast) {
  ATG_UNIT* one = atg(0, 10, 10, 1);
  ATG_UNIT* two = atg(0, 14, 14, 2);
  one->work_timer = two->work_timer = 8;
  // Holding fire keeps a shot from setting the work timer anew, so only the loading shows.
  one->flags |= UF_HOLD_FIRE;
  two->flags |= UF_HOLD_FIRE;
  // Two ticks take 2 off the timer with one soldier, 8 to 6, and 4 off with two, 8 to 4.
  for (int i = 0; i < 2; ++i) tick_one(one), tick_one(two);
  EXPECT_EQ(one->work_timer, 6);
  EXPECT_EQ(two->work_timer, 4);
}

// The soldier first tries the spot of its crew place, then the gun's own position, and stays
// aboard if both are refused.
TEST_F(GunTest, ReleaseFindsItsExit) {
  struct CASE {
    const char* name;
    int gx, gy, sub_x;   // sub_x: the gun's offset in its cell (1/256 pixel)
    bool block_exit;
    bool released;
    bool at_gun;
  };
  // In the third row the gun stands 1 pixel into cell 4, at pixel 129. The crew offset of -8 leads
  // to 121, which is cell 3 and inside the border, so the soldier comes out at the gun. In the
  // last row the gun's own cell 3 is refused too.
  const CASE cases[] = {
      {"exit free", 10, 10, 3840, false, true, false},
      {"exit taken", 10, 10, 3840, true, true, true},
      {"exit in the border", 4, 10, 256, false, true, true},
      {"gun in the border too", 3, 10, 3840, false, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ATG_UNIT* g = atg(0, c.gx, c.gy, 1, 0);
    g->offset_x = int16_t(c.sub_x);
    int32_t ox = 0, oy = 0;
    int heading = 0;
    gun_crew_offset(g, 0, &ox, &oy, &heading);
    const int32_t ex = g->pixel_x() + ox, ey = g->pixel_y() + oy;
    // The exit is found with the gun's own offset function, and the blocker takes the same quarter
    // of the same cell. Shifting by 5 divides by the 32 pixels of a cell.
    GUNER_UNIT* blocker = c.block_exit ? soldier(2, ex >> 5, ey >> 5, cell_quarter_of(ex, ey)) : nullptr;
    UNIT* s = gun_release_crew(g, 0);
    EXPECT_EQ(s != nullptr, c.released);
    EXPECT_EQ(gun_crew_count(g), c.released ? 0 : 1);
    if (s) {
      EXPECT_EQ(s->pixel_x() == g->pixel_x() && s->pixel_y() == g->pixel_y(), c.at_gun);
      delete_unit(s);
    }
    if (blocker) delete_unit(blocker);
    delete_unit(g);
  }
}

TEST_F(GunTest, CrewOffsetsFollowBarrelOrCarriage) {
  struct CASE {
    int facing, barrel, limber, place;
    int32_t x, y;
    int heading;
  };
  // Deployed: radius 10 + 2i around the barrel; limbered: 20 + 2i around the carriage.
  const CASE cases[] = {
      {0, 0, 0, 0, -8, -5, 0},  {0, 0, 0, 1, -11, 4, 7}, {0, 8, 0, 0, 5, -8, 2},
      {8, 0, 4, 0, 3, -19, 6},  {0, 0, 4, 1, -21, 4, 4}, {16, 16, 0, 0, 8, 5, 4},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.facing << " " << c.barrel << " " << c.limber << " " << c.place);
    ATG_UNIT* g = atg(0, 10, 10, 2, c.facing);
    g->barrel_facing = uint8_t(c.barrel);
    g->limber = uint8_t(c.limber);
    int32_t x = 0, y = 0;
    int heading = -1;
    gun_crew_offset(g, c.place, &x, &y, &heading);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(heading, c.heading);
    delete_unit(g);
  }
}

TEST_F(GunTest, UnloadReleasesTheCrewTowardTheCellButNotToItsOwn) {
  ATG_UNIT* g = atg(0, 10, 10, 2);
  ORDER_ENTRY own{ORDER_UNLOAD, {}};
  own.arg.set_xy(10, 10);
  // An order to the gun's own cell is refused, as it gives the crew no direction to leave in.
  EXPECT_EQ(g->order_unload(&own), 0);
  ASSERT_TRUE(unit_push_order_xy(&g->orders, ORDER_UNLOAD, 13, 10));
  tick_one(g);
  EXPECT_EQ(gun_crew_count(g), 0);
  EXPECT_EQ(g->owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(count_of_kind(&rifle_), 2);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (u->description != &rifle_) continue;
    // Both soldiers must already have the order at the head of their ring in the tick that
    // releases them, with the ordered cell as its goal.
    EXPECT_EQ(u->orders.entries[u->orders.head].code, ORDER_ADVANCE);
    EXPECT_EQ(u->orders.entries[u->orders.head].arg.x(), 13);
  }
}

TEST_F(GunTest, DirectHitWithOnlyThePlaceTwoFilledHurtsIt) {
  ATG_UNIT* g = atg(0, 10, 10, 2);
  // The first place is emptied directly and not by a release, so the gun keeps its owner and the
  // second place is the only one a hit can reach.
  crew_record_clear(&g->crew[0]);
  SHOT_RECORD* shot = shot_.take_record(0);
  ASSERT_NE(shot, nullptr);
  // The id in the shot is what makes this a direct hit on the gun; the position alone does not, as
  // the second hit below shows.
  shot->target = g->id;
  shot->target_x = uint16_t(g->pixel_x());
  shot->target_y = uint16_t(g->pixel_y());
  shot->damage = 40;
  shot->owner = 2;
  shot->shooter = 0;
  const int before = g->crew[1].snapshot.health;
  g->hit_by_shot(shot, 0);
  EXPECT_LT(g->crew[1].snapshot.health, before);
  EXPECT_GT(g->crew[1].snapshot.experience, 0);
  // The gun remembers the owner of the shot here, not the amount of damage.
  EXPECT_EQ(g->last_damage, 2);
  // Not aimed at the gun: the crew is spared.
  const int now = g->crew[1].snapshot.health;
  // Position and damage stay as they were, so the missing target id is the one thing that spares
  // the crew.
  shot->target = 0;
  g->hit_by_shot(shot, 0);
  EXPECT_EQ(g->crew[1].snapshot.health, now);
}

TEST_F(GunTest, DeathWithoutCrewSurvivorsLosesEachRecord) {
  ATG_UNIT* g = atg(0, 10, 10, 2);
  kill_unit(g, DEATH_NO_CREW, 2);
  EXPECT_EQ(lost_.lost.size(), 2u);
  EXPECT_EQ(gun_crew_count(g), 0);
  // The ground is given up at the death itself, before a tick removes the wreck.
  EXPECT_FALSE(g->footprint.marked);
}

TEST_F(GunTest, WreckSendsSurvivorsOffAttackMoving) {
  ATG_UNIT* g = atg(0, 10, 10, 2);
  g->crew[1].snapshot.health = 1;
  const UNIT_ID id = g->id;
  // Without DEATH_NO_CREW the crew stays in the records until the next tick, which puts it on the
  // map and deletes the wreck. The id is kept from before because the gun is gone by then.
  kill_unit(g, 0, 2);
  tick_one(g);
  EXPECT_EQ(unit_by_id(id), nullptr) << "the wreck is deleted";
  int alive = 0, dead = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (u->description != &rifle_) continue;
    if (u->flags & UF_DEAD) {
      ++dead;
      continue;
    }
    ++alive;
    EXPECT_EQ(u->orders.entries[u->orders.head].code, ORDER_ATTACK_MOVE);
  }
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(dead, 1) << "a survivor below 2 health dies at once";
  // The soldier that died did so as a unit on the map, so neither of the two counts as lost.
  EXPECT_TRUE(lost_.lost.empty());
}

// Reads the volume from an untyped sound pointer; copying the bytes avoids assuming an alignment
// for it.
float volume_of(const void* sound) {
  SOUND_REF r;
  std::memcpy(&r, sound, sizeof r);
  return r.volume;
}

TEST_F(GunTest, SpeechComesFromTheCrewOrTheGun) {
  rifle_.sounds.ack[0][3].volume = 77;
  atg_desc_.sounds.ack[0][3].volume = 55;
  rifle_.sounds.select[1].volume = 66;
  ATG_UNIT* crewed = atg(0, 10, 10, 1);
  ATG_UNIT* empty = atg(0, 14, 14, 0);
  // The number 35 must come down to entry 3 of the crew's table. The empty gun has no crew to
  // speak, so its own description answers.
  EXPECT_EQ(volume_of(crewed->ack_sound(0, 35)), 77);
  EXPECT_EQ(volume_of(empty->ack_sound(0, 3)), 55);
  crewed->crew[0].snapshot.experience = 9000;
  // A tick runs between the change of experience and the question; with 9000 the second select
  // sound is then chosen.
  tick_one(crewed);
  EXPECT_EQ(volume_of(crewed->select_sound(0)), 66) << "rank by the crew's experience";
}

TEST_F(GunTest, SightComesFromTheCrew) {
  ATG_UNIT* none = atg(0, 10, 10, 0);
  ATG_UNIT* crewed = atg(0, 14, 14, 1);
  // A gun without crew sees no farther than a towed one, 1.
  EXPECT_EQ(none->sight_range(), 1);
  EXPECT_EQ(crewed->sight_range(), 6 + 2);
}

}  // namespace
}  // namespace gun_test
