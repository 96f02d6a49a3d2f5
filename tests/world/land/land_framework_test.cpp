// The land-object framework: description files through the three line queues, the
// damage-effect keys and clauses, firing a clause, the per-cell walks and the rules of
// remembered records.
#include <gtest/gtest.h>

#include <set>

#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "tests/world/land_fixture.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/land_descdata.h"
#include "world/land/land_kinds.h"
#include "world/land/remembered_records.h"
#include "world/players/sides.h"

namespace {

using namespace land_fixture;

// The test kind takes the registry slot of a real kind, since a record's code names its kind by
// this number.
constexpr uint32_t kTestIndex = LAND_KIND_STAND;

class LandDesc : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    kind_ = registry_.add(kTestIndex, "test");
  }
  // The file is written first and the file system mounted afresh, so that a text changed within
  // one test is the one read. Applying is skipped when reading fails; the answer is 1 when both
  // succeed.
  int read_and_apply(const std::string& text) {
    write_text("data/land/test", text);
    vfs_reset();
    mount_data();
    return land_desc_read(kind_) && land_desc_apply(kind_);
  }
  RegistryGuard registry_;
  TestKind* kind_ = nullptr;
};

// Four objects are filled from the general to the particular. The default gives 10 to all four,
// type 1 then sets objects 1 and 3 to 20, and object 2 gets its own 30. Applied in the order of
// the file, the default would come last and overwrite the others.
TEST_F(LandDesc, ObjectLinesOverrideTypeLinesOverrideDefaults) {
  // Written in the reverse of the order they apply in.
  ASSERT_EQ(read_and_apply("size obj 2 30\nsize type 1 20\n- a comment\nsize default 10\n"), 1) << last_report();
  EXPECT_EQ(kind_->values["size"], (std::vector<std::string>{"10", "20", "30", "20"}));
  EXPECT_EQ(reports(), 0u);
}

TEST_F(LandDesc, KindKeysGetTheValuesAfterTheKey) {
  ASSERT_EQ(read_and_apply("level 3\nflag\nradius 4 5\n"), 1);
  // The log shows the key, the number of values after it and the first of them. A key without
  // values is valid and arrives with a count of 0.
  EXPECT_EQ(kind_->log, (std::vector<std::string>{"level n1 3", "flag n0", "radius n2 4"}));
}

// The test kind has four objects, so 300 names none. This costs one report but does not stop the
// load: the next line still reaches object 1.
TEST_F(LandDesc, ObjectOutsideTheRangeIsReportedAndSkipped) {
  ASSERT_EQ(read_and_apply("size obj 300 5\nsize obj 1 7\n"), 1);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "LAND_BASE");
  EXPECT_EQ(last_report().rfind("Бурмот", 0), 0u) << last_report();
  EXPECT_EQ(kind_->values["size"], (std::vector<std::string>{"", "7", "", ""}));
}

