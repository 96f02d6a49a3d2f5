// The emplacement: nobody's while unmanned, manned by a soldier, its crew wounded, killed
// and sent away, its attack offers, gun turning and firing counter.
#include <gtest/gtest.h>

#include "controls/commands/command_dispatch.h"
#include "tests/units/classes/truck_fixture.h"
#include "units/classes/small_classes_fixture.h"

namespace soldier_test {
namespace {

using Emplacement = SmallClassesTest;

// Looks through every slot of the ring and not from its head, so it does not matter where the
// order stands.
bool ring_has(const UNIT* u, uint8_t code) {
  for (const ORDER_ENTRY& e : u->orders.entries)
    if (e.code == code) return true;
  return false;
}

// Gives the first soldier in the unit table other than the one passed; with null no unit is left
// out. The emplacement itself is not a soldier, and the cast skips it.
GUNER_UNIT* other_soldier(UNIT* except) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u != except && dynamic_cast<GUNER_UNIT*>(u)) return static_cast<GUNER_UNIT*>(u);
  return nullptr;
}

TEST_F(Emplacement, UnmannedItIsNobodysAndOffersNothing) {
  MACHINE_UNIT* m = nest(0, 10, 10);
  GUNER_UNIT* foe = soldier(2, 12, 10);
  EXPECT_EQ(m->owner, UNIT_OWNER_NOBODY);
  EXPECT_FALSE(m->manned());
  EXPECT_EQ(m->command_set(), 0u);
  const TARGET_QUERY q{int16_t(foe->pixel_x()), int16_t(foe->pixel_y()), foe, 0};
  EXPECT_EQ(m->target_actions(&q), 0u);
  // The order is refused by the emplacement itself and not just left out of what it offers, so an
  // order that arrives some other way has no effect either.
  ORDER_ENTRY attack{ORDER_ATTACK_UNIT, {}};
  attack.arg.set_unit(foe);
  EXPECT_EQ(m->order_attack_unit(&attack), 0);
  EXPECT_EQ(m->can_release_crew(0, 0), 0);
}

TEST_F(Emplacement, ASoldierMansItForItsOwnerWithItsExperience) {
  MACHINE_UNIT* m = nest(0, 10, 10);
  GUNER_UNIT* s = soldier(1, 10, 10, 1);
  s->experience = 4000;
  ORDER_ENTRY enter{ORDER_ENTER, {}};
  enter.arg.set_unit(m);
  ASSERT_EQ(s->order_enter(&enter), 1);
  // The soldier is deleted when it gets in, so from here on it is looked up by its id.
  const UNIT_ID soldier_id = s->id;
  for (int i = 0; i < 5 && unit_by_id(soldier_id); ++i) tick(s);
  ASSERT_EQ(unit_by_id(soldier_id), nullptr) << "the soldier lives on as the crew record";
  EXPECT_TRUE(m->manned());
  EXPECT_EQ(m->owner, 1);
  EXPECT_EQ(m->experience, 4000);
  // The first extra byte of the crew record is filled from the emplacement's description when the
  // soldier takes its place.
  EXPECT_EQ(m->crew[0].extra[0], nest_.animation) << "the crew's animation count";
  EXPECT_EQ(m->command_set(), 534u) << "with ammunition";
  m->ammunition[0] = 0;
  // Running out of ammunition takes 16 off the set, 534 to 518; the rest depends on being manned.
  EXPECT_EQ(m->command_set(), 518u);
  GUNER_UNIT* second = soldier(1, 10, 10, 2);
  EXPECT_EQ(m->accepts_unit(second), 0) << "one crew place";
  // The experience is held twice, in the unit and in the crew record, and both must grow together,
  // since the record is what the soldier takes along when it leaves.
  EXPECT_EQ(m->add_experience(100), 4100);
  EXPECT_EQ(m->crew[0].snapshot.experience, 4100);
}

