// The unit description root and its bases: generic keys and their refusals, sounds by
// rank, class bits and boarding answers per keyword, weapon blocks and finish.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/world/descriptions/units/unit_desc_fixture.h"

namespace {

using unit_desc_fixture::UnitDescTest;

// Adds nothing to the base fixture; the empty class gives the tests of single keys a suite name of
// their own, apart from the tests of finish().
class UnitDescKeys : public UnitDescTest {};

// These are the values a description keeps for each key its file leaves out, so changing one
// changes every such unit. The alarm range of 5 and 1 is also what finish() builds on in
// SoldierRunSpeedsAndTheGunersAlarmRange, which expects 5 + 3 and 1 + 2.
TEST_F(UnitDescKeys, DefaultsWithoutAnyKey) {
  ART_DESC* d = make<ART_DESC>("plain");
  EXPECT_EQ(d->health, 1);
  EXPECT_EQ(d->sight.base, 1);
  EXPECT_EQ(d->sight.increment, 1);
  EXPECT_EQ(d->alarm_range.base, 5);
  EXPECT_EQ(d->alarm_range.increment, 1);
  EXPECT_EQ(d->scan_delay, -1);
  EXPECT_EQ(d->camouflage, 0);
  EXPECT_EQ(d->score_class, 100);
  EXPECT_EQ(d->para_animation, 8);
  EXPECT_EQ(d->armour[5][2].base, 256);
  EXPECT_EQ(d->armour[5][2].increment, 0);
}

// One line each: accepted or refused, and what it stores.
TEST_F(UnitDescKeys, GenericKeyLines) {
  // The check may stay empty and is then skipped, as it is for the refused lines. It takes the
  // base type, so a row can read the fields every unit has but none that belong to one class.
  struct CASE {
    const char* line;
    int accepted;
    std::function<void(const UNIT_DESC*)> check;
    const char* report = nullptr;   // a refused line's report, when it makes one
  };
  // Several keys take two full values and store the first with the difference. "sight 40 0" is
  // first brought into 1 .. 31, giving 31 and 1, hence the increment 1 - 31 = -30. Fractions are
  // stored in 256ths: "reload1 3 1.5" gives 1.5 x 256 = 384. The count in a "to few params" report
  // includes the key, so "sight 40" has 2. Ranks count from 1 in a line and from 0 in the arrays.
  // The 43 characters of the name are cut to 39.
  const CASE cases[] = {
      {"sight 40 0", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->sight.base, 31); EXPECT_EQ(d->sight.increment, -30); }},
      {"sight 40", 0, nullptr, "to few params (2) for sight"},
      {"camouflage german", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->camouflage, 1); }},
      {"camouflage 13", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->camouflage, 15); }},
      {"camouflage 14", 0, nullptr},
      {"camouflage 0", 0, nullptr},
      {"armor bullet 0 256 128 128 300 -5", 1,
       [](const UNIT_DESC* d) {
         // Armour is stored as 256 minus the given value, after the value is brought into 0 ..
         // 256. The pair 0 256 becomes 256 and 0, so the increment is -256. The pair 300 -5 is
         // first cut to 256 and 0, which gives base 0 and increment 256. The default base of 256
         // therefore stands for a given value of 0.
         EXPECT_EQ(d->armour[0][0].base, 256);
         EXPECT_EQ(d->armour[0][0].increment, -256);
         EXPECT_EQ(d->armour[0][1].base, 128);
         EXPECT_EQ(d->armour[0][1].increment, 0);
         EXPECT_EQ(d->armour[0][2].base, 0);
         EXPECT_EQ(d->armour[0][2].increment, 256);
       }},
      {"armor rocket 1 2 3 4 5 6", 0, nullptr},
      {"attackpref t12 7", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->attack_pref[12], 7); }},
      {"attackpref nothing 7", 0, nullptr},
      {"alarmrange 4 10", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->alarm_range.base, 4); EXPECT_EQ(d->alarm_range.increment, 6); }},
      {"reload1 3 1.5", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->refill_cost[0], 3); EXPECT_EQ(d->refill_time[0], 384); }},
      {"expa_loosehp 1 2", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->hp_loss.base, 256); EXPECT_EQ(d->hp_loss.increment, 256); }},
      {"expa_loosehp 1e30 -1e30", 1,
       [](const UNIT_DESC* d) { EXPECT_EQ(d->hp_loss.base, INT32_MAX) << "saturated, not undefined"; }},
      {"mech 5", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->whole_cell_flag(), 1); }},
      {"dirboomtype none", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->directed_explosion, -2); }},
      {"radboomtype small", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->radial_explosion, 1); }},
      {"seltype gun", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->selection_type, 1); }},
      {"scoretype avia", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->score_class, 3); }},
      {"scoretype boat", 0, nullptr},
      {"crew_number 16", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->crew_number, 16); }},
      {"crew_number 2000000000", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->crew_number, 16); },
       "crew_number 2000000000 of keys outside 0 .. 16\n"},
      {"crew_number -3", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->crew_number, 0); },
       "crew_number -3 of keys outside 0 .. 16\n"},
      {"crew_ver 1.5", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->crew_experience.base, 384); }},
      {"paraani 9", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->para_animation, 9); }},
      {"paraani 10", 0, nullptr},
      {"sayselect 0 click", 0, nullptr},
      {"sayselect 5 click", 0, nullptr},
      {"sayack 1 jump click", 0, nullptr},
      {"sayack 5 move click", 0, nullptr},
      {"scream 0 10 underattack click", 0, nullptr},
      {"scream 1 10 asleep click", 0, nullptr},
      {"scream 1 10 outofammo click", 1, [](const UNIT_DESC* d) { EXPECT_EQ(d->sounds.events[0][4].value, 10); }},
      {"name 0123456789012345678901234567890123456789ABC", 1,
       [](const UNIT_DESC* d) { EXPECT_EQ(std::string(d->display_name), "012345678901234567890123456789012345678"); }},
      {"fly 1", 0, nullptr},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.line);
    // The trace is cleared for each line, since the count and the last report looked at below must
    // come from this line alone.
    error_report_trace_reset();
    ART_DESC* d = make<ART_DESC>("keys");
    EXPECT_EQ(line(d, c.line), c.accepted);
    if (c.check) c.check(d);
    // A refused line without an expected report is not checked for one. An accepted line without
    // one must be silent, which is how a value that was cut to its range (reported) differs from
    // one taken as given.
    if (c.report) {
      EXPECT_EQ(last_report(), c.report);
    } else if (c.accepted) {
      EXPECT_EQ(error_report_trace().count, 0u);
    }
    // The next line starts from a new description under the same name, so no stored value carries
    // over from one row to another.
    free_desc_collection(&g_units);
  }
}