// The cases cover a kind key, a default line and an object line, so a refusal in any of the three
// queues is seen to fail the load. The report quotes the line that was refused, not the valid one
// before it.
TEST_F(LandDesc, RefusedLinesFailTheLoadWithTheirText) {
  const struct {
    const char* text;
    const char* report;
  } cases[] = {
      {"level 1\nbad 1\n", "invalid test desc line\nbad 1"},
      {"bad default 1\n", "invalid test desc line\nbad default 1"},
      {"size obj 1 2\nbad obj 1 2\n", "invalid test desc line\nbad obj 1 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The trace is cleared first, so that a report left by the case before cannot satisfy the
    // checks.
    error_report_trace_reset();
    EXPECT_EQ(read_and_apply(c.text), 0);
    EXPECT_EQ(last_tag(), "LAND_BASE");
    EXPECT_EQ(last_report(), c.report);
  }
  vfs_reset();
  mount_data();
  // The description is removed and the mount renewed, so that reading fails for want of the file.
  // This is a failure of land_desc_read itself, before any line is looked at.
  std::filesystem::remove("data/land/test");
  vfs_reset();
  mount_data();
  EXPECT_EQ(land_desc_read(kind_), 0);
  EXPECT_EQ(last_report(), "File not found land\\test\n");
}

// The draw level names a view-sprite layer, 0 .. 7: every kind refuses another one as an
// invalid line of its description, where a mask would have put it in some other layer.
class LandLevels : public ExchangeTest {
 protected:
  // Works on the kinds of the real registry under their own file names, so the levels it sets stay
  // behind. The first test below resets the descriptions at its end for that reason.
  int apply(int kind, const std::string& text) {
    write_text(std::string("data/land/") + LAND_KIND_NAMES[kind], text);
    vfs_reset();
    mount_data();
    return land_desc_read(g_land_registry[kind]) && land_desc_apply(g_land_registry[kind]);
  }
};

TEST_F(LandLevels, EveryKindRefusesALevelOutsideTheLayers) {
  for (int kind = 0; kind < LAND_KIND_COUNT; ++kind) {
    ASSERT_NE(g_land_registry[kind], nullptr) << kind;
    // The cliffs have two levels, "level1" and "level2"; the others one.
    const int which = kind == LAND_KIND_CLIFF ? 2 : 1;
    for (int w = 1; w <= which; ++w) {
      const std::string key = kind == LAND_KIND_CLIFF ? "level" + std::to_string(w) : "level";
      // Noted before the refused lines, to prove that they leave the level alone, and used again
      // as the last valid level.
      const uint32_t before = land_draw_level(kind, w);
      // Masked to three bits, 8 would turn into level 0, and -1, 15 and 2147483647 into level 7.
      // These are plausible layers, so a mask would hide the mistake.
      for (const char* bad : {"8", "-1", "15", "2147483647"}) {
        SCOPED_TRACE(std::string(LAND_KIND_NAMES[kind]) + " " + key + " " + bad);
        error_report_trace_reset();
        const std::string line = key + " " + bad;
        EXPECT_EQ(apply(kind, line + "\n"), 0);
        EXPECT_EQ(last_tag(), "LAND_BASE");
        EXPECT_EQ(last_report(), "invalid " + std::string(LAND_KIND_NAMES[kind]) + " desc line\n" + line);
        EXPECT_EQ(land_draw_level(kind, w), before) << "a refused level is not kept";
      }
      // Both ends of the range are accepted. The level from before comes last, which leaves the
      // kind as it was found.
      for (uint32_t good : {0u, 7u, before}) {
        error_report_trace_reset();
        EXPECT_EQ(apply(kind, key + " " + std::to_string(good) + "\n"), 1) << LAND_KIND_NAMES[kind] << " " << last_report();
        EXPECT_EQ(land_draw_level(kind, w), good) << LAND_KIND_NAMES[kind];
      }
    }
  }
  reset_land_descriptions();
}

// The levels are read with the descriptions: a reset before the next reading forgets the
// last ones, so that a kind whose description sets none draws at 0 again.
TEST_F(LandLevels, AResetForgetsTheLevelsTheLastDescriptionsSet) {
  ASSERT_EQ(apply(LAND_KIND_PONTON, "level 5\n"), 1) << last_report();
  // The cliffs are included because their two levels are kept apart, and a reset has to forget
  // both.
  ASSERT_EQ(apply(LAND_KIND_CLIFF, "level1 3\nlevel2 6\n"), 1) << last_report();
  ASSERT_EQ(land_draw_level(LAND_KIND_PONTON, 1), 5u);
  reset_land_descriptions();
  // The second level is asked of every kind, including those whose descriptions have one level,
  // and must read 0 there too.
  for (int kind = 0; kind < LAND_KIND_COUNT; ++kind)
    for (int w = 1; w <= 2; ++w) EXPECT_EQ(land_draw_level(kind, w), 0u) << LAND_KIND_NAMES[kind] << " " << w;
}

// The match is on the whole name and its case: a capital letter, a shortened name and the empty
// string all find nothing.
TEST_F(LandDesc, KindNamesAreFoundExactly) {
  for (int k = 0; k < LAND_KIND_COUNT; ++k) EXPECT_EQ(land_kind_find(LAND_KIND_NAMES[k]), k);
  EXPECT_EQ(land_kind_find("Tree"), -1);
  EXPECT_EQ(land_kind_find("tre"), -1);
  EXPECT_EQ(land_kind_find(""), -1);
  char field[16];
  memset(field, 'x', sizeof field);   // no terminator within the field
  EXPECT_EQ(land_kind_find_field(field), -1);
  // Six letters, a terminator, eight more characters and the closing terminator fill the 16 bytes
  // exactly. The search has to stop at the first terminator and ignore what follows it.
  memcpy(field, "ponton\0garbage!", 16);
  EXPECT_EQ(land_kind_find_field(field), LAND_KIND_PONTON);
}

// The damage-effect records and their clauses, against an explosions collection of one.
class DescData : public ::testing::Test {
 protected:
  void SetUp() override {
    error_report_trace_reset();
    // An explosion whose one fragment starts where the explosion went off.
    blast_ = desc_create<EXPL_DESC>("expl %s", "blast");
    // An explosion leaves no easy trace of its own, so it is given one fragment. Finding that
    // fragment in the shot pool shows that the explosion went off, where, and for which owner.
    fragment_ = desc_create<SHOT_DESC>("shot %s", "fragment");
    blast_->fragment_shot = fragment_;
    blast_->fragment_chance = 255;
    blast_->fragment_count = {1, 0};
    blast_->collection = &g_explosions;
    blast_->next = g_explosions.first;
    // The explosion goes to the front of the global collection, where the clause parser finds it
    // by name. From here on the collection owns it.
    g_explosions.first = blast_;
    tokenizer_init(&tokens_);
  }
  void TearDown() override {
    // The pools go first, because shots in them still point at the fragment's description. Freeing
    // the collection frees the explosion as well; the fragment belongs to no collection and is
    // deleted by itself.
    free_effect_pools();
    free_desc_collection(&g_explosions);
    desc_delete(fragment_);
  }
  // The tokenizer is shared by the calls, so a line is valid until the next call of this function.
  const LINE_TOKENIZER* line(const char* text) {
    tokenize_line(&tokens_, text);
    return &tokens_;
  }
  EXPL_DESC* blast_ = nullptr;
  SHOT_DESC* fragment_ = nullptr;
  LINE_TOKENIZER tokens_;
};

TEST_F(DescData, HitPointsWithFewerValuesThanRecords) {
  LAND_DESCDATA records[3];
  // The value 77 stands for old contents. The third record has no value on the line and must end
  // at 0, not keep its 77.
  for (LAND_DESCDATA& r : records) descdata_init(&r), r.hp = 77;
  EXPECT_EQ(records[0].explosion_type, -1);
  ASSERT_EQ(descdata_apply_line(3, records, "hp", line("5 6")), 1);
  EXPECT_EQ(records[0].hp, 5);
  EXPECT_EQ(records[1].hp, 6);
  EXPECT_EQ(records[2].hp, 0);
  // A key that the records do not know is answered with 0 and not taken for hit points.
  EXPECT_EQ(descdata_apply_line(1, records, "weight", line("5")), 0);
}

// A clause is an explosion name, a method, a probability and a smallest and largest distance,
// ended by a semicolon or the end of the line. What is left out stays 0. The next field is the
// number of values used, the semicolon included, so "blast one ; more" stops at 3.
TEST_F(DescData, ClausesParseAsTheLineSays) {
  const struct {
    const char* values;
    int next;          // -1: refused
    bool explosion;
    uint8_t method, probability, base, spread;
  } cases[] = {
      {"blast ;", 2, true, 0, 0, 0, 0},
      {"blast", 1, true, 0, 0, 0, 0},
      {"", 0, false, 0, 0, 0, 0},
      {"blast one", 2, true, 1, 0, 0, 0},
      {"blast cell 0.5 10 30 ;", 6, true, 2, 128, 10, 20},
      {"blast one ; more", 3, true, 1, 0, 0, 0},
      {"blast one 0.25 ; 99", 4, true, 1, 64, 0, 0},
      {"blast one 1.0", 3, true, 1, 255, 0, 0},
      {"blast one -0.5", 3, true, 1, 0, 0, 0},
      {"none one", 2, false, 1, 0, 0, 0},
      {"blast sideways", -1, false, 0, 0, 0, 0},
      {"boom one", -1, false, 0, 0, 0, 0},
  };
  // Distances are stored as a base and a spread: 10 and 30 become 10 and 20. Probabilities become
  // a byte, 0.5 giving 128 and 0.25 giving 64, while 1.0 is held at 255 and a negative one at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    LAND_DESCDATA r;
    descdata_init(&r);
    EXPECT_EQ(descdata_parse_key(&r, 0, "onhit_addexplosion", line(c.values)), c.next);
    // A refused clause promises nothing about the fields, so they are not looked at.
    if (c.next < 0) continue;
    EXPECT_EQ(r.on_hit.explosion, c.explosion ? blast_ : nullptr);
    EXPECT_EQ(r.on_hit.method, c.method);
    EXPECT_EQ(r.on_hit.probability, c.probability);
    EXPECT_EQ(r.on_hit.base, c.base);
    EXPECT_EQ(r.on_hit.spread, c.spread);
    // A key for hits must leave the clause for damage alone.
    EXPECT_EQ(r.on_damage.explosion, nullptr);
  }
  LAND_DESCDATA r;
  descdata_init(&r);
  error_report_trace_reset();
  EXPECT_EQ(descdata_parse_key(&r, 0, "onhit_addexplosion", line("blast sideways")), -1);
  EXPECT_EQ(std::string(error_report_trace().last_tag), "LAND_DESCDATA");
  EXPECT_EQ(std::string(error_report_trace().last_text), "unknown addmethod sideways");
  // An unknown key is refused with -1, the same answer as a bad clause.
  EXPECT_EQ(descdata_parse_key(&r, 0, "onhit_explode", line("blast")), -1);
  EXPECT_EQ(descdata_parse_key(&r, 0, "ondmg_sound", line("none")), 1);

  // Two records on one line: the second starts where the first stopped.
  LAND_DESCDATA pair[2];
  for (LAND_DESCDATA& p : pair) descdata_init(&p);
  // The first clause takes three values with its semicolon, so the second starts at value 3. Its
  // distances 4 and 8 give a base of 4 and a spread of 4.
  ASSERT_EQ(descdata_apply_line(2, pair, "ondmg_addexplosion", line("blast one ; blast cell 1.0 4 8")), 1);
  EXPECT_EQ(pair[0].on_damage.method, 1);
  EXPECT_EQ(pair[1].on_damage.method, 2);
  EXPECT_EQ(pair[1].on_damage.probability, 255);
  EXPECT_EQ(pair[1].on_damage.spread, 4);
}

