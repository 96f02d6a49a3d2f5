// Mines: laying and removing with each side's belief, setting off by entry and by impact
// (the reach, no shot record, no shot), the local side's marks for real and phantom mines,
// and misc\mines read back from its writer and refused.
#include <gtest/gtest.h>

#include "tests/world/view/view_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/kinds/picture_kinds.h"
#include "world/land/land_registry.h"
#include "world/map/mines.h"
#include "world/map/mines_writer.h"

namespace {

using view_fixture::PICTURE;

// Bit 19 of a cell's flags is the mine itself. The belief bits lie just above it, so a cell can
// hold a mine nobody believes in, or a belief without a mine.
constexpr uint32_t MINE = 1u << 19;
// Moves a side mask to bits 20 to 23, one bit a side: believers(1 | 2) is 0x300000, the beliefs of
// sides 0 and 1. Masking with 15 keeps higher bits out of the rest of the cell's flags.
uint32_t believers(uint32_t sides) { return (sides & 15) << 20; }

// A mine shot that records its scatter and can have no free record.
class MINE_SHOT : public SHOT_DESC {
 public:
  MINE_SHOT() : SHOT_DESC("boom") {}
  // With none_free set, this answers as an exhausted pool would, without having to use up the real
  // records.
  SHOT_RECORD* take_record(int wait) override { return none_free ? nullptr : SHOT_DESC::take_record(wait); }
  // Stands in for the base class's scatter, so the record stays as the mine code filled it and its
  // fields can be compared afterwards.
  void scatter_shot(SHOT_RECORD* record, int speed, int accuracy, int range, int first_step) override {
    scattered = record;
    args = {speed, accuracy, range, first_step};
  }
  bool none_free = false;
  SHOT_RECORD* scattered = nullptr;
  std::vector<int> args;
};

class Mines : public view_fixture::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Fog holds the sides that see a cell. Zeroed, it lets a test decide through seen_by() who
    // witnesses an explosion.
    std::memset(g_map.fog, 0, sizeof g_map.fog);
    ASSERT_EQ(alloc_effect_pools(), 1);
    // In order: mark picture 0, the shot, damage 77, level 1, kept 0 and radius 20. The tests
    // below count on these numbers.
    g_mines_desc = MINES_DESC{0, &shot_, 77, 1, 0, 20};
    craters_ = dynamic_cast<LAND_PICTURE_KIND*>(g_land_registry[LAND_KIND_VOR]);
    ASSERT_NE(craters_, nullptr);
    saved_picture_ = craters_->records[0];
    // Mark picture 0 of the description is looked up among the crater pictures, so the fixture's
    // own picture takes that slot. The registry outlives the fixture, hence the saved pointer.
    craters_->records[0] = mark_.bytes;
    // Puts players 0, 1 and 2 on sides 0, 1 and 2, with masks 1, 2 and 4.
    for (int p = 0; p < 3; ++p) g_side_bits[p] = uint8_t(1u << p);
  }
  void TearDown() override {
    // The registry and the description still point at members of this fixture; both are reset
    // before those members are destroyed.
    craters_->records[0] = saved_picture_;
    g_mines_desc = MINES_DESC{};
    free_effect_pools();
    ViewTest::TearDown();
  }
  static uint32_t& flags(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }
  static void seen_by(int x, int y, uint8_t sides) { g_map.fog[map_cell_index(x, y)] = sides; }
  static int marks_of(int x, int y) {
    int n = 0;
    // Marks are told from other sprites by an owner value made from their cell, so the count
    // concerns this cell alone.
    for (const VIEW_SPRITE& s : g_view_sprites.records) n += s.owner == mine_mark_owner(x, y);
    return n;
  }
  // A flying shot of the description at a map point.
  SHOT_RECORD* impact_at(SHOT_DESC* d, int px, int py) {
    // The one record is reused, so a pointer from an earlier call sees the new values. Start and
    // target are equal: the shot is at its point of impact.
    impact_ = SHOT_RECORD{};
    impact_.description = d;
    impact_.start_x = impact_.target_x = uint16_t(px);
    impact_.start_y = impact_.target_y = uint16_t(py);
    return &impact_;
  }

  MINE_SHOT shot_;
  PICTURE mark_{0, 0, 8, 4, RLE_BLEND};
  LAND_PICTURE_KIND* craters_ = nullptr;
  uint8_t* saved_picture_ = nullptr;
  SHOT_RECORD impact_{};
};