// The lines act on one description in turn, so each expectation depends on the lines before it. A
// block number in a key counts from 1: shot1 is weapons[0].
TEST_F(UnitDescKeys, WeaponBlockLines) {
  GUNER_DESC* d = make<GUNER_DESC>("rifle");
  const WEAPON_RECORD& w = d->weapons[0];
  EXPECT_EQ(w.ammo_counter, 0);
  EXPECT_EQ(w.ammo_per_shot, 32767) << "no useammo";
  EXPECT_TRUE(line(d, "shot1_delay 12 30"));
  // The delay still needs its second number, as the refused "shot1_delay 12" shows, but 30 leaves
  // no trace in the increment. The range key differs: 96 160 stores the difference, 64.
  EXPECT_EQ(w.delay.base, 12);
  EXPECT_EQ(w.delay.increment, 0) << "the same delay at every experience";
  EXPECT_FALSE(line(d, "shot1_delay 12"));
  EXPECT_TRUE(line(d, "shot1_range 96 160"));
  EXPECT_EQ(w.range.increment, 64);
  // The counter is stored one lower than it is written, so 2 becomes 1, and 3 is already out of
  // range. A weapon that uses no ammunition has 32767 per shot; both "none" and a counter of 0
  // lead there, and the 9 given after the 0 is dropped.
  EXPECT_TRUE(line(d, "shot1_useammo 2 5"));
  EXPECT_EQ(w.ammo_counter, 1);
  EXPECT_EQ(w.ammo_per_shot, 5);
  EXPECT_TRUE(line(d, "shot1_useammo none"));
  EXPECT_EQ(w.ammo_counter, 0);
  EXPECT_EQ(w.ammo_per_shot, 32767);
  EXPECT_TRUE(line(d, "shot1_useammo 0 9"));
  EXPECT_EQ(w.ammo_per_shot, 32767);
  EXPECT_FALSE(line(d, "shot1_useammo 3 1"));
  EXPECT_FALSE(line(d, "shot1_useammo lots 1"));
  EXPECT_FALSE(line(d, "shot3_range 1 2")) << "a guner has blocks 1 and 2";
  EXPECT_FALSE(line(d, "shot1_id nothing")) << "an unknown shot";
}

