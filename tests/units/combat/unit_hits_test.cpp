// Hit damage by hit type and armour, taking hits, health, death with its explosion, sound
// and survivors, and the wreck's decay.
#include "combat_fixture.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/unit_orders.h"
#include "world/descriptions/expl_desc.h"

namespace combat_test {
namespace {

using HitDamage = CombatTest;
using UnitHits = CombatTest;

// A synchronised state whose next draw answers pred (found by stepping from a seed).
template <class P>
uint32_t state_where(P pred) {
  // Returns the state before the wanted draw, because a draw steps the state first and then uses
  // the new value. The bound on the steps turns an impossible wish into a test failure instead of
  // an endless loop.
  uint32_t s = 77;
  for (int i = 0; i < 1000000; ++i, s = random_next_state(s))
    if (pred(random_next_state(s))) return s;
  ADD_FAILURE() << "no such state";
  return s;
}
// The same as value x 100 / 32768, a percentage: a value of 16384 gives 16384 x 25 >> 13 = 50.
int roll_of(uint32_t next) { return (random_value_of(next) * 25) >> 13; }

// Fills row 0 in the order the part numbers use: 0 front, 1 side, 2 rear. 256 lets the whole
// damage through, 128 half and 64 a quarter.
void set_armour(FIRE_DESC* d, DESC_PAIR front, DESC_PAIR side, DESC_PAIR rear) {
  d->armour[0][0] = front;
  d->armour[0][1] = side;
  d->armour[0][2] = rear;
}

TEST_F(HitDamage, ByModeFallOffArmourExperienceAndShifts) {
  FIRE_UNIT* victim = shooter_at(0, 300, 300);
  FIRE_UNIT* firer = shooter_at(2, 500, 300);
  desc_.radial_explosion = 5;
  desc_.directed_explosion = 7;
  set_armour(&desc_, {256, 0}, {128, 0}, {64, 0});
  // A part of 0, 1 or 2 names the armour pair directly, while -1 picks it by the shot's direction
  // against the facing. A damage of -1 means no hit, which differs from a hit that does 0, and an
  // explosion of -1 means none.
  struct Case {
    const char* name;
    int mode, step, value, range;
    int distance, on_target, part, direction, facing;
    int armour_experience, shooter_experience, roll;   // roll -1: not a "one" draw
    int owner, attacker_shift, defender_shift, test;
    int damage, explosion;
  };
  // Fall-off takes away a truncated loss: at 20 of 64 pixels it is 100 x 20 / 64 = 31, leaving 69,
  // and a halved neighbour gets 34. In mode 1 the value 7550 holds two chances, 50 per cent
  // unskilled and 75 at 32768 experience, so 16384 gives 62. By direction, 0 is from behind and 16
  // from the front, with armour blended between: 4 lies midway between 64 and 128, so 96 x 100 >>
  // 8 = 37.
  const Case cases[] = {
      {"all, direct", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 100, 5},
      {"all, 20 away", 0, 8, 0, 64, 20, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 69, -1},
      {"all, step 0 counts as 1", 0, 0, 0, 64, 20, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 69, -1},
      {"all, step 64", 0, 64, 0, 64, 40, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 38, -1},
      {"a negative distance is 0", 0, 8, 0, 64, -30, 0, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 100, 5},
      {"at the hit type's range", 0, 8, 0, 64, 64, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, -1, -1},
      {"one2x, the target", 2, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 100, 5},
      {"one2x, a neighbour halved", 2, 8, 0, 64, 0, 0, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 50, 5},
      {"one2x, a neighbour 20 away", 2, 8, 0, 64, 20, 0, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 34, -1},
      {"direct hit explosion", 0, 8, 1, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 100, 7},
      {"no direct hit off the target", 0, 8, 1, 64, 0, 0, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 100, 5},
      {"no direct hit at distance", 0, 8, 1, 64, 1, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, 99, -1},
      {"air hits no unit", 3, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 0, -1, -1},
      {"one 7550 unskilled: 50 per cent, roll 50 hits", 1, 8, 7550, 64, 0, 1, 0, 0, 0, 0, 0, 50, 2, 0, 0, 0, 100, 5},
      {"one 7550 unskilled: roll 51 misses", 1, 8, 7550, 64, 0, 1, 0, 0, 0, 0, 0, 51, 2, 0, 0, 0, -1, 5},
      {"one 7550 at 32768: 75 per cent, roll 75 hits", 1, 8, 7550, 64, 10, 1, 0, 0, 0, 0, 32768, 75, 2, 0, 0, 0, 100, -1},
      {"one 7550 at 32768: roll 76 misses", 1, 8, 7550, 64, 10, 1, 0, 0, 0, 0, 32768, 76, 2, 0, 0, 0, -1, -1},
      {"one 7550 at 16384: 62", 1, 8, 7550, 64, 10, 1, 0, 0, 0, 0, 16384, 62, 2, 0, 0, 0, 100, -1},
      {"one 7550 at 16384: roll 63 misses", 1, 8, 7550, 64, 10, 1, 0, 0, 0, 0, 16384, 63, 2, 0, 0, 0, -1, -1},
      {"from behind: rear", 0, 8, 0, 64, 0, 1, -1, 0, 0, 0, 0, -1, 2, 0, 0, 0, 25, 5},
      {"a = 4", 0, 8, 0, 64, 0, 1, -1, 4, 0, 0, 0, -1, 2, 0, 0, 0, 37, 5},
      {"a = 8: side", 0, 8, 0, 64, 0, 1, -1, 8, 0, 0, 0, -1, 2, 0, 0, 0, 50, 5},
      {"a = 12", 0, 8, 0, 64, 0, 1, -1, 12, 0, 0, 0, -1, 2, 0, 0, 0, 75, 5},
      {"a = 16: front", 0, 8, 0, 64, 0, 1, -1, 16, 0, 0, 0, -1, 2, 0, 0, 0, 100, 5},
      {"a folded: 20 against facing 4", 0, 8, 0, 64, 0, 1, -1, 20, 4, 0, 0, -1, 2, 0, 0, 0, 100, 5},
      {"a folded: 28 is 4 from behind", 0, 8, 0, 64, 0, 1, -1, 28, 0, 0, 0, -1, 2, 0, 0, 0, 37, 5},
      {"part 2", 0, 8, 0, 64, 0, 1, 2, 16, 0, 0, 0, -1, 2, 0, 0, 0, 25, 5},
      {"part 1 at the victim's experience", 0, 8, 0, 64, 0, 1, 1, 0, 0, 32768, 0, -1, 2, 0, 0, 0, 75, 5},
      {"attacker shift 10", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 10, 0, 0, 102400, 5},
      {"both shifts 10", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 10, 10, 0, 100, 5},
      {"defender shift 10", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 0, 10, 0, 0, 5},
      {"nobody's shot: no attacker shift", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 12, 10, 0, 0, 100, 5},
      {"shift 40 is taken as 31, kept to i32", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 40, 0, 0, INT32_MAX, 5},
      {"the test flag gives 0", 0, 8, 0, 64, 0, 1, 0, 0, 0, 0, 0, -1, 2, 0, 0, 1, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HIT_TYPE& h = g_name_tables.hit_types[0];
    h.mode = c.mode, h.falloff_step = c.step, h.value = c.value, h.range = c.range;
    // The side pair is set again for each row because one row replaces it. That row's pair has no
    // base and gains 192 at full experience: 192 x 100 >> 8 = 75.
    desc_.armour[0][1] = {128, 0};
    if (c.armour_experience) desc_.armour[0][1] = {0, 192};
    firer->experience = uint16_t(c.shooter_experience);
    // Owner 12 has no player entry, so its row puts the shift on player 0 instead, where it must
    // have no effect on a shot that belongs to nobody.
    g_players[c.owner < 12 ? c.owner : 0].damage_shift_a = uint32_t(c.attacker_shift);
    g_players[0].damage_shift_b = uint32_t(c.defender_shift);
    SHOT_RECORD shot = {};
    shot.description = &shot_;
    shot.damage = 100;
    shot.shooter = firer->id;
    shot.target = c.on_target ? victim->id : firer->id;
    shot.direction = uint8_t(c.direction);
    shot.owner = uint8_t(c.owner);
    // Seeds the synchronised state so that the next draw is exactly the row's roll. A roll equal
    // to the chance still hits, one above it misses.
    if (c.roll >= 0) random_set_states(state_where([&](uint32_t s) { return roll_of(s) == c.roll; }), 1);
    // No row expects 99, so the function has to write the explosion even when there is none.
    int explosion = 99;
    EXPECT_EQ(compute_hit_damage(victim, c.distance, c.facing, c.armour_experience, &desc_.armour, c.part, &shot,
                                 &explosion, c.test),
              c.damage);
    EXPECT_EQ(explosion, c.explosion);
    // Left in place, the shifts would change the damage of the rows that follow.
    g_players[c.owner < 12 ? c.owner : 0].damage_shift_a = 0;
    g_players[0].damage_shift_b = 0;
  }
}

TEST_F(HitDamage, LargeUnitsUseTheirFacingAndSizeSmallOnesTheFrontPair) {
  FIRE_DESC tank_desc("tank", true);
  tank_desc.radius = 10;
  set_armour(&tank_desc, {256, 0}, {128, 0}, {64, 0});
  set_armour(&desc_, {256, 0}, {128, 0}, {64, 0});
  // Facing 8 and shot direction 8 differ by 0, so the rear pair of 64 applies: 100 x 64 >> 8 = 25.
  // The radius of 10 cancels the 10 pixels to the hit point; with fall-off the loss would be 15
  // and the result 85 x 64 >> 8 = 21.
  FIRE_TANK* tank = unit_at<FIRE_TANK>(&tank_desc, 0, 300, 300, 8);
  FIRE_UNIT* soldier = shooter_at(0, 600, 300);
  SHOT_RECORD shot = {};
  shot.description = &shot_;
  shot.damage = 100;
  shot.direction = 8;   // along the tank's facing: from behind
  shot.owner = 2;
  shot.target_x = 310, shot.target_y = 300;   // 10 pixels off: inside its size
  int explosion = 0;
  EXPECT_EQ(tank->take_hit(&shot, &explosion, 0), 25);
  shot.target_x = 600;
  EXPECT_EQ(soldier->take_hit(&shot, &explosion, 0), 100) << "the front pair, whatever the direction";
}

TEST_F(UnitHits, NoDamageAfterArmourOrUnderTheTestFlagStillCountsTheHit) {
  FIRE_UNIT* victim = shooter_at(0, 300, 300);
  FIRE_UNIT* firer = shooter_at(2, 500, 300);
  desc_.radial_explosion = 4;
  // Two ways to a damage of 0 must end alike: armour that rounds it away, and the test flag
  // against armour that would let all 100 through.
  for (int test : {0, 1}) {
    SCOPED_TRACE(test);
    desc_.armour[0][0] = test ? DESC_PAIR{256, 0} : DESC_PAIR{2, 0};   // 2 x 100 >> 8 = 0
    victim->retaliation_target = nullptr;
    // These start values differ from what a counted hit leaves behind, so the checks below show
    // that the hit wrote them.
    victim->ticks_since_hit = 500;
    victim->last_hit_tick = 0;
    g_game.game_tick = 1000;
    SHOT_RECORD shot = {};
    shot.description = &shot_;
    shot.damage = 100;
    shot.shooter = firer->id;
    shot.target = victim->id;
    shot.owner = 2;
    shot.target_x = 300, shot.target_y = 300;
    EXPECT_EQ(hit_by_shot(victim, &shot, test), 4) << "the unit's own explosion, not the argument";
    EXPECT_EQ(victim->health, 100);
    EXPECT_EQ(victim->experience, 0);
    EXPECT_EQ(victim->ticks_since_hit, 0);
    EXPECT_EQ(victim->last_hit_tick, 1000u);
    EXPECT_EQ(victim->retaliation_target, firer);
    EXPECT_EQ(victim->retaliation_damage, 0);
    // Only a loss of health records the player who caused it.
    EXPECT_EQ(victim->last_damage, UNIT_OWNER_NOBODY);
  }
}

TEST_F(UnitHits, DamageGainsExperienceAndAWreckLosesHalf) {
  FIRE_UNIT* victim = shooter_at(0, 300, 300);
  FIRE_UNIT* firer = shooter_at(2, 500, 300);
  SHOT_RECORD shot = {};
  shot.description = &shot_;
  shot.damage = 1;
  shot.shooter = firer->id;
  shot.owner = 2;
  shot.target_x = 300, shot.target_y = 300;
  EXPECT_EQ(hit_by_shot(victim, &shot, 0), -1);
  EXPECT_EQ(victim->health, 99);
  EXPECT_EQ(victim->experience, 1) << "at least 1 experience for 1 damage";
  EXPECT_EQ(victim->last_damage, 2);
  EXPECT_EQ(victim->retaliation_damage, 1);
  // The pair counts in 256ths, so 512 is 2 a point: 30 damage adds 60 to the 1 already gained, and
  // the health falls from 99 to 69.
  desc_.hp_loss = {512, 0};   // 2 experience a point
  shot.damage = 30;
  hit_by_shot(victim, &shot, 0);
  EXPECT_EQ(victim->experience, 61);
  EXPECT_EQ(victim->health, 69);
  // A wreck: its decay counter loses half the damage, and nobody learns.
  victim->flags |= UF_DEAD;
  // For a wreck, health is the counter until its removal. 10 damage takes 5 off it, and 200 would
  // take 100 from the remaining 45, so it stops at 0.
  victim->health = 50;
  shot.damage = 10;
  hit_by_shot(victim, &shot, 0);
  EXPECT_EQ(victim->health, 45);
  EXPECT_EQ(victim->experience, 61);
  shot.damage = 200;
  hit_by_shot(victim, &shot, 0);
  EXPECT_EQ(victim->health, 0);
}

TEST_F(UnitHits, Speech2OnlyMoreThan200TicksAfterTheLastHit) {
  SOUND_SCHEME hit_speech{}, alert_speech{};
  desc_.sounds.events[0][2].sound.scheme = &hit_speech;
  FIRE_UNIT* victim = shooter_at(0, 300, 300);
  FIRE_UNIT* firer = shooter_at(2, 500, 300);
  victim->experience = 0;
  SHOT_RECORD shot = {};
  shot.description = &shot_;
  shot.damage = 0;
  shot.shooter = firer->id;
  shot.owner = 2;
  shot.target_x = 300, shot.target_y = 300;
  std::vector<int> said;
  // The gap is measured from the last hit, not from the last speech or alert: 1401 is 401 ticks
  // after the alert at 1000 but only 201 after the silent hit at 1200, so the speech returns and
  // the alert does not.
  for (uint32_t t : {1000u, 1100u, 1200u, 1401u, 1402u}) {
    g_game.game_tick = t;
    heard_.clear();
    forget_alerts();
    hit_by_shot(victim, &shot, 0);
    // One number holds both results, units for the sounds heard and tens for the alert, so 11
    // means both and 1 the speech alone.
    said.push_back(int(heard_.size()) + 10 * int(alerted()));
  }
  EXPECT_EQ(said, (std::vector<int>{11, 0, 0, 1, 0})) << "the alert only more than 300 ticks on";
  (void)alert_speech;
}

TEST_F(UnitHits, BelowHalfHealthACoinMaySaySpeech3) {
  SOUND_SCHEME hurt{};
  desc_.sounds.events[0][3].sound.scheme = &hurt;
  g_game.game_tick = 1000;   // past the cool-downs of the placement
  for (int bit : {0, 1}) {
    SCOPED_TRACE(bit);
    FIRE_UNIT* u = shooter_at(0, 300, 300);
    heard_.clear();
    // Seeded after the unit is placed, so that the draw in damage_unit is the one chosen. The coin
    // is bit 16: 0 speaks, 1 stays silent.
    random_set_states(state_where([&](uint32_t s) { return int(s >> 16 & 1) == bit; }), 1);
    damage_unit(u, -60, 0, 2);
    EXPECT_EQ(u->health, 40);
    EXPECT_EQ(heard_.size(), bit ? 0u : 1u);
    heard_.clear();
    // A sixteenth of 100 is 6, so a loss of 5 is too small to speak about even though the unit is
    // still below half its health.
    damage_unit(u, -5, 0, 2);
    EXPECT_TRUE(heard_.empty()) << "a loss of a sixteenth or less says nothing";
    delete_unit(u);
  }
}

TEST_F(UnitHits, HealingStopsAtTheMaximum) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  u->health = 90;
  // A positive change heals: 90 + 50 is cut to the maximum of 100. Owner 12 stands for nobody, and
  // experience has its own ceiling of 32768.
  damage_unit(u, 50, 0, 12);
  EXPECT_EQ(u->health, 100);
  EXPECT_EQ(u->last_damage, UNIT_OWNER_NOBODY);
  EXPECT_EQ(u->add_experience(40000), 32768);
}

// A game mode that keeps the units reported destroyed.
struct DEATHS : cgame {
  // Holds an entry for each report, so a unit reported twice would show up twice.
  std::vector<UNIT*> destroyed;
  void unit_destroyed(UNIT* unit) override { destroyed.push_back(unit); }
};

// Gives the dying unit something for every consequence of death: a crewman who can survive, an
// explosion that throws one fragment, and a sound. The tests count the crew's units, the waiting
// shots and the sounds heard.
class UnitDeath : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    // The survivor code turns away types that are not soldiers, so the crew description needs its
    // class bits.
    crew_.flags |= SOLDIER_DESC_CLASS_BIT | GUNER_DESC_CLASS_BIT;
    crew_.health = 40;
    crew_.ammo1 = 20;
    desc_.crew_unit = &crew_;
    desc_.crew_number = 1;
    // A base of 256 lies above any byte from 0 to 255, so the crewman survives whatever is drawn.
    desc_.crew_experience = {256, 0};
    boom_.fragment_shot = &shot_;
    boom_.fragment_count = {1, 0};
    boom_.fragment_chance = 255;
    desc_.death_explosion = &boom_;
    desc_.death_sound.scheme = &death_sound_;
  }
  void TearDown() override {
    // The crew and explosion descriptions are members of this class and are destroyed before the
    // base's desc_, so its pointers to them are cleared first.
    desc_.crew_unit = nullptr;
    desc_.death_explosion = nullptr;
    CombatTest::TearDown();
  }
  int soldiers() const {
    int n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) n += u->description == &crew_;
    return n;
  }

  units_test::TEST_DESC crew_{"crew", "guner"};
  EXPL_DESC boom_{"boom"};
  SOUND_SCHEME death_sound_{};
};