// The third argument of lay_mine() is a side mask, not a player number: 2 is side 1. A refused
// call leaves the flags untouched, so laying on an existing mine does not even add the layer's
// belief.
TEST_F(Mines, LayingNeedsAFreeCellAndAddsTheLayersSide) {
  const struct {
    const char* what;
    uint32_t before;
    int laid;
    uint32_t after;
  } cases[] = {
      {"an empty cell", 0, 1, MINE | believers(2)},
      {"a gone mine side 0 believes in", believers(1), 1, MINE | believers(1 | 2)},
      {"a mine already", MINE | believers(4), 0, MINE | believers(4)},
      {"a blocked quarter", 0x4, 0, 0x4},
      {"a crossing site", 3u << 16, 0, 3u << 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    flags(10, 10) = c.before;
    EXPECT_EQ(lay_mine(10, 10, 2), c.laid);
    EXPECT_EQ(flags(10, 10), c.after);
  }
  // Columns off the map are refused at both ends, -1 and 64.
  EXPECT_EQ(lay_mine(-1, 10, 2), 0);
  EXPECT_EQ(lay_mine(64, 10, 2), 0);
}

TEST_F(Mines, RemovingClearsTheBeliefsOfTheSidesThatSeeItOthersKeepTheirs) {
  flags(10, 10) = 0;
  ASSERT_EQ(lay_mine(10, 10, 1), 1);
  // The cell now holds the mine and beliefs 1 | 4. Removing it before sides 1 | 2 clears bit 1 and
  // leaves 4.
  update_mine_knowledge(10, 10, 4);                    // side 2 saw it earlier
  EXPECT_EQ(remove_mine(10, 10, 1 | 2), 1);            // seen now by sides 0 and 1
  EXPECT_EQ(flags(10, 10), believers(4));
  EXPECT_EQ(remove_mine(10, 10, 4), 0) << "no mine: nothing removed, belief kept";
  EXPECT_EQ(flags(10, 10), believers(4));
  // Here the last argument is a player number, turned into mask 4 through g_side_bits. The cell
  // lies two columns and one row from the viewer, and with no mine there the look ends side 2's
  // belief.
  reveal_mines_around(12, 11, 2);                      // player 2 (side 2) looks
  EXPECT_EQ(flags(10, 10), 0u);
}

TEST_F(Mines, AVehicleSetsOffAMineItsSideNeverSawAndTheLayerKeepsBelieving) {
  ASSERT_EQ(lay_mine(20, 15, 1), 1);   // side 0 laid it
  seen_by(20, 15, 2);                  // only side 1 sees the cell now
  UNIT vehicle{};
  vehicle.id = (1 << 10) | 5;
  mine_check_entry(20, 15, &vehicle);
  ASSERT_NE(shot_.scattered, nullptr);
  const SHOT_RECORD& r = *shot_.scattered;
  EXPECT_EQ(r.shooter, SHOT_NO_SHOOTER);
  EXPECT_EQ(r.target, vehicle.id);
  // The target is the cell's centre, (656, 496), while the start is its corner, (640, 480).
  EXPECT_EQ(r.target_x, 20 * 32 + 16);
  EXPECT_EQ(r.target_y, 15 * 32 + 16);
  EXPECT_EQ(r.start_x, 20 * 32);
  EXPECT_EQ(r.start_y, 15 * 32);
  EXPECT_EQ(r.damage, 77);
  EXPECT_EQ(r.owner, 12);
  EXPECT_EQ(r.description, &shot_);
  // Speed 4, accuracy 0, range 0 and first step 1.
  EXPECT_EQ(shot_.args, (std::vector<int>{4, 0, 0, 1}));
  EXPECT_EQ(flags(20, 15), believers(1)) << "gone, and side 0 still believes in it";
  // Cleared so that a shot from the second entry could not be mistaken for the first one's record.
  shot_.scattered = nullptr;
  mine_check_entry(20, 15, &vehicle);
  EXPECT_EQ(shot_.scattered, nullptr) << "a believed mine that is gone fires nothing";
}

TEST_F(Mines, AnImpactSetsOffMinesWithinTheRadiusWhenItsShotDestroysMines) {
  MINE_SHOT destroyer, harmless;
  // Bit 15 of the land mask decides whether a shot sets off mines. The harmless shot has the other
  // bits set, so a test of the wrong bit would show.
  destroyer.land_mask = 1u << 15;
  harmless.land_mask = ~(1u << 15);
  const int cx = 30 * 32 + 16, cy = 30 * 32 + 16;
  const struct {
    const char* what;
    SHOT_DESC* shot;
    int dx, dy;
    bool off;
  } cases[] = {
      {"20 pixels", &destroyer, 20, 0, true},      {"21 pixels", &destroyer, 0, 21, false},
      {"diagonal 14, 14 is 21", &destroyer, 14, -14, false}, {"diagonal 13, 14 is 20", &destroyer, -13, 14, true},
      {"no mine bit", &harmless, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A mine that survived the previous case would make lay_mine() refuse, so the cell is emptied
    // first.
    flags(30, 30) = 0;
    ASSERT_EQ(lay_mine(30, 30, 1), 1);
    // The result is -1 whether or not the mine goes off; the cell's flags tell the cases apart.
    EXPECT_EQ(mine_check_impact(30, 30, impact_at(c.shot, cx + c.dx, cy + c.dy)), -1);
    EXPECT_EQ((flags(30, 30) & MINE) == 0, c.off);
  }
  EXPECT_EQ(mine_check_impact(30, 30, nullptr), -1);
  EXPECT_EQ(mine_check_impact(99, 30, impact_at(&destroyer, cx, cy)), -1);
}

TEST_F(Mines, NoShotRecordOrNoShotLeavesTheMine) {
  ASSERT_EQ(lay_mine(20, 15, 1), 1);
  shot_.none_free = true;
  // The mine has to stay when no shot can be made, or it would vanish without an explosion.
  explode_mine(20, 15, 0, 1);
  EXPECT_EQ(flags(20, 15), MINE | believers(1));
  shot_.none_free = false;
  g_mines_desc.shot = nullptr;
  explode_mine(20, 15, 0, 1);
  EXPECT_EQ(flags(20, 15), MINE | believers(1));
  g_mines_desc.shot = &shot_;
  // The same call with shot and record available clears mine and belief, which shows that the two
  // refusals came from what was missing.
  explode_mine(20, 15, 0, 1);
  EXPECT_EQ(flags(20, 15), 0u);
  explode_mine(-5, 300, 0, 1);   // off the map: nothing
}

TEST_F(Mines, TheLocalSideSeesMarksOfWhatItBelievesAndLosesThemWithTheBelief) {
  // A phantom: side 0 (local) believes, no mine.
  flags(3, 2) = believers(1);
  // The cell's place in the view: 32 * (3 - 2) = 32 across and 16 * (3 + 2) = 80 down, so the mark
  // is expected at (32, 95).
  const int vx = 32 * (3 - 2), vy = 16 * (3 + 2);
  add_mine_mark(3, 2, vx, vy);
  ASSERT_EQ(marks_of(3, 2), 1);
  for (const VIEW_SPRITE& s : g_view_sprites.records) {
    if (s.owner != mine_mark_owner(3, 2)) continue;
    EXPECT_EQ(s.x, vx + 3 - 3);
    EXPECT_EQ(s.y, vy + 2 + 13);
    EXPECT_EQ(s.depth, s.y);
    EXPECT_EQ(s.picture, mark_.sprite());
    EXPECT_EQ(s.palette, craters_->colours);
  }
  EXPECT_EQ(g_view_sprites.heads[1] >= 0, true) << "in the level's pending layer";
  // The fill area moves off the cell: the belief's end still takes the mark away.
  rect_set(g_map_fill_area, 5000, 5000, 6000, 6000);
  // Player 0 looks at the cell, finds no mine and loses the belief. The mark must go with it even
  // outside the fill area, or it would stay in the view with nothing behind it.
  reveal_mines_around(3, 2, 0);
  EXPECT_EQ(flags(3, 2), 0u);
  EXPECT_EQ(marks_of(3, 2), 0);
  // Marks follow laying: the local side's own mine shows, another side's does not.
  rect_set(g_map_fill_area, 0, 0, 1023, 767);
  ASSERT_EQ(lay_mine(5, 2, 2), 1);
  EXPECT_EQ(marks_of(5, 2), 0);
  // Asking for the mark directly changes nothing while the local side does not believe in the
  // mine.
  add_mine_mark(5, 2, 32 * 3, 16 * 7);
  EXPECT_EQ(marks_of(5, 2), 0);
  // Learning of the mine draws its mark at once, without a call to add_mine_mark().
  update_mine_knowledge(5, 2, 1);
  EXPECT_EQ(marks_of(5, 2), 1);
  remove_mine(5, 2, 1);
  EXPECT_EQ(marks_of(5, 2), 0);
}

class MinesDesc : public world_fixture::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    saved_ = g_shots.first;
    // Linked in at the head of the shot list so that the name "boom" in a description file finds
    // this shot.
    shot_.next = g_shots.first;
    g_shots.first = &shot_;
  }
  void TearDown() override {
    // The list must let go of shot_ before the fixture is destroyed.
    g_shots.first = saved_;
    g_mines_desc = MINES_DESC{};
    DataTest::TearDown();
  }
  MINE_SHOT shot_;
  DESC* saved_ = nullptr;
};