// Sounds are given for single ranks, and finish() fills the gaps from the rank below. The volumes
// serve as marks that show which line each rank ended up with.
TEST_F(UnitDescKeys, SoundsByRank) {
  ART_DESC* d = make<ART_DESC>("talker");
  g_units.first = d;
  // Without a sound device every scheme name is silence; mark the entries by volume.
  ASSERT_TRUE(line(d, "sayselect 1 click 0.25"));
  ASSERT_TRUE(line(d, "sayselect 3 click 0.75"));
  ASSERT_TRUE(line(d, "sayack 1 move click 0.5"));
  ASSERT_TRUE(line(d, "gun_sayselect 2 click 0.4"));
  EXPECT_FLOAT_EQ(d->sounds.ack[0][1].volume, 0.5f);
  EXPECT_FLOAT_EQ(d->sounds.ack[0][10].volume, 0.5f) << "move sets 1 and 10";
  // Copies: the sound references are packed.
  auto scheme = [](const SOUND_REF& ref) -> SOUND_SCHEME* { return ref.scheme; };
  // Before finish() a rank without a line holds the marker SOUND_NOT_GIVEN, which is distinct from
  // a null scheme. finish() needs that difference to tell a gap from a sound that was given but is
  // silent.
  EXPECT_EQ(scheme(d->sounds.select[1]), SOUND_NOT_GIVEN);
  // The refusal is not final: once the missing file line has been read, the same description
  // passes finish().
  ASSERT_EQ(d->finish(), 0) << "no graphics file";
  ASSERT_TRUE(line(d, "file talker"));
  ASSERT_EQ(d->finish(), 1);
  // Ranks 1 and 3 were given 0.25 and 0.75; rank 2 copies rank 1 and rank 4 copies rank 3. The
  // single acknowledgement given for rank 1 reaches all four ranks.
  const float expected[4] = {0.25f, 0.25f, 0.75f, 0.75f};
  for (int r = 0; r < 4; ++r) {
    EXPECT_FLOAT_EQ(d->sounds.select[r].volume, expected[r]) << "rank " << r + 1;
    EXPECT_FLOAT_EQ(d->sounds.ack[r][10].volume, 0.5f) << "rank " << r + 1;
    // No line ever set entry 6, so there is nothing to copy up, yet the marker must still be gone
    // at every rank.
    EXPECT_NE(scheme(d->sounds.ack[r][6]), SOUND_NOT_GIVEN);
  }
  // The gun's only sound was given for rank 2. Copying goes upwards only, so rank 1 ends as null
  // while rank 4 gets the 0.4.
  EXPECT_EQ(scheme(d->gun_sounds.select[0]), nullptr);
  EXPECT_FLOAT_EQ(d->gun_sounds.select[3].volume, 0.4f) << "gun sounds are copied up too";
}

