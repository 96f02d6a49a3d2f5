// The paratrooper's fall, canopy and landing, and the crate's store handed to trucks.
#include <gtest/gtest.h>

#include "game/mission/mission_groups.h"
#include "interface/windows/window.h"
#include "units/classes/small_classes_fixture.h"

namespace soldier_test {
namespace {

// Drops paratroopers and sets out supply crates on the small test map, then follows them by ticks
// or direct calls. A paratrooper carries the snapshot of a unit; after its fall and the folding of
// any canopy, that snapshot becomes a real unit and the paratrooper is deleted. landed() returns
// the first unit of another class, so a test has to delete its other units before asking. The
// crate tests use a rifleman as the truck that takes ammunition.
class Paratrooper : public SmallClassesTest {
 protected:
  // A paratrooper of player 0 on cell (x, y), dropped from the height with the snapshot.
  PARA_UNIT* drop(int height, const UNIT_SNAPSHOT& landing, int x = 12, int y = 12) {
    // The height is given in pixels and has to be set before put_on_map, which turns it into 1/256
    // pixel units.
    auto* p = static_cast<PARA_UNIT*>(small(&para_, 0, x, y));
    p->fall_height = uint32_t(height);
    p->landing = landing;
    p->put_on_map();
    return p;
  }
  // The group goes into state[0], from where the landed unit gets its mis_group.
  UNIT_SNAPSHOT rifleman(int health = 15, int group = 7) {
    UNIT_SNAPSHOT s = {};
    s.description = &rifle_;
    s.health = uint16_t(health);
    s.ammunition[0] = 9;
    s.state[0] = uint8_t(group);
    return s;
  }
  // The unit that is not the paratrooper, null none.
  UNIT* landed() {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (!dynamic_cast<PARA_UNIT*>(u)) return u;
    return nullptr;
  }
  // Asks the unit table and not the pointer from drop(), which no longer points to a unit once the
  // paratrooper has landed.
  bool falling() {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (dynamic_cast<PARA_UNIT*>(u)) return true;
    return false;
  }
};

TEST_F(Paratrooper, WithoutCanopyPicturesItLandsTheTickAfterTouchingDown) {
  // With no pictures there is no folding to wait for, so the ticks show the fall alone: 512, 256,
  // 0, then the landing.
  para_.pictures.frames = 0;
  PARA_UNIT* p = drop(2, rifleman());
  EXPECT_EQ(p->fall_height, 512u) << "pixels become 1/256 pixel on the map";
  EXPECT_EQ(occupancy_count(12, 12, 0), 1u) << "its quarter is held from the start";
  tick(p);
  EXPECT_EQ(p->fall_height, 256u);
  tick(p);
  EXPECT_EQ(p->fall_height, 0u);
  EXPECT_TRUE(falling()) << "never lands in the tick it reaches the ground";
  tick(p);
  EXPECT_FALSE(falling());
  UNIT* u = landed();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->description, &rifle_);
  EXPECT_EQ(u->owner, 0);
  // The soldier stands in the middle of quarter 0, 8 pixels into cell 12: 384 + 8 = 392.
  EXPECT_EQ(u->pixel_x(), 12 * 32 + 8);
  EXPECT_EQ(u->ammunition[0], 9);
  EXPECT_EQ(u->mis_group, 7);
  EXPECT_EQ(occupancy_count(12, 12, 0), 1u) << "the landed soldier keeps the quarter, the paratrooper's mark is gone";
}

TEST_F(Paratrooper, TheCanopyOpensToItsCentrePictureAndFoldsOnTheGround) {
  para_.pictures.frames = 4;   // pictures 0 .. 3, folded at 4
  PARA_UNIT* p = drop(10, rifleman());
  int highest_in_air = 0;
  // Reading p after the tick that reaches the ground is allowed because landing takes at least one
  // tick more.
  while (p->fall_height > 0) {
    tick(p);
    if (p->fall_height > 0) highest_in_air = std::max<int>(highest_in_air, p->canopy_frame);
  }
  EXPECT_EQ(highest_in_air, 2) << "held at the centre picture while falling";
  int ticks = 0;
  std::vector<int> frames;
  while (falling() && ticks < 50) {
    // Noted before each tick, so the last entry is the picture shown just before landing. Picture
    // 4 is never recorded, since the paratrooper is gone in the tick that reaches it.
    frames.push_back(p->canopy_frame);
    tick(p);
    ++ticks;
  }
  EXPECT_FALSE(falling());
  EXPECT_EQ(frames.back(), 3) << "lands in the tick its canopy folds to picture n";
  EXPECT_EQ(frames.front(), 2);
  EXPECT_GE(ticks, 4) << "a picture every paraframedelay + 1 ticks";
}

TEST_F(Paratrooper, IsUntouchableAndLandsWithItsSnapshotsHealth) {
  para_.pictures.frames = 0;
  // Health 13 differs from the helper's usual 15, so a landed unit with 13 must have got it from
  // the snapshot, untouched by the damage.
  PARA_UNIT* p = drop(1, rifleman(13));
  damage_unit(p, -1000, 0, 2);
  EXPECT_FALSE(p->flags & UF_DEAD);
  EXPECT_EQ(p->change_health(-50, 0, 2), 0);
  // Player 0, the paratrooper's owner, is among those asked and gets the same 0.
  for (int player = 0; player <= 12; ++player) {
    EXPECT_EQ(p->is_attackable_by(player), 0);
    EXPECT_EQ(p->is_seen_by(player), 0);
    EXPECT_EQ(p->is_visible_to(player), 0);
  }
  EXPECT_EQ(p->is_pickable(), 0);
  EXPECT_EQ(p->is_shown(), 0);
  int32_t need = 5;
  EXPECT_EQ(p->supply_needs(p, &need), 0);
  ORDER_ENTRY move{ORDER_MOVE, {}};
  EXPECT_EQ(p->order_move(&move), 0);
  // An enemy soldier beside it finds nothing to shoot.
  GUNER_UNIT* foe = soldier(2, 13, 12);
  // Lets the search run now instead of waiting for the soldier's next rescan, so a null target
  // means nothing was found.
  foe->rescan_delay = 0;
  soldier_search_target(foe, 0);
  EXPECT_EQ(foe->chosen_target, nullptr);
  // The foe is no paratrooper either, so landed() could return it in place of the soldier.
  delete_unit(foe);
  for (int i = 0; i < 3 && falling(); ++i) tick(p);
  UNIT* u = landed();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->health, 13);
}

