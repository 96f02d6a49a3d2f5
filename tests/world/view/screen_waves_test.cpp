// Screen waves: where the random points may start a wave, the frames without a tick, the
// generators they draw from, and the misc\waves file.
#include "engine/maths/random.h"
#include "tests/world/effects/effects_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/view/screen_waves.h"

namespace {

using namespace effects_fixture;

// Serves as the ground type in the cell flags and as the index into tries and refs. It is also the
// position of "water" in the name list that WavesFile sets up.
constexpr int WATER = 2;

class ScreenWaves : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) g_map.flags[map_cell_index(x, y)] = CELL_WATER | WATER << CELL_GROUND_SHIFT;
    init_wave_table();
  }
  void TearDown() override {
    // The table may still point at a MemoryAnimation local to the test, which is gone by now, so
    // the references are reset here.
    init_wave_table();
    EffectsTest::TearDown();
  }
  static int running() { return int(EFFECT_POOL_SIZE) - free_effects(); }
};

// Each row changes one condition of the open-water case. The draws column says whether the local
// generator moves: a refused point has still been drawn, so only a try count of 0 leaves the
// generator where it was.
TEST_F(ScreenWaves, WavesStartOnlyOnSeenOpenWaterOfTheirGroundType) {
  MemoryAnimation ripple(2, 4);
  const struct {
    const char* what;
    int tries;
    bool animation;
    uint32_t extra_flags, clear_flags;
    uint8_t fog;
    int ground;
    bool waves, draws;
  } cases[] = {
      {"open water", 20, true, 0, 0, 0x11, WATER, true, true},
      {"under a pontoon", 20, true, CELL_PONTOON, 0, 0x11, WATER, false, true},
      {"seen before, not now", 20, true, 0, 0, 0x10, WATER, false, true},
      {"seen by another side", 20, true, 0, 0, 0x02, WATER, false, true},
      {"no water bit", 20, true, 0, CELL_WATER, 0x11, WATER, false, true},
      {"another ground type", 20, true, 0, 0, 0x11, 1, false, true},
      {"no animation", 20, false, 0, 0, 0x11, WATER, false, true},
      {"try count 0", 0, true, 0, 0, 0x11, WATER, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New pools for each case, so that running() counts only the waves of this case.
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
    for (int i = 0; i < 64 * 64; ++i) {
      uint32_t& f = g_map.flags[map_cell_index(i % 64, i / 64)];
      // The cleared bits are taken out last. Clearing CELL_WATER leaves the ground type in place,
      // so that row tests the water bit alone.
      f = ((CELL_WATER | WATER << CELL_GROUND_SHIFT) | c.extra_flags) & ~c.clear_flags;
    }
    memset(g_map.fog, c.fog, sizeof g_map.fog);
    // Also clears the count of the row before, which would otherwise start waves in the "another
    // ground type" row.
    init_wave_table();
    g_screen_waves.tries[c.ground] = c.tries;
    g_screen_waves.refs[c.ground].animation = c.animation ? &ripple.desc : nullptr;
    g_field_view.camera_x = -512;
    g_field_view.camera_y = 256;
    const uint32_t sync = random_sync_state(), local = random_local_state();
    update_screen_waves();
    EXPECT_EQ(running() > 0, c.waves);
    EXPECT_EQ(random_sync_state(), sync) << "the synchronised generator never moves";
    EXPECT_EQ(random_local_state() != local, c.draws);
  }
}

TEST_F(ScreenWaves, AtTheMapsTopCornerNoPointAboveTheFourthCellIsUsed) {
  MemoryAnimation ripple(1, 4);
  // The points are random, so a high count makes it likely that some would fall on the corner's
  // cells if those were allowed.
  g_screen_waves.tries[WATER] = 400;
  g_screen_waves.refs[WATER].animation = &ripple.desc;
  g_screen_waves.refs[WATER].id = 3;
  g_field_view.camera_x = -512;
  g_field_view.camera_y = 0;
  update_screen_waves();
  int started = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const size_t n = chain(x, y).size();
      started += int(n);
      if (n) {
        EXPECT_GE(x, 4);
        EXPECT_GE(y, 4);
        // Id 3 is stored as the bit 1 << 3, which is 8; the mask leaves out the top bit of the low
        // byte.
        EXPECT_EQ(effect_at(chain(x, y)[0])->pass & 0x7F, 1 << 3) << "the reference's draw-list id";
      }
    }
  // Without a started wave the checks in the loop would not run and the test would pass on
  // nothing.
  EXPECT_GT(started, 0);
}