TEST_F(MinesDesc, TheWrittenDescriptionReadsBack) {
  MINES_DESC_TEXT d;
  // Level 7 is the highest the writer takes, as the refused 8 at the end shows. The text's
  // destroyobjs is read into the field kept.
  d.shot = "boom", d.mark_picture = 3, d.damage = 55, d.level = 7, d.destroyobjs = 1, d.radius = 14;
  std::string text, error;
  ASSERT_TRUE(mines_desc_encode(d, text, error)) << error;
  write("misc/mines", text);
  mount();
  ASSERT_EQ(load_mines_desc(), 1) << last_report();
  EXPECT_EQ(g_mines_desc.shot, &shot_);
  EXPECT_EQ(g_mines_desc.mark_picture, 3);
  EXPECT_EQ(g_mines_desc.damage, 55);
  EXPECT_EQ(g_mines_desc.level, 7);
  EXPECT_EQ(g_mines_desc.kept, 1);
  EXPECT_EQ(g_mines_desc.radius, 14);
  EXPECT_EQ(reports(), 0u);
  d.level = 8;
  EXPECT_FALSE(mines_desc_encode(d, text, error));
}

TEST_F(MinesDesc, UnknownKeysShotsAndLevelsFailTheLoad) {
  const struct {
    const char* text;
    const char* tag;
    const char* report;
  } cases[] = {
      {"shot boom\nfuse 3\n", "MAP_MINES", "invalid minesdesc line\nfuse 3"},
      {"shot boom\nlevel 8\n", "MAP_MINES", "invalid minesdesc line\nlevel 8"},
      {"level -1\n", "MAP_MINES", "invalid minesdesc line\nlevel -1"},
      {"shot dud\n", "ZR_DESC", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write("misc/mines", c.text);
    // Mounted again for each case because the file has just been rewritten.
    mount();
    error_report_trace_reset();
    EXPECT_EQ(load_mines_desc(), 0);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_tag(), c.tag);
    if (c.report) {
      EXPECT_EQ(last_report(), c.report);
    }
    EXPECT_EQ(g_mines_desc.shot, nullptr) << "nothing of a refused file is kept";
  }
  std::filesystem::remove(data_.path() / "misc" / "mines");
  mount();
  EXPECT_EQ(load_mines_desc(), 0);
  EXPECT_GE(reports(), 1u);
}

}  // namespace
