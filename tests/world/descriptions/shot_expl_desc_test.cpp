// Shot and explosion descriptions read through their collections: keys, defaults,
// refused lines and the fragment shot resolved after the shots.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/world/world_fixture.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"

namespace {

using world_fixture::DataTest;

// Explosion and shot texts are written to files, loaded through their collections and compared
// field by field. The two kinds name each other: a shot lists its explosions, and an explosion may
// throw a fragment shot. load_all therefore reads animations, explosions and shots in that order
// and resolves the fragment shots at the end. SetUp fills the hit and boom names by hand, so no
// list files are needed, and TearDown empties the global collections for the next test.
class ShotAndExplosionDescs : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    g_name_tables = NAME_TABLES{};
    snprintf(g_name_tables.hit_types[0].name, NAME_FIELD_SIZE, "bullet");
    snprintf(g_name_tables.hit_types[1].name, NAME_FIELD_SIZE, "shell");
    g_name_tables.hit_type_count = 2;
    const char* booms[] = {"grass", "water", "small", "large"};
    for (int i = 0; i < 4; ++i) snprintf(g_name_tables.boom_names[i], NAME_FIELD_SIZE, "%s", booms[i]);
    // The first two boom names double as ground types, as in the real table: grass 0, water 1,
    // small 2, large 3.
    g_name_tables.ground_type_count = 2;
    g_name_tables.boom_name_count = 4;
    // A single animation, "puff", which the explosions and the rocket below refer to by name.
    write("animat/animat", "animat puff\n");
    write("animat/puff", "puff 1\npuff2 1\n");
  }
  void TearDown() override {
    free_desc_collection(&g_shots);
    free_desc_collection(&g_explosions);
    free_desc_collection(&g_animat);
    free_animations();
    DataTest::TearDown();
  }
  // Stops at the first collection that fails, so a 0 can come from a load or from the final
  // resolve; the tests tell them apart by the report.
  int load_all() {
    mount();
    if (!load_desc_collection(&g_animat) || !load_desc_collection(&g_explosions) || !load_desc_collection(&g_shots))
      return 0;
    return resolve_explosion_shots(&g_explosions);
  }
  // Gives null when the name is not in the list. The cast is unchecked, so T must be the class
  // that the keyword in the list file creates.
  template <class T>
  T* get(DESC_LIST* list, const char* name) {
    DESC* d = nullptr;
    return find_desc(list, name, &d, 0, 1) ? static_cast<T*>(d) : nullptr;
  }
};