TEST_F(DescData, FiringDrawsFourStepsAndPlacesTheExplosion) {
  // The explosion goes off when the low byte of the first draw is at most 200. It then lands 10 to
  // 49 pixels away, since the spread of 40 is scaled by a fraction below 1.
  const EXPLOSION_SPEC clause{blast_, EXPLOSION_METHOD_ONE, 200, 10, 40};
  // A state whose first step passes the probability, and one whose first step does not.
  uint32_t passing = 1, failing = 1;
  while (((random_next_state(passing) >> 16) & 0xFF) > 200) ++passing;
  while (((random_next_state(failing) >> 16) & 0xFF) <= 200) ++failing;

  g_map.width = g_map.height = MAP_SIDE;
  map_init_cells();
  ASSERT_EQ(alloc_effect_pools(), 1);
  // The draws come from the synchronous generator, so their number matters as much as their
  // result: a clause that fails its probability must use exactly one step.
  random_set_states(failing, 0);
  explosion_spec_fire(&clause, 1000, 2000, 3);
  EXPECT_EQ(g_shot_pool.waiting_head, SHOT_NONE) << "no explosion";
  EXPECT_EQ(random_sync_state(), random_next_state(failing)) << "one step only";

  random_set_states(passing, 0);
  explosion_spec_fire(&clause, 1000, 2000, 3);
  // Probability, angle, distance and group take the first four steps; the explosion's
  // own draws follow.
  uint32_t s1 = random_next_state(random_next_state(passing)), s2 = random_next_state(s1);
  // The second step gives the angle, with 16384 close to half a turn and 32768 close to a full
  // one.
  const double angle = double((s1 >> 16) & 0x7FFF) * 3.1415925 / 16384;
  // The third step gives the distance. A draw of 16384 makes 16384 x 40 >> 15 = 20 and so 30
  // pixels.
  const int distance = 10 + int((((s2 >> 16) & 0x7FFF) * 40u) >> 15);
  const SHOT_RECORD* fragment = shot_at(g_shot_pool.waiting_head);
  ASSERT_NE(fragment, nullptr) << "the explosion went off";
  EXPECT_EQ(fragment->description, fragment_);
  // The sine goes with x and the cosine with y. The product is cut to a whole number before it is
  // added, and the test must do the same to agree to the pixel.
  EXPECT_EQ(fragment->start_x, 1000 + int(math_sin(angle) * distance));
  EXPECT_EQ(fragment->start_y, 2000 + int(math_cos(angle) * distance));
  EXPECT_EQ(fragment->owner, 3);

  // No explosion: nothing, and no step.
  const EXPLOSION_SPEC none{nullptr, 1, 255, 0, 0};
  random_set_states(passing, 0);
  explosion_spec_fire(&none, 0, 0, 0);
  // A clause without an explosion leaves the generator untouched, even with a probability of 255.
  EXPECT_EQ(random_sync_state(), passing);
}