// Every keyword of units makes its class; the flags word holds the bit of every class of
// its chain; the boarding answers follow the class.
TEST_F(UnitDescKeys, ClassBitsAndBoardingPerKeyword) {
  // Builds the expected flags word from class numbers: {0, 27} gives 1 + (1 << 27) = 0x08000001.
  // Listing the whole chain makes a class that loses the bit of one of its bases fail here.
  auto bits = [](std::initializer_list<int> list) {
    uint32_t v = 0;
    for (int b : list) v |= 1u << b;
    return v;
  };
  // The two "returns" columns are the answers of can_return for counts of 2 and 0. They differ for
  // the towed guns, which return with two but not with none.
  struct CASE {
    const char* keyword;
    uint32_t flags;
    int queued, capacity, takes_soldier, enters_furg, returns_with_two, returns_with_none;
  };
  const CASE cases[] = {
      {"tank", bits({0, 1, 2, 3, 4, 5}), 1, 0, 0, 0, 1, 1},
      {"tank2", bits({0, 1, 2, 3, 4, 5, 6}), 1, 0, 0, 0, 1, 1},
      {"mzenit", bits({0, 1, 2, 3, 4, 5, 7}), 1, 0, 0, 0, 1, 1},
      {"apc", bits({0, 1, 2, 3, 4, 5, 8}), 1, 6, 1, 0, 1, 1},
      {"samo", bits({0, 1, 2, 3, 4, 9}), 1, 0, 0, 0, 1, 1},
      {"furg", bits({0, 1, 2, 3, 10}), 1, 6, 1, 0, 1, 1},
      {"katya", bits({0, 1, 2, 3, 12}), 1, 0, 0, 0, 1, 1},
      {"gruz", bits({0, 1, 2, 3, 13}), 1, 0, 0, 0, 1, 1},
      {"jeep", bits({0, 1, 2, 3, 14}), 1, 4, 1, 0, 1, 1},
      {"atg", bits({0, 1, 2, 15, 16}), 1, 2, 1, 0, 1, 0},
      {"szenit", bits({0, 1, 2, 15, 16, 17}), 1, 2, 1, 0, 1, 0},
      {"gaub", bits({0, 1, 2, 15, 18}), 1, 2, 1, 0, 1, 0},
      {"guner", bits({0, 19, 20, 21, 22}), 1, 0, 0, 1, 1, 1},
      {"art", bits({0, 19, 20, 21, 23}), 1, 0, 0, 1, 1, 1},
      {"machine", bits({0, 19, 24}), 0, 1, 1, 1, 0, 0},
      {"para", bits({0, 19, 25}), 0, 0, 0, 0, 0, 0},
      {"crate", bits({0, 19, 26}), 0, 0, 0, 0, 0, 0},
      {"house", bits({0, 27}), 0, 0, 0, 0, 0, 0},
  };
  // Both partners live through the whole loop, which is why each probe is deleted by itself and
  // the collection is not freed between rows.
  ART_DESC* soldier = make<ART_DESC>("soldier");
  FURG_DESC* van = make<FURG_DESC>("van");
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.keyword);
    UNIT_DESC* d = static_cast<UNIT_DESC*>(g_units.create_desc(c.keyword, "probe"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, c.flags);
    // The result is left unchecked, since the same line goes to every class. Its effect shows in
    // the capacity: apc and furg hold the 6 they were given, a jeep only 4, and the towed guns 2.
    line(d, "stock 6");
    EXPECT_EQ(d->can_be_queued(), c.queued);
    EXPECT_EQ(d->capacity(), c.capacity);
    EXPECT_EQ(d->may_take(soldier), c.takes_soldier);
    // The answer of may_enter is compared as true or false, so a nonzero value other than 1 also
    // passes.
    EXPECT_EQ(d->may_enter(van) != 0, c.enters_furg != 0);
    EXPECT_EQ(d->can_return(2), c.returns_with_two);
    EXPECT_EQ(d->can_return(0), c.returns_with_none);
    desc_delete(d);
  }
  // The van also takes emplacements; a soldier enters a house but a house takes only guners.
  MACHINE_DESC* mg = make<MACHINE_DESC>("mg");
  // may_enter and may_take are separate answers and can disagree: the soldier would enter the
  // house, but the house refuses him. A caller that asks only one side gets half of the rule.
  HOUSE_DESC* house = make<HOUSE_DESC>("house");
  GUNER_DESC* rifle = make<GUNER_DESC>("rifle");
  EXPECT_EQ(van->may_take(mg), 1);
  EXPECT_EQ(soldier->may_enter(house), 1);
  EXPECT_EQ(house->may_take(soldier), 0);
  EXPECT_EQ(house->may_take(rifle), 1);
}

TEST_F(UnitDescKeys, StocksAreCappedAndMzenitsAirWeaponTakesBlockTwo) {
  APC_DESC* apc = make<APC_DESC>("apc");
  FURG_DESC* van = make<FURG_DESC>("van");
  JEEP_DESC* jeep = make<JEEP_DESC>("jeep");
  EXPECT_TRUE(line(apc, "stock 12"));
  EXPECT_TRUE(line(van, "stock 12"));
  EXPECT_TRUE(line(jeep, "stock 6"));
  EXPECT_EQ(apc->capacity(), 8);
  EXPECT_EQ(van->capacity(), 10);
  EXPECT_EQ(jeep->capacity(), 4);
  EXPECT_FALSE(line(van, "stock")) << "the van's stock checks its count";

  // The list names each shot by keyword and name, and each has a file of its own, here empty. The
  // shots must be written, mounted and loaded before the shot1_id and shot2_id lines, because a
  // name that is not found refuses the line.
  write("shots/shots", "invis gun\ninvis flak\n");
  write("shots/gun", "");
  write("shots/flak", "");
  mount();
  ASSERT_EQ(load_desc_collection(&g_shots), 1) << last_report();
  MZENIT_DESC* m = make<MZENIT_DESC>("mzenit");
  EXPECT_TRUE(lines(m, {"shot1_id gun", "shot2_id flak"}));
  EXPECT_STREQ(reinterpret_cast<DESC*>(m->weapons[0].shot)->name, "gun");
  EXPECT_EQ(m->weapons[1].shot, nullptr) << "the armour's block 2 stays empty";
  EXPECT_STREQ(reinterpret_cast<DESC*>(m->air_weapon.shot)->name, "flak");
}