TEST_F(ShotAndExplosionDescs, KeysAndDefaultsOfTheThreeShotKinds) {
  write("explosions/explosions", "standart boom\nstandart splash\n");
  // Only animat_2 is given out of two animations, so the first place has to stay empty and still
  // be counted.
  write("explosions/boom", "vor 3\nanimats 2\nanimat_2 puff fl_gun 1 2 3 1\nnodamage 2\naddshot bullet\n"
                           "addshotdmg 40\naddshotrnd 0.5\naddshotnum 2 5\naddshotdelay 1 4\naddshotaccuracy 10 60\n");
  write("explosions/splash", "vor none\nanimats 3\nanimats 1\nanimat_1 puff\naddshotnum 4 1\n");
  write("shots/shots", "invis bullet\npixel tracer\nrocket katyusha\n");
  write("shots/bullet", "hitid bullet\ncheckstolb 7\nexplosionrnd 0.5\nexplosion default boom\nexplosion water splash\n"
                        "explosion large none\ndz -6\ndestroyland all -tree -mines\n");
  write("shots/tracer", "useh 8\ndestroyland tree zabor mines\n");
  write("shots/katyusha", "useh 20\nbody puff\nsled 2 puff fl_smoke 0 0 4\nsled2x 2 1\nhitid shell\n");
  ASSERT_EQ(load_all(), 1) << last_report();
  auto* bullet = get<SHOT_DESC>(&g_shots, "bullet");
  auto* tracer = get<SHOT_PIXEL_DESC>(&g_shots, "tracer");
  auto* rocket = get<SHOT_ROCKET_DESC>(&g_shots, "katyusha");
  auto* boom = get<EXPL_DESC>(&g_explosions, "boom");
  auto* splash = get<EXPL_DESC>(&g_explosions, "splash");
  ASSERT_TRUE(bullet && tracer && rocket && boom && splash);
  EXPECT_EQ(bullet->hit_type, 0);
  EXPECT_EQ(bullet->check_value, 7);
  // A chance of 0.5 is kept as 128, where 256 is the value without the key. The fragment chance
  // has its own scale, on which 0.5 gives 127.
  EXPECT_EQ(bullet->ground_chance, 128);
  EXPECT_EQ(bullet->explosions[0], boom);
  EXPECT_EQ(bullet->explosions[1], splash);
  EXPECT_EQ(bullet->explosions[3], nullptr);
  // "default" fills all 64 places, including those past the four named types; the later lines then
  // replace water at 1 and clear large at 3.
  EXPECT_EQ(bullet->explosions[63], boom);
  EXPECT_EQ(bullet->depth_offset, -6);
  // "all" sets every bit, and a name with a minus takes its own bit out again, here those of tree
  // and mines.
  EXPECT_EQ(bullet->land_mask, ~0u & ~0x8u & ~(1u << 15));
  EXPECT_EQ(tracer->arc_height, 8);
  EXPECT_EQ(tracer->land_mask, 0x8u | 0x400u | (1u << 15));
  EXPECT_EQ(tracer->hit_type, -1);
  EXPECT_EQ(tracer->ground_chance, 256);
  EXPECT_EQ(rocket->arc_height, 20);
  EXPECT_NE(rocket->body_file(), nullptr);
  EXPECT_EQ(rocket->trail_count, 2);
  // Trails are numbered from 1 in the file, so "sled 2" fills [1], and the count covers the unused
  // place before it.
  EXPECT_EQ(rocket->trails[0].animation, nullptr);
  EXPECT_NE(rocket->trails[1].animation, nullptr);
  EXPECT_EQ(rocket->trails[1].height, 4);
  EXPECT_EQ(rocket->doubling[1], 1);
  EXPECT_EQ(rocket->hit_type, 1);
  EXPECT_EQ(boom->crater_group, 3);
  ASSERT_EQ(boom->animation_count, 2);
  EXPECT_EQ(boom->animations[0].animation, nullptr);
  EXPECT_NE(boom->animations[1].animation, nullptr);
  EXPECT_EQ(boom->animations[1].id, 3);
  EXPECT_EQ(boom->animations[1].always, 1);
  EXPECT_EQ(boom->default_answer, 2);
  // The explosions were read before any shot existed, so the name was kept as text until the
  // resolve turned it into this pointer and cleared the text.
  EXPECT_EQ(boom->fragment_shot, bullet);
  EXPECT_EQ(boom->fragment_shot_name, nullptr);
  EXPECT_EQ(boom->fragment_damage, 40);
  EXPECT_EQ(boom->fragment_chance, 127);
  // "2 5" is kept as the minimum 2 and the distance 5 - 2 = 3; the delay and the reach are kept
  // the same way.
  EXPECT_EQ(boom->fragment_count.minimum, 2);
  EXPECT_EQ(boom->fragment_count.range, 3);
  EXPECT_EQ(splash->fragment_count.minimum, 4) << "a falling range is kept";
  EXPECT_EQ(splash->fragment_count.range, -3);
  EXPECT_EQ(boom->fragment_delay.range, 3);
  EXPECT_EQ(boom->fragment_reach.minimum, 10);
  EXPECT_EQ(boom->fragment_reach.range, 50);
  EXPECT_EQ(splash->crater_group, -1);
  EXPECT_EQ(splash->animation_count, 1) << "the second animats line replaces the first";
  EXPECT_EQ(splash->fragment_shot, nullptr);
  EXPECT_EQ(reports(), 0u) << last_report();
}