TEST_F(Emplacement, ACrewWoundedToZeroDiesNextTickAndTheGunGoesToNobody) {
  MACHINE_UNIT* m = nest(0, 10, 10, 50);
  ASSERT_EQ(m->owner, 0);
  // The wound is only written into the record; the next tick finds it, puts the soldier out, kills
  // it and resets the emplacement's owner and experience.
  m->crew[0].snapshot.health = 0;
  tick(m);
  EXPECT_FALSE(m->manned());
  EXPECT_FALSE(m->flags & UF_DEAD) << "intact";
  EXPECT_EQ(m->owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(m->experience, 0);
  GUNER_UNIT* crew = other_soldier(m);
  ASSERT_NE(crew, nullptr);
  EXPECT_TRUE(crew->flags & UF_DEAD) << "killed as it left";
}

TEST_F(Emplacement, DestroyedWithNoCrewSurvivorsTheCrewDiesOtherwiseItRunsOff) {
  MACHINE_UNIT* m = nest(0, 10, 10, 50);
  // With DEATH_NO_CREW the record is cleared in the call itself, so the tick that removes the
  // wreck has nobody to put out.
  kill_unit(m, DEATH_NO_CREW, 2);
  EXPECT_FALSE(m->manned()) << "lost with it";
  tick(m);
  EXPECT_EQ(unit_count(), 0) << "the wreck is removed, nobody leaves it";

  m = nest(0, 10, 10, 50);
  kill_unit(m, 0, 2);
  // Without that flag the crew remains in the wreck until the tick, which puts it on the map with
  // its 50 health and deletes the wreck.
  EXPECT_TRUE(m->manned());
  tick(m);
  GUNER_UNIT* crew = other_soldier(nullptr);
  ASSERT_NE(crew, nullptr);
  EXPECT_EQ(unit_count(), 1) << "the wreck is gone, its crew is not";
  EXPECT_TRUE(ring_has(crew, ORDER_ATTACK_MOVE));
  EXPECT_EQ(crew->health, 50);
}

TEST_F(Emplacement, OutOfAmmunitionUnderFireItsCrewLeaves) {
  MACHINE_UNIT* m = nest(0, 10, 10, 50);
  GUNER_UNIT* foe = soldier(2, 14, 10);
  // No ammunition and a fresh attacker together make the crew give up. The first tick only queues
  // the unload order and the second carries it out.
  m->ammunition[0] = 0;
  m->retaliation_target = foe;
  m->retaliation_age = 0;
  m->retaliation_damage = 5;
  tick(m);
  EXPECT_TRUE(ring_has(m, ORDER_UNLOAD));
  tick(m);
  EXPECT_FALSE(m->manned());
  EXPECT_EQ(m->owner, UNIT_OWNER_NOBODY);
  // The foe is a soldier too, so it is left out by name here; other_soldier() could return it.
  GUNER_UNIT* crew = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u != foe && dynamic_cast<GUNER_UNIT*>(u)) crew = static_cast<GUNER_UNIT*>(u);
  ASSERT_NE(crew, nullptr);
  EXPECT_TRUE(ring_has(crew, ORDER_ADVANCE));
}

TEST_F(Emplacement, TheAttackIsOfferedBetweenTheDeadZoneAndTheRange) {
  // Cells are 32 pixels wide: one cell is about 32 and inside the dead zone of 48, two are about
  // 64, five about 160 and six about 192, beyond the range of 160.
  nest_.weapon.range = {160, 0};
  nest_.weapon.dead_zone = {48, 0};
  MACHINE_UNIT* m = nest(0, 5, 10, 50);
  const struct {
    int cells;
    uint32_t offered;
  } cases[] = {{1, 0}, {2, TARGET_ACTION_ATTACK_UNIT}, {5, TARGET_ACTION_ATTACK_UNIT}, {6, 0}};
  for (const auto& c : cases) {
    GUNER_UNIT* foe = soldier(2, 5 + c.cells, 10);
    const TARGET_QUERY q{int16_t(foe->pixel_x()), int16_t(foe->pixel_y()), foe, 0};
    EXPECT_EQ(m->target_actions(&q), c.offered) << c.cells << " cells";
    // The offer, the reach and the plain attack check must agree, or the player would be shown an
    // attack that is then refused.
    EXPECT_EQ(m->target_reach(&q, TARGET_ACTION_ATTACK_UNIT), c.offered ? 2 : 0) << c.cells;
    EXPECT_EQ(m->can_attack_unit(foe), c.offered ? 2 : 0) << c.cells;
    delete_unit(foe);
  }
}