TEST_F(UnitDeath, DeathFlagsAsATable) {
  struct Case {
    int flags;
    int survivors, explosion, sound;
  };
  // The flags switch off one consequence each: 2 the survivors, 4 the explosion, 8 the sound, and
  // 14 all three. Death itself and the report to the game mode happen in all rows.
  for (const Case& c : {Case{0, 1, 1, 1}, {2, 0, 1, 1}, {4, 1, 0, 1}, {8, 1, 1, 0}, {14, 0, 0, 0}}) {
    SCOPED_TRACE(c.flags);
    // Removes the wreck and survivor of the row before, which would otherwise be counted again and
    // stand on the same spot.
    free_units();
    heard_.clear();
    DEATHS mode;
    g_game.game_mode = &mode;
    FIRE_UNIT* u = shooter_at(0, 300, 300);
    u->flags |= UF_SELECTED | UF_COMMAND_MARK | (5u << UF_HIGHLIGHT_SHIFT);
    u->mis_group = 7;
    u->experience = 1000;
    const int waiting = shots_waiting();
    damage_unit(u, -500, c.flags, 2);
    EXPECT_TRUE(u->flags & UF_DEAD);
    EXPECT_EQ(u->flags & (UF_SELECTED | UF_COMMAND_MARK | UF_HIGHLIGHT_MASK), 0);
    EXPECT_EQ(u->health, 100) << "the wreck's counter starts at the maximum";
    EXPECT_EQ(u->last_damage, 2);
    EXPECT_EQ(soldiers(), c.survivors);
    EXPECT_EQ(shots_waiting() > waiting, bool(c.explosion));
    EXPECT_EQ(heard_.size(), size_t(c.sound));
    EXPECT_EQ(mode.destroyed, (std::vector<UNIT*>{u})) << "the game mode counts it once";
    if (c.survivors) {
      // New units go to the head of the list, so the survivor comes before the wreck it left.
      UNIT* s = g_unit_table.first;
      EXPECT_EQ(s->description, &crew_);
      EXPECT_EQ(s->owner, 0);
      EXPECT_EQ(s->mis_group, 7);
      EXPECT_EQ(s->experience, 1000);
      // A survivor starts with at least half of the crew's 40 health but less than all of it.
      // Owner, group and experience come from the dead unit.
      EXPECT_GE(s->health, 20);
      EXPECT_LT(s->health, 40);
      EXPECT_EQ(s->last_damage, 2);
      EXPECT_EQ(s->orders.entries[s->orders.head].code, ORDER_ADVANCE);
    }
    // The mode is a local of the loop body, so the global pointer must be cleared before it goes.
    g_game.game_mode = nullptr;
  }
}