// Walks and remembered records on a small map with test kinds.
class LandWalks : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    // The map is narrowed after the cells are initialised. It then ends at cell 16, or pixel 512,
    // which the building queries use as their first point outside.
    g_map.width = g_map.height = 16;
    kind_ = registry_.add(kTestIndex, "test");
    saved_sides_ = g_sides_in_play;
  }
  void TearDown() override {
    g_sides_in_play = saved_sides_;
    ExchangeTest::TearDown();
  }
  uint16_t add(int x, int y, uint16_t low) {
    // The kind sits in the code from bit 11 upwards and the low bits are free for the test. Sides
    // 0 to 3 know the record at first.
    return add_map_object(32 * x + 8, 32 * y + 8, uint16_t(kTestIndex << 11 | low), 0xF);
  }
  RegistryGuard registry_;
  TestKind* kind_ = nullptr;
  uint32_t saved_sides_ = 0;
};

TEST_F(LandWalks, ImpactWalkSkipsRecordsRemovedAndSlotsReused) {
  ASSERT_EQ(alloc_map_objects(6), 1);
  // Evictable fillers: two of class value 0, one of 1, so the threshold is 1 and both
  // value-0 records surely go.
  const uint16_t f1 = add(1, 1, 1), f2 = add(1, 1, 1), g = add(2, 2, 3);
  // A new record goes to the head of its cell's list, so adding c, b, a makes the walk meet a,
  // then b, then c. The six records fill the pool.
  const uint16_t c = add(5, 5, 0), b = add(5, 5, 0), a = add(5, 5, 0);
  ASSERT_EQ(take_map_object(), MAP_NO_RECORD) << "the pool is full";
  // The low bits choose the value: the fillers f1 and f2 get 0, g gets 1, and the records in cell
  // 5,5 get 255 so that eviction spares them.
  kind_->value = [](int, int, MAP_OBJECT_RECORD* r) {
    const int low = r->code & 3;
    return low == 1 ? 0 : low == 3 ? 1 : 255;
  };
  std::vector<uint16_t> hit;
  uint16_t d = MAP_NO_RECORD, e = MAP_NO_RECORD;
  // The hit on a changes the list under the walk. It removes b, the next in line, and a new record
  // takes b's slot at once, so the slot number alone cannot tell the walk that b is gone.
  kind_->impact = [&](int x, int y, MAP_OBJECT_RECORD* r) {
    hit.push_back(map_object_index(r));
    if (map_object_index(r) == a) {
      remove_map_object(x, y, map_object(b));
      d = add(5, 5, 2);   // takes b's slot
      e = add(5, 5, 2);   // the pool is full again: the fillers are evicted
    }
    return 7;
  };
  // The answers of 7 exceed the given 3, so 7 comes back. The impact may remove and add records
  // freely during this call.
  EXPECT_EQ(land_cell_value(5, 5, nullptr, 3), 7);
  EXPECT_EQ(d, b);
  EXPECT_TRUE(e == f1 || e == f2 || e == g);
  // Neither the new record in b's slot nor the one from an evicted slot is hit, while c, further
  // down the list, still is. This is checked before the second walk adds to the list of hits.
  EXPECT_EQ(hit, (std::vector<uint16_t>{a, c}));
  EXPECT_EQ(g_map.cells[map_cell_index(1, 1)].objects, MAP_NO_RECORD);
  EXPECT_EQ(land_cell_value(5, 5, nullptr, 9), 9) << "the larger of the value and the answers";
}