TEST_F(Emplacement, TheGunTurnsTheShortWayRoundOneStepPerDelay) {
  MACHINE_UNIT* m = nest(0, 10, 10);
  // From 31 to 1 is two steps up through 0 but 30 steps down.
  m->gun_facing = 31;
  m->wanted_gun_facing = 1;
  m->gun_turn_delay = 0;
  std::vector<int> seen;
  for (int i = 0; i < 10; ++i) {
    tick(m);
    seen.push_back(m->gun_facing);
  }
  EXPECT_EQ(seen[0], 0) << "through 0";
  // The first step comes in the first tick as the delay is 0. The next one follows four ticks
  // later, so entries 0 to 3 show 0 and entry 4 shows 1.
  EXPECT_EQ(seen[3], 0) << "gunturndelay ticks between the steps";
  EXPECT_EQ(seen[4], 1);
  EXPECT_EQ(seen.back(), 1);
  m->wanted_gun_facing = GUN_FACING_NONE;
  tick(m);
  EXPECT_EQ(m->wanted_gun_facing, m->gun_facing) << "none becomes the current facing";
}

TEST_F(Emplacement, TheFiringCounterStopsPast255) {
  MACHINE_UNIT* m = nest(0, 10, 10, 77);
  // The counter grows by 8 a tick while it is not 0, so 31 ticks give 1 + 31 * 8 = 249. The next
  // would be 257, too much for a byte, and it goes to 0, where it stays.
  m->crew[0].extra[1] = 1;
  for (int i = 0; i < 31; ++i) tick(m);
  EXPECT_EQ(m->crew[0].extra[1], 249);
  tick(m);
  EXPECT_EQ(m->crew[0].extra[1], 0) << "249 + 8 does not wrap to 1";
  for (int i = 0; i < 40; ++i) tick(m);
  EXPECT_EQ(m->crew[0].extra[1], 0);
}

TEST_F(Emplacement, AMannedOneFiresAtAnEnemyOnceItsGunPointsThere) {
  MACHINE_UNIT* m = nest(0, 10, 10, 77);
  GUNER_UNIT* foe = soldier(2, 13, 10);
  m->gun_facing = 16;   // pointing away
  m->rescan_delay = 0;
  int fired_at = -1;
  for (int i = 0; i < 120 && fired_at < 0; ++i) {
    tick(m);
    // The flash timer is at its full value only in the tick of the shot, which makes it the mark
    // of the moment of firing.
    if (m->flash_timer == FLASH_TICKS) fired_at = i;
  }
  ASSERT_GE(fired_at, 0);
  EXPECT_EQ(m->chosen_target, foe);
  EXPECT_EQ(m->gun_facing, 0) << "along the shot";
  // The gun has 16 steps to turn before it points east, at more than three ticks a step, so a shot
  // by tick 48 would mean it fired before it was in line.
  EXPECT_GT(fired_at, 16 * 3) << "turned half round first";
  EXPECT_LT(m->ammunition[0], nest_.ammo1);
}

TEST_F(Emplacement, WithNoNumberFreeForNobodyItKeepsItsOwnerButTakesNoOrders) {
  // Every number of player 12 taken.
  UNIT filler;
  // The numbers of a player lie in a block of 1024, and number 0 is not used. With the block of
  // player 12 full the emplacement cannot be renumbered to nobody, so it stays with player 0.
  for (uint32_t n = 1; n <= UNIT_NUMBERS; ++n) g_unit_table.units[12 * 1024 + n] = &filler;
  MACHINE_UNIT* m = nest(0, 10, 10);
  EXPECT_EQ(m->owner, 0);
  EXPECT_FALSE(m->manned());
  // The owner cannot show that it is empty here, so every order has to ask for the crew and not
  // for the owner.
  EXPECT_EQ(m->command_set(), 0u);
  GUNER_UNIT* foe = soldier(2, 12, 10);
  ORDER_ENTRY attack{ORDER_ATTACK_UNIT, {}};
  attack.arg.set_unit(foe);
  EXPECT_EQ(m->order_attack_unit(&attack), 0);
  ORDER_ENTRY point{ORDER_ATTACK_POINT, {}};
  point.arg.set_xy(100, 100);
  EXPECT_EQ(m->order_attack_point(&point), 0);
  ORDER_ENTRY unload{ORDER_UNLOAD, {}};
  EXPECT_EQ(m->order_unload(&unload), 0);
  // The slots point to a unit on this function's stack and must be emptied before it goes.
  for (uint32_t n = 1; n <= UNIT_NUMBERS; ++n) g_unit_table.units[12 * 1024 + n] = nullptr;
}

}  // namespace
}  // namespace soldier_test