// A wave is drawn where the local side does not see exactly when its reference says so.
TEST_F(ScreenWaves, TheReferencesAlwaysFlagReachesTheEffect) {
  MemoryAnimation ripple(1, 4);
  for (const int always : {0, 1}) {
    SCOPED_TRACE(always);
    // Effects of the first turn would otherwise stay in the chains with the other flag value.
    free_effect_pools();
    ASSERT_EQ(alloc_effect_pools(), 1);
    init_wave_table();
    g_screen_waves.tries[WATER] = 50;
    g_screen_waves.refs[WATER].animation = &ripple.desc;
    g_screen_waves.refs[WATER].always = uint8_t(always);
    memset(g_map.fog, 0x11, sizeof g_map.fog);
    g_field_view.camera_x = -512;
    g_field_view.camera_y = 256;
    update_screen_waves();
    int started = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        for (const auto index : chain(x, y)) {
          ++started;
          EXPECT_EQ(bool(effect_at(index)->pass & EFFECT_ALWAYS), bool(always));
        }
    EXPECT_GT(started, 0);
  }
}

TEST_F(ScreenWaves, OnlyFramesWithAGameTickStartWaves) {
  MemoryAnimation ripple(1, 4);
  g_screen_waves.tries[WATER] = 50;
  g_screen_waves.refs[WATER].animation = &ripple.desc;
  g_field_view.camera_x = -512;
  g_field_view.camera_y = 256;
  // 0 stands for a frame without a tick. The waves are set up alike for both calls, so only the
  // tick makes the difference.
  windows_update(0);
  EXPECT_EQ(running(), 0);
  windows_update(1);
  EXPECT_GT(running(), 0);
}

class WavesFile : public world_fixture::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    g_name_tables = NAME_TABLES{};
    // The loader finds a ground type by its name, so the order of these words gives road index 1
    // and water index 2. A word outside the list, such as lava, has no index.
    const char* grounds[] = {"grass", "road", "water"};
    for (int i = 0; i < 3; ++i) snprintf(g_name_tables.boom_names[i], NAME_FIELD_SIZE, "%s", grounds[i]);
    g_name_tables.ground_type_count = g_name_tables.boom_name_count = 3;
  }
  void TearDown() override {
    init_wave_table();
    g_name_tables = NAME_TABLES{};
    DataTest::TearDown();
  }
};

TEST_F(WavesFile, ALaterLineReplacesAnEarlierOneAndASecondLoadKeepsNoStaleLine) {
  // The line beginning with a dash is skipped without a report. The later water line wins with
  // count 5, and its last word, fl_gun, gives the reference id 3.
  write("misc/waves", "- waves\nwave water 3 none\nwave road 2 none\nwave water 5 none fl_gun\n");
  mount();
  ASSERT_EQ(load_screen_waves(), 1) << last_report();
  EXPECT_EQ(g_screen_waves.tries[WATER], 5);
  EXPECT_EQ(g_screen_waves.refs[WATER].id, 3);
  EXPECT_EQ(g_screen_waves.tries[1], 2);
  write("misc/waves", "wave water 4 none\n");
  mount();
  ASSERT_EQ(load_screen_waves(), 1);
  EXPECT_EQ(g_screen_waves.tries[1], 0) << "the road line is gone";
  EXPECT_EQ(g_screen_waves.tries[WATER], 4);
  EXPECT_EQ(reports(), 0u);
}

// The load is all or nothing: a valid line before a bad one must leave no count either. Counts of
// -1 and 2000000000 are refused, while 1024 is taken.
TEST_F(WavesFile, BadLinesAndAMissingFileFailTheLoad) {
  const struct {
    const char* text;
    const char* tag;
    const char* message;
  } cases[] = {
      {"wave water 3 none\nripple water 3 none\n", "SCREEN_WAVES", "invalid waves line\nripple water 3 none\n"},
      {"wave lava 3 none\n", "ZR_DESC_MISC", nullptr},
      {"wave water 3 none\nwave road 2000000000 none\n", "SCREEN_WAVES",
       "invalid waves line\nwave road 2000000000 none\n"},
      {"wave water -1 none\n", "SCREEN_WAVES", "invalid waves line\nwave water -1 none\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    error_report_trace_reset();
    write("misc/waves", c.text);
    mount();
    EXPECT_EQ(load_screen_waves(), 0);
    EXPECT_EQ(last_tag(), c.tag);
    if (c.message) {
      EXPECT_EQ(last_report(), c.message);
    }
    for (int g = 0; g < WAVE_GROUND_TYPES; ++g) EXPECT_EQ(g_screen_waves.tries[g], 0) << "nothing kept of " << g;
  }
  write("misc/waves", "wave water 1024 none\n");
  mount();
  EXPECT_EQ(load_screen_waves(), 1) << "the largest count";
  EXPECT_EQ(g_screen_waves.tries[WATER], 1024);
  // Empties the file layer, so the file on disk can no longer be reached through it.
  vfs_reset();
  EXPECT_EQ(load_screen_waves(), 0) << "no file";
}

}  // namespace