// Each bad line fails the load with the reader's report; most first say why themselves.
TEST_F(ShotAndExplosionDescs, BadLinesAreRefusedWithAReport) {
  // A case may have several lines: the first ones prepare the state and the last is the one
  // refused. own_report tells whether the key explains its refusal before the reader adds its own
  // report.
  const struct {
    const char* collection;
    const char* line;
    bool own_report;
  } cases[] = {
      {"explosions", "vor 16", true},
      {"explosions", "vor -2", true},
      {"explosions", "animats -1", true},
      {"explosions", "animats 100000", true},
      {"explosions", "animats 2\nanimat_3 puff", true},
      {"explosions", "animat_1 puff", true},
      {"explosions", "animats 1\nanimat_0 puff", true},
      {"explosions", "animats 1\nanimat_x puff", true},
      {"explosions", "animats 1\nanimat_1 nothing", true},
      {"explosions", "addshotnum 0 100000", true},
      {"explosions", "addshotnum 5 -1", true},
      {"explosions", "addshotnum 5000 2", true},
      {"explosions", "bang 1", false},
      {"shots", "hitid laser", true},
      {"shots", "destroyland tree houses", true},
      {"shots", "explosion fire boom", true},
      {"shots", "explosion default nothing", true},
      {"shots", "sled 1 puff", false},
      {"shots", "useh 3", false},
      {"shots", "explosion", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A failed load leaves behind what was read before it stopped, so each case starts from empty
    // collections.
    free_desc_collection(&g_shots);
    free_desc_collection(&g_explosions);
    free_desc_collection(&g_animat);
    free_animations();
    const bool shot = !strcmp(c.collection, "shots");
    // The line goes into both "bad" files, but only the tested collection lists "bad"; the other
    // one must load without trouble.
    write("explosions/explosions", shot ? "standart boom\n" : "standart boom\nstandart bad\n");
    // A valid explosion for the shot cases: "explosion fire boom" must fail for the unknown type
    // fire and not for a missing boom.
    write("explosions/boom", "nodamage 1\n");
    write("explosions/bad", std::string(c.line) + "\n");
    // "bad" is an invis shot, so it refuses useh and sled, which the pixel and rocket shots take,
    // without a report of its own.
    write("shots/shots", shot ? "invis bad\n" : "");
    write("shots/bad", std::string(c.line) + "\n");
    error_report_trace_reset();
    EXPECT_EQ(load_all(), 0);
    // Without a line break rfind gives npos, and npos + 1 wraps to 0, so a single line is taken
    // whole.
    const std::string line = c.line, last_line = line.substr(line.rfind('\n') + 1);
    EXPECT_EQ(last_report(), std::string("Error in ") + c.collection + " \"bad\" desc line: " + last_line + "\n");
    EXPECT_EQ(reports(), c.own_report ? 2u : 1u);
  }
}

TEST_F(ShotAndExplosionDescs, AnUnknownFragmentShotFailsTheResolve) {
  write("explosions/explosions", "standart boom\nstandart quiet\n");
  // The second addshot replaces the first, so the report names shrapnel and not nothing.
  write("explosions/boom", "addshot nothing\naddshot shrapnel\n");
  write("explosions/quiet", "addshot none\n");
  write("shots/shots", "invis bullet\n");
  write("shots/bullet", "dz 1\n");
  // All three loads succeed here; the 0 comes from the resolve, as the report about shrapnel
  // shows.
  EXPECT_EQ(load_all(), 0);
  EXPECT_EQ(last_tag(), "ZR_DESC");
  EXPECT_NE(last_report().find("Unknown shots desc shrapnel"), std::string::npos) << last_report();
  EXPECT_EQ(get<EXPL_DESC>(&g_explosions, "boom")->fragment_shot_name, nullptr) << "the text is freed either way";
}

}  // namespace