TEST_F(Paratrooper, LandsFacingTheMiddleOfItsEighth) {
  // An emplacement lands with its gun along the direction it was given.
  para_.pictures.frames = 0;
  const struct {
    int facing, direction;
  } cases[] = {{0, 2}, {3, 14}, {7, 30}};
  // Eight facings spread over 32 directions, four to each, and the middle is facing * 4 + 2: 3
  // gives 14 and 7 gives 30.
  for (const auto& c : cases) {
    UNIT_SNAPSHOT s = {};
    s.description = &nest_;
    s.health = 50;
    PARA_UNIT* p = drop(0, s);
    // Set after the drop but before the only tick, because a height of 0 lands in that tick.
    p->facing = uint8_t(c.facing);
    tick(p);
    auto* m = dynamic_cast<MACHINE_UNIT*>(landed());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->gun_facing, c.direction) << "facing " << c.facing;
    // Clears the cell for the next case and keeps landed() from finding this gun again.
    delete_unit(m);
  }
}

TEST_F(Paratrooper, CountedUnderTheCarriedGroup) {
  PARA_UNIT* p = drop(5, rifleman(15, 4));
  // The paratrooper's own group is made different from the one in its snapshot, so the counters
  // show which of the two the census uses.
  p->mis_group = 9;
  MIS_GROUP* carried = mission_group(4);
  MIS_GROUP* own = mission_group(9);
  ASSERT_NE(carried, nullptr);
  ASSERT_NE(own, nullptr);
  const uint16_t before_carried = carried->census_units, before_own = own->census_units;
  p->report_census();
  EXPECT_EQ(carried->census_units, before_carried + 1);
  EXPECT_EQ(own->census_units, before_own);
}

// A description that can stand in a snapshot but yields no unit, to make the landing fail.
class NO_UNIT_DESC : public RIFLE_DESC {
 public:
  NO_UNIT_DESC() : RIFLE_DESC("ghost") {}
  UNIT* make_unit() override { return nullptr; }
};

TEST_F(Paratrooper, NothingLandsWhenTheUnitCannotBeMadeAndAZeroFallSpeedStillLands) {
  para_.pictures.frames = 0;
  NO_UNIT_DESC ghost;
  UNIT_SNAPSHOT s = rifleman();
  s.description = &ghost;
  PARA_UNIT* p = drop(0, s);
  // Although the landing fails, the paratrooper still goes and gives up its quarter, so neither a
  // unit nor a mark remains.
  tick(p);
  EXPECT_EQ(unit_count(), 0) << "deleted, nothing landed";
  EXPECT_EQ(occupancy_count(12, 12, 0), 0u);

  para_.fall_speed = 0;
  p = drop(3, rifleman());
  // Three pixels are 768 height units. At 1 per tick the fall takes 768 ticks and the landing one
  // more, just inside the limit of 770.
  for (int i = 0; i < 3 * 256 + 2 && falling(); ++i) tick(p);
  EXPECT_FALSE(falling()) << "a fall speed below 1 counts as 1";
  EXPECT_NE(landed(), nullptr);
}

TEST_F(Paratrooper, KilledOutrightItIsDeleted) {
  // From 30 pixels up it can't reach the ground in one tick, so its removal below is due to the
  // kill, and the empty table shows its snapshot did not land.
  PARA_UNIT* p = drop(30, rifleman());
  kill_unit(p, 0, 2);
  ASSERT_TRUE(p->flags & UF_DEAD);
  tick(p);
  EXPECT_EQ(unit_count(), 0);
}

using Crate = SmallClassesTest;

