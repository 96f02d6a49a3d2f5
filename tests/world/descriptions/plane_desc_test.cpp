// Plane descriptions: keys, the turning radius, fire speed, refusals at finish and the
// planes load_plane makes.
#include <gtest/gtest.h>

#include "tests/world/descriptions/units/unit_desc_fixture.h"

namespace {

using unit_desc_fixture::UnitDescTest;

// Plane descriptions are made by hand in g_avia, fed key lines through the fixture and then
// finished, which is where missing or unusable values are refused. The last test goes on to load
// the graphics and make planes from a finished description. Loops that reuse the name "p" empty
// the collection after each round.
class PlaneDescs : public UnitDescTest {};

TEST_F(PlaneDescs, TurningRadiusInEitherOrder) {
  for (bool speed_first : {true, false}) {
    PLANE_DESC* p = make<PLANE_DESC>("p", &g_avia);
    const std::vector<std::string> order = speed_first ? std::vector<std::string>{"speed 4", "turn 2"}
                                                       : std::vector<std::string>{"turn 2", "speed 4"};
    ASSERT_TRUE(lines(p, order));
    // The radius is the speed divided by the turn in radians: 4 / (2 * pi / 180) is about 114.6.
    // It needs both keys, so whichever line comes second has to complete it.
    EXPECT_NEAR(p->turn_radius, 114.6f, 0.05f);
    EXPECT_EQ(p->para_reload, 0);
    free_desc_collection(&g_avia);
  }
}

TEST_F(PlaneDescs, FireSpeedSightAndFinish) {
  struct CASE {
    std::vector<std::string> lines;
    int finished;
    float fire_speed;
  };
  // -999 counts as no fire speed, and the plane's own speed is used. The fire speed of a refused
  // case is not compared.
  const CASE cases[] = {
      {{"speed 4", "turn 2"}, 1, 4.0f},
      {{"speed 4", "turn 2", "firespeed -999"}, 1, 4.0f},
      {{"speed 4", "turn 2", "firespeed 6"}, 1, 6.0f},
      {{"speed 4"}, 0, 0},
      {{"turn 2"}, 0, 0},
      {{"speed 4", "turn -1"}, 0, 0},
  };
  for (const CASE& c : cases) {
    PLANE_DESC* p = make<PLANE_DESC>("p", &g_avia);
    ASSERT_TRUE(lines(p, c.lines));
    error_report_trace_reset();
    EXPECT_EQ(p->finish(), c.finished);
    if (c.finished) {
      EXPECT_FLOAT_EQ(p->fire_speed, c.fire_speed);
    } else {
      EXPECT_EQ(last_tag(), "ZR_AVIA_DESC");
    }
    free_desc_collection(&g_avia);
  }
  PLANE_DESC* p = make<PLANE_DESC>("p", &g_avia);
  ASSERT_TRUE(line(p, "sight 0"));
  // The sight is held between 1 and 31, so 0 is raised and 50 lowered instead of being refused.
  EXPECT_EQ(p->sight, 1);
  ASSERT_TRUE(line(p, "sight 50"));
  EXPECT_EQ(p->sight, 31);
  EXPECT_FALSE(line(p, "wings 2"));
}

TEST_F(PlaneDescs, ParatrooperMustBeAPara) {
  make<GUNER_DESC>("rifle");
  make<PARA_DESC>("jumper");
  PLANE_DESC* p = make<PLANE_DESC>("p", &g_avia);
  // "rifle" exists among the units, so it is its class that gets it refused.
  EXPECT_FALSE(line(p, "para rifle"));
  EXPECT_FALSE(line(p, "para none"));
  EXPECT_TRUE(line(p, "para jumper"));
  EXPECT_STREQ(reinterpret_cast<DESC*>(p->para)->name, "jumper");
}

TEST_F(PlaneDescs, TwoPlanesLoadTheGraphicsOnce) {
  write_graphics("dakota", 128, 128);
  mount();
  PLANE_DESC* p = make<PLANE_DESC>("dakota", &g_avia);
  ASSERT_TRUE(lines(p, {"file dakota", "speed 4", "turn 2", "health 70000"}));
  ASSERT_EQ(p->finish(), 1);
  ASSERT_EQ(p->load_resources(), 1);
  // The hot file holds the points (i, 2 * i), so the last of its 128 entries has y = 254.
  EXPECT_EQ(p->hot[127].y, 254);
  WING wing = {};
  PLANE* a = load_plane(p, &wing, 7);
  ASSERT_NE(a, nullptr) << last_report();
  void* pack = p->pack;
  PLANE* b = load_plane(p, &wing, 9);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(p->pack, pack);
  // New planes go in at the head of the wing's list, so the second one comes first and points to
  // the first.
  EXPECT_EQ(wing.planes, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(b->slot, 9);
  EXPECT_EQ(a->health, 32767) << "the health word saturates";
  EXPECT_EQ(a->desc, p);
  char tag[MEM_TAG_LENGTH + 1];
  mem_tag(a, tag);
  EXPECT_EQ(std::string(tag).substr(0, 12), "plane.dakota");
  // The fixture frees units and descriptions but not planes, so the test frees its own.
  mem_free(a);
  mem_free(b);
  PLANE_DESC* none = make<PLANE_DESC>("none", &g_avia);
  ASSERT_TRUE(line(none, "file nowhere"));
  EXPECT_EQ(load_plane(none, nullptr, 0), nullptr);
  // A failed load must not leave the description marked as loaded.
  EXPECT_EQ(none->graphics_loaded, 0);
}

}  // namespace