// The largest survivor count a description may hold fills the 4 x 4 quarters around the
// wreck and no more.
TEST_F(UnitDeath, AtMostSixteenSurvivors) {
  desc_.crew_number = CREW_SURVIVORS_MAX;
  desc_.crew_experience = {1 << 20, 0};   // every byte survives
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  damage_unit(u, -500, 0, 2);
  EXPECT_EQ(soldiers(), 16);
}

TEST_F(UnitDeath, SurvivorsTakeTheNearestFreeQuarter) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);   // quarter grid (18, 18) holds 300
  // Quarter (18, 18), centre (296, 296), is taken: (19, 18) and (18, 19) are as near, and
  // the first found in row order wins.
  g_map.occupancy[map_cell_index(9, 9)] |= 0xFu;
  // A cell has 2 x 2 quarters of 16 pixels with four occupancy bits each, and 0xF fills the first.
  // Quarter 19 has its centre at 19 x 16 + 8 = 312, which is where the man is expected.
  spawn_crew_survivor(u, &crew_);
  UNIT* s = g_unit_table.first;
  ASSERT_EQ(s->description, &crew_);
  EXPECT_EQ(s->pixel_x(), 312);
  EXPECT_EQ(s->pixel_y(), 296);
  g_map.occupancy[map_cell_index(9, 9)] = 0;
  spawn_crew_survivor(u, &crew_);
  EXPECT_EQ(g_unit_table.first->pixel_x(), 296) << "free again: the nearest quarter";
}

