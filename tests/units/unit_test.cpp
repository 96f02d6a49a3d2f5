// The small bodies of the unit operations: the picking and ownership tests against the
// side and player masks, relations, distance, ambient sound and the status hint.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "engine/sound/sound_manager.h"
#include "interface/windows/window.h"
#include "units_fixture.h"

namespace units_test {
namespace {

// Checks the small queries and state changes of single units: who sees, owns or may attack a unit,
// how far away it is, which sound it makes and what its status hint shows. Most tests make a unit
// through the fixture, set its fields directly and compare the answers with a table. The answers
// combine the unit's owner, flags and sight mask with the player and side tables. The last tests
// follow changes to orders and health, and the list walk that offers units to the sound code.
class UnitBodies : public UnitsTest {};

// An argument that holds a cell or a point never answers a unit, whatever its bytes.
TEST(UnitArg, AnswersAUnitOnlyWhenItHoldsOne) {
  UNIT unit{};
  UNIT_ARG arg;
  EXPECT_EQ(arg.unit(), nullptr);
  arg.set_unit(&unit);
  EXPECT_EQ(arg.unit(), &unit);
  // The unit is set before each point, so its pointer bytes may still lie under the coordinates.
  // -1, -1 sets every coordinate bit and 0, 0 clears them, so neither pattern may decide whether a
  // unit is held.
  for (const auto& [x, y] : {std::pair<int16_t, int16_t>{5, 7}, {-1, -1}, {0, 0}}) {
    arg.set_unit(&unit);
    arg.set_xy(x, y);
    EXPECT_EQ(arg.unit(), nullptr) << x << "," << y;
    EXPECT_EQ(arg.x(), x);
    EXPECT_EQ(arg.y(), y);
  }
  arg.set_unit(&unit);
  arg.clear();
  EXPECT_EQ(arg.unit(), nullptr);
}

TEST_F(UnitBodies, TestsFollowDeathSightAndMasks) {
  struct CASE {
    const char* name;
    int owner;
    uint8_t seen_by;
    bool dead;
    int player;   // asked about (the local player is 0)
    int shown, owned, alive, visible, attackable, seen;
  };
  // The seen_by value is a mask of sides: 1 is side 0, 2 is side 1 and 15 is four sides.
  // is_shown() answers for the local player 0, the other queries for the player passed in. A dead
  // unit answers 0 throughout, even to its owner, and player 13 gets 0 from each query that takes
  // a player.
  const CASE cases[] = {
      {"nobody, seen by side 0", 12, 1, false, 0, 1, 0, 1, 1, 1, 1},
      {"nobody, asked by 1 (no bit 12)", 12, 1, false, 1, 1, 0, 1, 1, 0, 1},
      {"nobody owned by 12", 12, 0, false, 12, 0, 1, 1, 0, 0, 0},
      {"enemy of 0 unseen", 2, 0, false, 0, 0, 0, 1, 0, 0, 0},
      {"enemy of 0 seen by side 0", 2, 1, false, 0, 1, 0, 1, 1, 1, 1},
      {"seen by side 1 only", 2, 2, false, 0, 0, 0, 1, 0, 0, 0},
      {"own unit seen", 0, 1, false, 0, 1, 1, 1, 1, 0, 1},
      {"ally of 2 asked by 2", 0, 2, false, 2, 0, 0, 1, 1, 1, 1},
      {"dead", 2, 15, true, 0, 0, 0, 0, 0, 0, 0},
      {"dead, asked by its owner", 2, 15, true, 2, 0, 0, 0, 0, 0, 0},
      {"player outside the table", 2, 15, false, 13, 1, 0, 1, 0, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    TEST_UNIT* u = make(c.owner);
    u->team_sight = c.seen_by;
    // The flag is set directly, so owner and sight mask stay as the case gives them and just the
    // effect of death is tested.
    if (c.dead) u->flags |= UF_DEAD;
    EXPECT_EQ(u->is_shown(), c.shown);
    EXPECT_EQ(u->is_owned_by(c.player), c.owned);
    EXPECT_EQ(u->is_alive(), c.alive);
    EXPECT_EQ(u->is_pickable(), c.alive);
    EXPECT_EQ(u->is_visible_to(c.player), c.visible);
    EXPECT_EQ(u->is_attackable_by(c.player), c.attackable);
    EXPECT_EQ(u->is_seen_by(c.player), c.seen);
    // These two answers hold for every case, the dead unit included.
    EXPECT_EQ(u->in_ai_group(0), 1);
    EXPECT_EQ(u->controlling_unit(), u);
    delete_unit(u);
  }
}

TEST_F(UnitBodies, RelationToTheLocalPlayer) {
  const struct {
    // Relation 1 is the local player's own unit, 2 a unit that is no enemy and 3 an enemy. Player
    // 12 counts as an enemy of player 0.
    int owner, relation;
  } cases[] = {{0, 1}, {1, 2}, {3, 2}, {5, 2}, {2, 3}, {12, 3}};
  for (const auto& c : cases) {
    TEST_UNIT* u = make(c.owner);
    // The nines show that the call writes all three words, including the zero at the end.
    int32_t record[3] = {9, 9, 9};
    u->relation_to_local(record);
    EXPECT_EQ(record[0], 3);
    EXPECT_EQ(record[1], c.relation) << c.owner;
    EXPECT_EQ(record[2], 0);
  }
}

TEST_F(UnitBodies, DistanceIsOctagonalFromThePixelPosition) {
  TEST_UNIT* u = make(1, 2, 3);
  // Cell (2, 3) starts at pixel (64, 96). An offset of -256 is one pixel back, giving x 63, and 8
  // << 8 gives y 104.
  u->offset_x = -256;   // a pixel to the west of the cell's corner
  u->offset_y = 8 << 8;
  const struct {
    int32_t px, py, distance;
  } cases[] = {{63, 104, 0}, {73, 104, 10}, {63, 84, 20}, {73, 124, 25}, {43, 94, 25}};
  for (const auto& c : cases) {
    int32_t x = 0, y = 0;
    EXPECT_EQ(u->distance_to(c.px, c.py, &x, &y), c.distance) << c.px << ", " << c.py;
    EXPECT_EQ(x, 63);
    EXPECT_EQ(y, 104);
  }
  int32_t x, y;
  EXPECT_EQ(u->pixel_position(&x, &y), 1) << "a small unit's height level";
  TEST_DESC tank("tank", "tank");
  UNIT* large = create_unit(&tank, 1);
  EXPECT_EQ(large->pixel_position(&x, &y), 2);
}

TEST_F(UnitBodies, AmbientSoundPrefersTheMovingSoundWhileMoving) {
  // Made-up addresses that are compared with null but not followed, so no real sound scheme has to
  // be loaded.
  SOUND_SCHEME* const idle = reinterpret_cast<SOUND_SCHEME*>(uintptr_t(16));
  SOUND_SCHEME* const moving = reinterpret_cast<SOUND_SCHEME*>(uintptr_t(32));
  desc_.idle_sound.scheme = idle;
  TEST_UNIT* u = make(1);
  EXPECT_EQ(u->ambient_sound(), &desc_.idle_sound);
  u->flags |= UF_MOVING;
  EXPECT_EQ(u->ambient_sound(), &desc_.idle_sound) << "no moving sound";
  desc_.moving_sound.scheme = moving;
  EXPECT_EQ(u->ambient_sound(), &desc_.moving_sound);
  u->flags = UF_TURNING;
  EXPECT_EQ(u->ambient_sound(), &desc_.moving_sound);
  u->flags = 0;
  EXPECT_EQ(u->ambient_sound(), &desc_.idle_sound);
  // Removes the made-up addresses before the fixture is torn down.
  desc_.idle_sound.scheme = desc_.moving_sound.scheme = nullptr;
}

TEST_F(UnitBodies, StatusHint) {
  struct CASE {
    const char* name;
    int owner;
    int32_t max_health, ammo1, ammo2;
    int16_t health;
    uint16_t experience, a0, a1;
    int32_t words[4];
    uint8_t bars[4];
  };
  // Experience is shown out of 1000, so 16384 of 32768 gives 500. Bars are per cents: 5 of 10 is
  // 50 and 1 of 4 is 25. An enemy's ammunition and a weapon with maximum 0 give -1 and bar 255.
  // Health 1 of 1000 shows as 1, not 0, and a maximum of 0 gives a full health bar without
  // dividing by it.
  const CASE cases[] = {
      {"own", 0, 200, 10, 4, 100, 16384, 5, 1, {100, 500, 5, 1}, {50, 50, 50, 25}},
      {"enemy", 2, 200, 10, 4, 100, 32768, 5, 1, {100, 1000, -1, -1}, {50, 100, 255, 255}},
      {"weapon of maximum 0", 1, 200, 0, 4, 200, 0, 0, 2, {200, 0, -1, 2}, {100, 0, 255, 50}},
      {"1 of 1000", 0, 1000, 10, 0, 1, 0, 0, 0, {1, 0, 0, -1}, {1, 0, 0, 255}},
      {"maximum 0", 0, 0, 10, 0, 1, 0, 0, 0, {1, 0, 0, -1}, {100, 0, 0, 255}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    TEST_UNIT* u = make(c.owner);
    desc_.health = c.max_health;
    desc_.ammo1 = c.ammo1;
    desc_.ammo2 = c.ammo2;
    u->health = c.health;
    u->experience = c.experience;
    u->ammunition[0] = c.a0;
    u->ammunition[1] = c.a1;
    HINT_RECORD hint;
    u->status_info(&hint);
    EXPECT_EQ(hint.kind, 1);
    EXPECT_STREQ(hint.text, "test");
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(hint.words[i], c.words[i]) << i;
      EXPECT_EQ(hint.bars[i], c.bars[i]) << i;
    }
  }
}

TEST_F(UnitBodies, HoldFlagsAnswerWhetherTheyChanged) {
  TEST_UNIT* u = make(1);
  EXPECT_EQ(u->set_hold_fire(1), 1);
  EXPECT_EQ(u->set_hold_fire(1), 0);
  EXPECT_TRUE(u->flags & UF_HOLD_FIRE);
  EXPECT_EQ(u->set_hold_position(1), 1);
  // Clearing one hold flag must leave the other set, which the next line checks.
  EXPECT_EQ(u->set_hold_fire(0), 1);
  EXPECT_EQ(u->flags & (UF_HOLD_FIRE | UF_HOLD_POSITION), UF_HOLD_POSITION);
  // 40000 would fit the unsigned field, so the limit of 32768 has to be applied explicitly.
  u->add_experience(40000);
  EXPECT_EQ(u->experience, 32768);
}

TEST_F(UnitBodies, ClearingOrdersHaltsAtTheCell) {
  TEST_UNIT* u = make(1, 7, 8);
  TEST_UNIT* other = make(2);
  u->action = 3;
  u->target = u->retaliation_target = other;
  u->retaliation_age = 5;
  // The queue is emptied by resetting head and tail. The old entry stays in memory, in contrast to
  // placement, which zeroes the entries.
  u->orders.head = 2;
  u->orders.entries[2].code = 65;
  u->clear_orders();
  EXPECT_EQ(u->action, 1);
  EXPECT_EQ(u->action_arg.x(), 7);
  EXPECT_EQ(u->action_arg.y(), 8);
  EXPECT_EQ(u->target, nullptr);
  EXPECT_EQ(u->retaliation_target, nullptr);
  EXPECT_EQ(u->retaliation_age, 0);
  EXPECT_EQ(u->orders.head, 0);
  EXPECT_EQ(u->orders.tail, 0);
  EXPECT_EQ(u->orders.entries[2].code, 65) << "emptied, not zeroed";
}

TEST_F(UnitBodies, DamageHealsToTheMaximumAndKillsAtZero) {
  TEST_UNIT* u = make(1);
  TEST_UNIT* other = make(2);
  other->target = u;
  u->health = 90;
  // 90 + 30 would be 120, so healing stops at the maximum of 100. It does not record the player
  // passed in: last_damage keeps 12, the number for nobody.
  u->change_health(30, 0, 2);
  EXPECT_EQ(u->health, 100);
  EXPECT_EQ(u->last_damage, 12);
  damage_unit(u, -40, 0, 2);
  EXPECT_EQ(u->health, 60);
  EXPECT_EQ(u->last_damage, 2);
  // The global is expected to be empty again once the damage call has returned.
  EXPECT_EQ(g_damaged_unit, nullptr);
  // 60 - 70 falls below zero, so the damage turns into a kill, with the same clean-up of other
  // units' targets.
  damage_unit(u, -70, 0, 3);
  EXPECT_TRUE(u->flags & UF_DEAD);
  EXPECT_EQ(u->last_damage, 3);
  EXPECT_EQ(other->target, nullptr);
}

TEST_F(UnitBodies, TheSoundHearsTheLivingUnitsTheLocalSideSees) {
  struct RECORDER : SOUND_SOURCE_VISITOR {
    std::vector<std::tuple<void*, const SOUND_REF*, int32_t, int32_t>> seen;
    void visit(uint32_t kind, void* source, const SOUND_REF* ref, int32_t x, int32_t y) override {
      EXPECT_EQ(kind, SOUND_SOURCE_UNIT);
      seen.emplace_back(source, ref, x, y);
    }
  } recorder;
  // The sight masks below are tested against this bit. Mask 3 contains it, while mask 2 does not.
  // The dead unit has the bit but must still be skipped.
  g_game.local_side_bit = 1;
  TEST_UNIT* heard = make(0, 2, 3);
  TEST_UNIT* unseen = make(2, 4, 4);
  TEST_UNIT* dead = make(2, 5, 5);
  TEST_UNIT* also = make(2, 6, 6);
  heard->team_sight = 1;
  unseen->team_sight = 2;
  dead->team_sight = 1;
  dead->flags |= UF_DEAD;
  also->team_sight = 3;
  also->flags |= UF_MOVING;
  sound_world()->visit_units(recorder);
  ASSERT_EQ(recorder.seen.size(), 2u);
  EXPECT_EQ(std::get<0>(recorder.seen[0]), also) << "list order";
  EXPECT_EQ(std::get<0>(recorder.seen[1]), heard);
  EXPECT_EQ(std::get<1>(recorder.seen[1]), &desc_.idle_sound);
  // The reported position is in map pixels: cell 2 with the unit at its middle gives 2 * 32 + 16 =
  // 80.
  EXPECT_EQ(std::get<2>(recorder.seen[1]), 2 * 32 + 16);
  EXPECT_EQ(std::get<3>(recorder.seen[1]), 3 * 32 + 16);
}

}  // namespace
}  // namespace units_test