// The same key is read in two ways. For the tank "movespeed 2 0.5" stores 0.5 x 256 = 128 as the
// increment. For the soldier "movespeed 2 2.5" stores (2.5 - 2) x 256 = 128. Moving a line from
// one class to the other changes its meaning.
TEST_F(UnitDescKeys, EngineAndSoldierSpeedKeys) {
  TANK_DESC* tank = make<TANK_DESC>("tank");
  EXPECT_EQ(tank->mover_mode(), 0);
  EXPECT_TRUE(lines(tank, {"engine whell", "movespeed 2 0.5"}));
  EXPECT_EQ(tank->mover_mode(), 1);
  EXPECT_EQ(tank->move_speed.base, 512);
  EXPECT_EQ(tank->move_speed.increment, 128) << "the engine's second value is the increment itself";
  EXPECT_FALSE(line(tank, "engine hover"));
  GUNER_DESC* g = make<GUNER_DESC>("g");
  EXPECT_TRUE(line(g, "movespeed 2 2.5"));
  EXPECT_EQ(g->move_speed.increment, 128) << "the soldier's second value is the full value";
  // A line holds one pair or two, standing first and then crouching, so 4 or 6 tokens pass and 5
  // are refused. Each pair stores a difference: 10 20 gives increment 10, and 30 45 gives 15.
  EXPECT_TRUE(line(g, "anispeed fire 10 20"));
  EXPECT_EQ(g->anim_speed[1][0].increment, 10);
  EXPECT_EQ(g->anim_speed[1][1].base, 0) << "4 tokens set only the standing pair";
  EXPECT_FALSE(line(g, "anispeed fire 10 20 30"));
  EXPECT_EQ(last_report(), "to few params (5) for anispeed");
  EXPECT_TRUE(line(g, "anispeed die 10 20 30 45"));
  EXPECT_EQ(g->anim_speed[4][1].increment, 15);
  EXPECT_FALSE(line(g, "anispeed dance 1 2"));
  // The sequences by name: stop 0, fire 1, run 2, throw 3, die 4.
  for (const char* name : {"stop", "fire", "run", "throw", "die"}) {
    ASSERT_TRUE(line(g, std::string("anispeed ") + name + " 7 7"));
    EXPECT_EQ(g->anim_speed[soldier_sequence_index(name)][0].base, 7) << name;
  }
  EXPECT_EQ(soldier_sequence_index("throw"), 3);
  EXPECT_EQ(soldier_sequence_index("Stop"), -1) << "lower-case names only";
  // "never" is stored as 65535, the top of 16 bits, so it works as a threshold like any other
  // number; 0 is the opposite end.
  EXPECT_TRUE(line(g, "cancrouchexpa never"));
  EXPECT_EQ(g->crouch_experience, 65535);
  EXPECT_TRUE(line(g, "cancrouchexpa 0"));
  EXPECT_EQ(g->crouch_experience, 0);
}

// Holds the tests of what finish() derives from the lines read before it and what it refuses.
class UnitDescFinish : public UnitDescTest {};