namespace soldier_test {
namespace {

class EmplacementAboard : public SmallClassesTest {
 protected:
  // Puts a van of player 0 on the map at the centre of the cell, 16 pixels into its 32, and shows
  // it to all sides.
  FURG_UNIT* van(int x, int y, int facing = 0) {
    UNIT* u = create_unit(&van_desc_, 0);
    PLACEMENT_RECORD r{0, 0, 120, 0, {0, 0}, x * 32 + 16, y * 32 + 16, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<FURG_UNIT*>(u);
  }
  MACHINE_UNIT* find_nest() {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (auto* m = dynamic_cast<MACHINE_UNIT*>(u)) return m;
    return nullptr;
  }
  truck_test::FURG_TEST_DESC van_desc_{"van"};
};

TEST_F(EmplacementAboard, AMannedOneRidesInAVanAndComesOutWithItsCrew) {
  FURG_UNIT* v = van(10, 10);
  MACHINE_UNIT* empty = nest(0, 9, 12);
  EXPECT_EQ(empty->can_enter(v), 0) << "unmanned: it cannot enter";
  // It is removed so that find_nest(), which returns the first emplacement it meets, can find only
  // the manned one.
  delete_unit(empty);
  MACHINE_UNIT* m = nest(0, 9, 10, 60);
  // The emplacement takes two of the ten places, one for the crew and one for itself, so 8 is the
  // highest count that still lets it in.
  v->passenger_count = 8;   // two places free
  ORDER_ENTRY enter{ORDER_ENTER, {}};
  enter.arg.set_unit(v);
  ASSERT_EQ(m->order_enter(&enter), 1);
  tick(m);
  // Going aboard deletes the unit, so the pointer m is not used after this tick and the table is
  // searched instead.
  ASSERT_EQ(find_nest(), nullptr) << "aboard";
  EXPECT_EQ(v->passenger_count, 10);
  EXPECT_EQ(v->passengers[0].description, &rifle_) << "its crew first";
  EXPECT_EQ(v->passengers[0].health, 60);
  EXPECT_EQ(v->passengers[1].description, &nest_);
  // The count of 8 had no passengers behind it, so it is set to the two that are really there.
  // They are moved to the last places and the first two are cleared, so the unloading has to find
  // them behind empty places and bring out one pair, not two.
  v->passenger_count = 2;
  v->passengers[8] = v->passengers[0];
  v->passengers[9] = v->passengers[1];
  v->passengers[0] = v->passengers[1] = UNIT_SNAPSHOT{};
  ORDER_ENTRY unload{ORDER_UNLOAD, {}};
  unload.arg.set_xy(10, 10);
  ASSERT_EQ(v->order_unload(&unload), 1);
  for (int i = 0; i < 60 && !find_nest(); ++i) run_ticks(1);
  MACHINE_UNIT* out = find_nest();
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->manned());
  EXPECT_GE(out->crew[0].snapshot.health, 60) << "the van may have healed it";
  EXPECT_EQ(out->owner, 0) << "manned when put on the map: it keeps the van's owner";
  EXPECT_EQ(v->passenger_count, 0);

  // Unloaded to its own cell, the crew runs to a cell beside it.
  ORDER_ENTRY own{ORDER_UNLOAD, {}};
  own.arg.set_xy(out->cell_x, out->cell_y);
  // Unlike the towed guns, the emplacement accepts an unload order to its own cell.
  ASSERT_EQ(out->order_unload(&own), 1);
  as_shooter(out);
  // The action is called directly, so the crew's order can be looked at before a tick has acted on
  // it.
  out->act_unload();
  EXPECT_FALSE(out->manned());
  GUNER_UNIT* crew = other_soldier(out);
  ASSERT_NE(crew, nullptr);
  bool ordered = false;
  for (const ORDER_ENTRY& e : crew->orders.entries)
    if (e.code == ORDER_ADVANCE) {
      ordered = true;
      // The order's goal is in cells, and a distance of at most 1 on both axes means the own cell
      // or one of its eight neighbours.
      EXPECT_LE(std::abs(e.arg.x() - out->cell_x), 1);
      EXPECT_LE(std::abs(e.arg.y() - out->cell_y), 1);
    }
  EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace soldier_test