TEST_F(LandWalks, RecordDestroyedUnseenStaysUntilEverySideInPlayLooked) {
  ASSERT_EQ(alloc_map_objects(8), 1);
  g_sides_in_play = 0x3;   // sides 0 (local) and 1
  const uint16_t r = add(6, 6, 0);
  const int cell = map_cell_index(6, 6);
  bool destroyed = false;
  // The flag is captured by reference, so the same handler serves the record before and after it
  // is destroyed.
  kind_->event = [&](int x, int y, MAP_OBJECT_RECORD* rec, uint32_t sides) {
    land_record_seen(x, y, rec, sides, destroyed, 0xFF);
  };
  g_map.fog[cell] = 0;
  destroyed = true;
  EXPECT_EQ(land_record_destroyed(6, 6, map_object(r), 0xFF), LAND_RECORD_KEPT);
  EXPECT_EQ(land_known_sides(map_object(r)), 0xFu) << "nobody saw it go";
  notify_cell_seen(6, 6, 0x2);   // side 1 looks
  // Side 1 loses its bit: 0xF without 0x2 is 0xD.
  EXPECT_EQ(land_known_sides(map_object(r)), 0xDu);
  EXPECT_EQ(g_map.cells[cell].objects, r) << "the local side still remembers it";
  // Sides 2 and 3 still have their bits, 0xC, but they are not in play and do not hold the record
  // back.
  notify_cell_seen(6, 6, 0x1);   // the local side looks: no side in play remembers it
  EXPECT_EQ(g_map.cells[cell].objects, MAP_NO_RECORD);

  // Destroyed in sight of side 1: side 1 learns at once.
  const uint16_t s = add(7, 7, 0);
  g_map.fog[map_cell_index(7, 7)] = 0x2;
  EXPECT_EQ(land_record_destroyed(7, 7, map_object(s), 0xFF), LAND_RECORD_KEPT);
  EXPECT_EQ(land_known_sides(map_object(s)), 0xDu);
  // A second call with both sides watching clears the bits of sides 0 and 1 together. The record
  // is removed, and its index s is no longer valid.
  g_map.fog[map_cell_index(7, 7)] = 0x3;
  EXPECT_EQ(land_record_destroyed(7, 7, map_object(s), 0xFF), LAND_RECORD_REMOVED);

  // An intact record gains the sides that look; the local side's gain asks for a draw.
  const uint16_t t = add(8, 8, 0);
  land_set_known_sides(map_object(t), 0x2);
  // The known sides grow from 0x2 to 0x6 and then to 0x7. Side 2 learning of the record changes
  // nothing on the local screen, so the first answer asks for no drawing.
  EXPECT_EQ(land_record_seen(8, 8, map_object(t), 0x4, false, 0xFF), LAND_RECORD_KEPT);
  EXPECT_EQ(land_record_seen(8, 8, map_object(t), 0x1, false, 0xFF), LAND_RECORD_DRAW);
  EXPECT_EQ(land_known_sides(map_object(t)), 0x7u);
  EXPECT_EQ(land_sides_seeing(-1, 3), 0u) << "an off-map point is seen by no side";
}