TEST_F(UnitDescFinish, CrushingRangeAndAlarmRangeOfTheArmour) {
  struct CASE {
    const char* movespeed;
    int32_t base, increment;
  };
  // Without a davirange line the crushing range is the move speed divided by 32: 2 is stored as
  // 512 and gives 16, and the increment 256 gives 8. The third row pins the rounding: -0.390625 is
  // stored as -100, and -100 / 32 is cut towards zero to -3, where a shift would give -4.
  const CASE cases[] = {{nullptr, 0, 0}, {"movespeed 2 1", 16, 8}, {"movespeed -0.390625 0", -3, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.movespeed ? c.movespeed : "no movespeed");
    TANK_DESC* tank = make<TANK_DESC>("tank");
    ASSERT_TRUE(line(tank, "file tank"));
    if (c.movespeed) {
      ASSERT_TRUE(line(tank, c.movespeed));
    }
    ASSERT_EQ(tank->finish(), 1);
    EXPECT_EQ(tank->crush_range.base, c.base);
    EXPECT_EQ(tank->crush_range.increment, c.increment);
    free_desc_collection(&g_units);
  }
  TANK_DESC* tank = make<TANK_DESC>("tank");
  // A davirange line takes the place of the derived value. The weapon's range counts 32 to a cell:
  // 320 / 32 = 10 is added to the alarm range of 4. The 80 between 320 and 400 adds nothing to the
  // increment, which stays 6 - 4 = 2.
  ASSERT_TRUE(lines(tank, {"file tank", "davirange 3 5", "shot1_range 320 400", "alarmrange 4 6"}));
  ASSERT_EQ(tank->finish(), 1);
  EXPECT_EQ(tank->crush_range.base, 3);
  EXPECT_EQ(tank->alarm_range.base, 14) << "range 320 adds 10 cells";
  EXPECT_EQ(tank->alarm_range.increment, 2) << "the increment stays";
}

TEST_F(UnitDescFinish, SoldierRunSpeedsAndTheGunersAlarmRange) {
  GUNER_DESC* g = make<GUNER_DESC>("g");
  // The -1 leaves the run animation to be worked out from the movement, a sixteenth of the stored
  // speed. Standing, 2 and 2.25 are 512 and +64, giving 32 and 4; crouching, 1 and 1.125 are 256
  // and +32, giving 16 and 2. Unlike the tank, the guner's range also raises the alarm increment:
  // (160 - 96) / 32 = 2.
  ASSERT_TRUE(lines(g, {"file g", "movespeed 2 2.25", "crouchmovespeed 1 1.125", "anispeed run -1 0 -1 0",
                        "shot1_range 96 160"}));
  ASSERT_EQ(g->finish(), 1);
  EXPECT_EQ(g->anim_speed[2][0].base, 32);
  EXPECT_EQ(g->anim_speed[2][0].increment, 4);
  EXPECT_EQ(g->anim_speed[2][1].base, 16);
  EXPECT_EQ(g->anim_speed[2][1].increment, 2);
  EXPECT_EQ(g->alarm_range.base, 5 + 3);
  EXPECT_EQ(g->alarm_range.increment, 1 + 2);
}

TEST_F(UnitDescFinish, EngineerTruckListsAndSpeeds) {
  // The crew comes first because "art crew" looks the name up and checks its class when the line
  // is read.
  ART_DESC* crew = make<ART_DESC>("crew");
  ASSERT_TRUE(lines(crew, {"anispeed throw 40 50 60 70"}));
  GRUZ_DESC* g = make<GRUZ_DESC>("gruz");
  // ez2 is given before ez1 on purpose: the joined list must hold the ez1 entries first whatever
  // the order of the lines. The work animations name a pair of the crew's speeds, numbered
  // sequence x 2 plus 1 for crouching, so standing throw is 3 x 2 = 6. A third number, like the
  // 33, replaces the crew's speed.
  ASSERT_TRUE(lines(g, {"file gruz", "art crew", "ez2 7 8 9", "ez1 3 4", "anireload 1 6", "anibuildez1 2 7 33",
                        "ammoregendelay 1 3 2 5", "ez1buildtime 10 25"}));
  EXPECT_FALSE(line(g, "anifixmost 3 1")) << "part 3";
  EXPECT_FALSE(line(g, "anifixmost 1 10")) << "animation 10: the crew has 10 pairs";
  ASSERT_EQ(g->finish(), 1);
  EXPECT_EQ(g->ez1_count, 2);
  EXPECT_EQ(g->ez2_count, 3);
  const uint8_t lists[5] = {3, 4, 7, 8, 9};
  EXPECT_EQ(memcmp(g->obstacles, lists, 5), 0);
  EXPECT_EQ(g->work[0][0].speed, 40) << "throw standing: pair 6";
  EXPECT_EQ(g->work[1][1].speed, 33);
  EXPECT_EQ(g->work[4][0].speed, 0) << "pair 0 of the crew";
  EXPECT_EQ(g->ammo_regen[0].base, 256);
  EXPECT_EQ(g->ammo_regen[1].increment, 768);
  EXPECT_EQ(g->build_time[0].increment, 15);
  std::string many = "ez2";
  // Two ez1 entries and 31 new ez2 entries make 33, one more than the shared 32 bytes hold.
  for (int i = 0; i < 31; ++i) many += " 1";
  EXPECT_FALSE(line(g, many)) << "ez1 and ez2 share 32 bytes";
}