TEST_F(Crate, OnTheMapItBelongsToNobody) {
  UNIT* c = small(&crate_, 3, 10, 10);
  EXPECT_EQ(c->owner, 3);
  // The crate keeps the owner it was made with until this call, which hands it to nobody.
  c->put_on_map();
  EXPECT_EQ(c->owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(c->return_count, 0);
  c->report_census();   // counts nowhere: nothing to check but that it is silent
  EXPECT_EQ(c->command_set(), 0u);
}

TEST_F(Crate, HandsOutOneRoundPerCallAndDiesWithTheLast) {
  UNIT* c = small(&crate_, 0, 10, 10, 0, 5);
  c->put_on_map();
  GUNER_UNIT* truck = soldier(0, 11, 10);
  truck->ammunition[0] = 0;
  // The second kind is already full, so each call moves one round of the first kind and the answer
  // holds only that kind's time.
  truck->ammunition[1] = uint16_t(rifle_.ammo2);
  int32_t need = 0;
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(c->supply_needs(truck, &need), 3) << k;
    EXPECT_EQ(need, 10000);
    EXPECT_EQ(c->resupply_from(truck), 512) << "the first kind's load time";
    EXPECT_EQ(truck->ammunition[0], k);
    EXPECT_EQ(bool(c->flags & UF_DEAD), k == 5) << "killed in the call that takes the fifth";
  }
  // The dead crate stays in the table until its next tick, so both calls still reach it and must
  // give nothing.
  EXPECT_EQ(c->supply_needs(truck, &need), 0) << "a dead crate answers 0";
  EXPECT_EQ(c->resupply_from(truck), -1);
  tick(c);
  EXPECT_EQ(unit_by_id(truck->id), truck);
  EXPECT_EQ(unit_count(), 1) << "deleted in its first dead tick";
}

TEST_F(Crate, EmptyFromTheStartOrFacingAFullTruckItOffersNothing) {
  UNIT* empty = small(&crate_, 0, 10, 10, 0, 0);
  empty->put_on_map();
  GUNER_UNIT* truck = soldier(0, 11, 10);
  truck->ammunition[0] = 0;
  truck->ammunition[1] = 0;
  // Starts at 7 to show that an empty crate writes 0 here and doesn't leave the old value.
  int32_t need = 7;
  EXPECT_EQ(empty->supply_needs(truck, &need), 1);
  EXPECT_EQ(need, 0);
  EXPECT_EQ(empty->resupply_from(truck), -1);
  EXPECT_FALSE(empty->flags & UF_DEAD) << "a truck never destroys an empty crate";
  UNIT* full = small(&crate_, 0, 12, 10);
  full->put_on_map();
  truck->ammunition[0] = uint16_t(rifle_.ammo1);
  truck->ammunition[1] = uint16_t(rifle_.ammo2);
  EXPECT_EQ(full->supply_needs(truck, &need), 1);
  EXPECT_EQ(full->resupply_from(truck), -1);
  EXPECT_EQ(full->ammunition[0], crate_.ammo1);
}

TEST_F(Crate, TheAnswerIsTheLongerTimePlusHalfTheShorter) {
  const struct {
    int32_t a, b, answer;
  } cases[] = {{512, 256, 640}, {256, 512, 640}, {0, 0, -1}};
  // 512 and 256 give 512 + 128 = 640 in either order. With both times 0 the answer is -1 although
  // a round of each kind is handed over, so -1 alone doesn't mean that nothing was taken.
  for (const auto& k : cases) {
    crate_.refill_time[0] = k.a;
    crate_.refill_time[1] = k.b;
    UNIT* c = small(&crate_, 0, 10, 10);
    // Stocks the second kind too, so that one call hands out both and the two times are combined.
    c->ammunition[1] = 10;
    c->put_on_map();
    GUNER_UNIT* truck = soldier(0, 11, 10);
    truck->ammunition[0] = truck->ammunition[1] = 0;
    EXPECT_EQ(c->resupply_from(truck), k.answer) << k.a << " " << k.b;
    EXPECT_EQ(truck->ammunition[0], 1);
    EXPECT_EQ(truck->ammunition[1], 1);
    delete_unit(truck);
    delete_unit(c);
  }
}

TEST_F(Crate, ItsStatusShowsTheAmmunitionToAnEnemy) {
  UNIT* c = small(&crate_, 0, 10, 10, 0, 40);
  c->put_on_map();
  g_game.local_player = 2;   // not allied with nobody
  HINT_RECORD r;
  c->status_info(&r);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.words[2], 40);
  EXPECT_EQ(r.bars[2], 40);
  EXPECT_EQ(r.words[3], 0);
  EXPECT_EQ(r.bars[1], 255) << "no rank";
  // The same crate is asked again after its description changes. A second kind that is merely out
  // of rounds shows 0, while one with no maximum shows -1 with bar 255.
  crate_.ammo2 = 0;
  c->status_info(&r);
  EXPECT_EQ(r.words[3], -1) << "a kind without a maximum";
  EXPECT_EQ(r.bars[3], 255);
}

}  // namespace
}  // namespace soldier_test