TEST_F(LandWalks, BuildingQueriesCheckTheMapAndTheSite) {
  g_map.buildings[map_cell_index(3, 3)] = 5;     // bridge site 4, unused
  g_map.buildings[map_cell_index(4, 3)] = 40;    // house site 7, unused
  g_map.buildings[map_cell_index(5, 3)] = 240;   // no site
  const struct {
    // The points are pixels. The first three lie in the three cells set above, the others just off
    // the map on its four sides.
    int32_t x, y;
  } points[] = {{3 * 32 + 5, 3 * 32}, {4 * 32, 3 * 32 + 31}, {5 * 32, 3 * 32}, {-1, 40}, {40, -32}, {16 * 32, 0}, {0, 16 * 32}};
  // A building number without a usable site answers -1, a point off the map 0. Callers can thus
  // tell the two apart.
  const int answers[] = {-1, -1, -1, 0, 0, 0, 0};
  for (size_t i = 0; i < std::size(points); ++i)
    EXPECT_EQ(building_impact_at(points[i].x, points[i].y, nullptr), answers[i]) << i;
  EXPECT_EQ(building_impact(nullptr), 0) << "no shot: no impact point on the map";
  // A building that does not exist counts as destroyed, yet needs no repair and takes no repair
  // step.
  for (int x = 3; x <= 5; ++x) {
    EXPECT_EQ(building_destroyed_at_cell(x, 3), 1);
    EXPECT_EQ(needs_repair_at_cell(x, 3), 0);
    EXPECT_EQ(repair_step_at_cell(x, 3), 0);
  }
  EXPECT_EQ(building_destroyed_at_cell(-3, 300), 1);
  // Nothing is expected here except that looking at a cell with an unused site returns normally.
  building_cell_seen(3, 3, 0xF);
}

}  // namespace