TEST_F(UnitDeath, NoSurvivorWithoutAFreeQuarterForNobodyOrAtTheLimit) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  // Cells 8 to 10 hold quarters 16 to 21 both ways, which covers the whole 4 x 4 search around
  // quarter (18, 18).
  for (int y = 8; y <= 10; ++y)
    for (int x = 8; x <= 10; ++x) g_map.occupancy[map_cell_index(x, y)] = 0xFFFF;
  spawn_crew_survivor(u, &crew_);
  EXPECT_EQ(soldiers(), 0) << "no free quarter";
  // With the ground free again, the refusals below cannot be put down to a lack of room.
  std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
  FIRE_UNIT* nobodys = shooter_at(12, 300, 300);
  spawn_crew_survivor(nobodys, &crew_);
  EXPECT_EQ(soldiers(), 0) << "owner 12";
  spawn_crew_survivor(u, &desc_);
  EXPECT_EQ(soldiers(), 0) << "not a soldier type";
  for (int n = 1; n <= 1022; ++n)
    if (!g_unit_table.units[n]) g_unit_table.units[n] = u;   // every number of player 0 taken
  spawn_crew_survivor(u, &crew_);
  // Takes back only the borrowed entries and keeps the one under the unit's own number, so the
  // table again holds it once.
  for (int n = 1; n <= 1022; ++n)
    if (g_unit_table.units[n] == u && n != u->id) g_unit_table.units[n] = nullptr;
  EXPECT_EQ(soldiers(), 0) << "at the unit limit";
  error_report_trace_reset();
}

TEST_F(UnitDeath, AWreckDecaysWithChanceAQuarterAndIsDeletedAt0AndStaysSeen) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  // Survivors would keep the unit count above 0 and the loop running, so the death leaves nothing
  // but the wreck.
  desc_.crew_unit = nullptr;
  desc_.death_explosion = nullptr;
  kill_unit(u, 0, 2);
  u->health = 3;
  u->team_sight = 0x02;
  g_map.fog[map_cell_index(9, 9)] = 0x01;
  u->update_visibility();
  // The 0x01 from the fog is added to the 0x02 already there, whereas a living unit's sight is
  // replaced by what the fog says now.
  EXPECT_EQ(u->team_sight, 0x03) << "a wreck once seen stays seen";
  int ticks = 0;
  // The bound ends the loop should the wreck not go away. Losing 3 health at a chance of a quarter
  // takes more than 3 ticks here, and after the loop the unit is deleted and may not be touched.
  while (unit_count() > 0 && ticks < 1000) {
    g_game.game_tick = uint32_t(++ticks);
    update_units();
  }
  EXPECT_EQ(unit_count(), 0);
  EXPECT_GT(ticks, 3);
}

}  // namespace
}  // namespace combat_test