// Each description refused at finish would later dereference null, divide by zero or
// never end.
TEST_F(UnitDescFinish, RefusedAtFinish) {
  struct CASE {
    const char* keyword;
    std::vector<std::string> lines;
  };
  const CASE cases[] = {
      {"gruz", {"file g"}},           {"atg", {"file g", "art none"}}, {"gaub", {"file g"}},
      {"szenit", {"file g"}},         {"machine", {"file m"}},         {"crate", {"art none"}},
      {"para", {"file p"}},           {"para", {"file p", "art crew", "fallspeed 0.001"}},
      {"tank2", {"file t"}},          {"tank", {}},                    {"guner", {"name nobody"}},
      {"katya", {"crew_unit ghost", "file k"}},
  };
  // One para row names this crew, so that its fall speed is what gets it refused: 0.001 x 256 is
  // below 1 and is stored as 0.
  make<ART_DESC>("crew");
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.keyword);
    UNIT_DESC* d = static_cast<UNIT_DESC*>(g_units.create_desc(c.keyword, "probe"));
    ASSERT_NE(d, nullptr);
    // Every line has to be accepted first, even "art none" and the unknown "crew_unit ghost". The
    // trace is cleared after them, so the reports counted below come from finish() itself.
    EXPECT_TRUE(lines(d, c.lines));
    error_report_trace_reset();
    EXPECT_EQ(d->finish(), 0);
    EXPECT_GT(reports(), 0u);
    desc_delete(d);
  }
}

// What the class checks refuse: a crew that is no soldier, a base that is no tank, a
// source of another class, the description itself.
TEST_F(UnitDescFinish, ClassChecksOfNamedDescriptions) {
  ART_DESC* crew = make<ART_DESC>("crew");
  TANK_DESC* tank = make<TANK_DESC>("tank");
  FURG_DESC* van = make<FURG_DESC>("van");
  TANK2_DESC* cmd = make<TANK2_DESC>("cmd");
  (void)crew;
  (void)van;
  ATG_DESC* gun = make<ATG_DESC>("gun");
  // The check happens as the line is read, and a refused line does not spoil the description: the
  // right name is accepted straight after.
  EXPECT_FALSE(line(gun, "art tank"));
  EXPECT_TRUE(line(gun, "art crew"));
  EXPECT_FALSE(line(cmd, "base van"));
  EXPECT_FALSE(line(cmd, "base cmd")) << "itself";
  EXPECT_TRUE(line(cmd, "base tank"));
  EXPECT_FALSE(line(cmd, "file !tank")) << "a tank2 shares nothing";
  APC_DESC* apc = make<APC_DESC>("apc");
  EXPECT_FALSE(line(apc, "file !van"));
  EXPECT_FALSE(line(apc, "file !apc"));
  EXPECT_FALSE(line(apc, "file !cmd")) << "a tank2 never broadcasts";
  EXPECT_TRUE(line(apc, "file !tank"));
  EXPECT_EQ(apc->source, tank);
  EXPECT_FALSE(line(gun, "file !crew")) << "guns do not share";
  GUNER_DESC* rifle = make<GUNER_DESC>("rifle");
  // A guner may share with an art description, since both are soldiers; sharing asks for a related
  // class, not the same one.
  EXPECT_TRUE(line(rifle, "file !crew"));
  PARA_DESC* para = make<PARA_DESC>("para");
  // The para refuses "art none" at the line, whereas the crate and the atg in RefusedAtFinish
  // accept it there and fail in finish().
  EXPECT_FALSE(line(para, "art none"));
  CRATE_DESC* crate = make<CRATE_DESC>("crate");
  // The animation is an index into the crew's 10 pairs, so 9 is the last one; paraani has the same
  // limit.
  EXPECT_FALSE(line(crate, "ani 10"));
  EXPECT_TRUE(line(crate, "ani 9"));
}

}  // namespace
