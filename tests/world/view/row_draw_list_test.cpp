// The row draw list: buckets, the order within a bucket, the passes of unit and game-mode
// nodes, the after-draw list and its bookkeeping, a full pool and the order of pass two.
#include "game/game_mode.h"
#include "tests/world/view/view_fixture.h"

namespace {

using namespace view_fixture;

// Starts from a zeroed record and fills in only the key, the pass bits and the id. Bit n of passes
// asks for pass n, so 0x05 asks for passes 0 and 2.
DRAW_RECORD record(int row_key, uint16_t passes, uint16_t id) {
  DRAW_RECORD r{};
  r.row_key = int16_t(row_key);
  r.flags = passes;
  r.id = id;
  return r;
}

// A game mode that records its draw_record calls.
struct RecordingMode : cgame {
  int load_keys() override { return 1; }
  int read_mission_desc() override { return 1; }
  int on_start() override { return 1; }
  int setup_starts() override { return 1; }
  int bind_groups() override { return 1; }
  int start_view() override { return 1; }
  void tick() override {}
  void draw_map() override { events().push_back("mode draw_map"); }
  void draw_record(const DRAW_RECORD* node) override {
    // Logs the pass bits still set in the node, not a pass number. A node queued with 0x18 logs 24
    // in its first pass and 16 in its next, because the bit of a finished pass is cleared in
    // between.
    events().push_back("mode draw " + std::to_string(node->id) + " " + std::to_string(node->flags & DRAW_PASS_BITS));
  }
  void on_end() override {}
  const char* tag() const override { return "recording"; }
};

class RowDrawList : public ViewTest {};

TEST_F(RowDrawList, RowKeysFromMinus160To863HaveBucketsAndNoOthers) {
  const struct {
    int row_key;
    int bucket;   // -1: dropped
  } cases[] = {{-160, 0}, {863, 1023}, {0, 160}, {-161, -1}, {864, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row_key);
    // A new pool for each case drops the nodes of the case before, so a dropped record can be
    // checked against a full free count.
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    const DRAW_RECORD r = record(c.row_key, 1, 7);
    DRAW_RECORD* node = add_draw_node(&r, DRAW_KIND_UNIT);
    if (c.bucket < 0) {
      EXPECT_EQ(node, nullptr);
      EXPECT_EQ(draw_list_free_count(), DRAW_LIST_NODES);
    } else {
      ASSERT_NE(node, nullptr);
      // The bucket is the row key plus 160: -160 lands in 0, 0 in 160 and 863 in 1023.
      EXPECT_EQ(draw_list_bucket(c.bucket), node);
      EXPECT_EQ(node->flags, DRAW_KIND_UNIT | 1);
    }
  }
}

TEST_F(RowDrawList, NodesOfOneBucketAreDrawnInReverseOrderInEveryPass) {
  TEST_UNIT a(5), b(6);
  const DRAW_RECORD ra = record(40, 0x05, 5), rb = record(40, 0x05, 6);
  add_draw_node(&ra, DRAW_KIND_UNIT);
  add_draw_node(&rb, DRAW_KIND_UNIT);
  draw_list_pass1();
  draw_list_pass2();
  // Unit 6 was added last and stands first in the bucket. Moving on to a later pass must not turn
  // the order round, so 6 leads again in pass 2.
  const std::vector<std::string> expected = {"draw 6 0", "draw 5 0", "air marks", "draw 6 2", "draw 5 2", "air draw"};
  EXPECT_EQ(events(), expected);
}

TEST_F(RowDrawList, AUnitNodeWaitsOnTheAfterDrawListAndRefreshesOnceAtTheNextCollect) {
  TEST_UNIT a(5);
  const DRAW_RECORD r = record(100, 0x05, 5);
  add_draw_node(&r, DRAW_KIND_UNIT);
  draw_list_pass1();
  EXPECT_EQ(draw_list_after_draw(), nullptr) << "pass 2 is still to draw";
  draw_list_pass2();
  ASSERT_NE(draw_list_after_draw(), nullptr);
  EXPECT_EQ(draw_list_after_draw()->id, 5);
  EXPECT_EQ(draw_list_bucket(260), nullptr);
  events().clear();
  field_collect_draw_items();
  const std::vector<std::string> expected = {"refresh 5", "air refresh"};
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(draw_list_after_draw(), nullptr);
  EXPECT_EQ(draw_list_free_count(), DRAW_LIST_NODES);
}

TEST_F(RowDrawList, TheCollectFreesANodeWhoseUnitIsGoneCallingNothing) {
  // No TEST_UNIT has id 99, so the unit table has no entry for it. Only pass 0 is asked for, so
  // draw_list_pass1 alone brings the node to the after-draw list.
  const DRAW_RECORD r = record(100, 0x01, 99);
  add_draw_node(&r, DRAW_KIND_UNIT);
  draw_list_pass1();
  ASSERT_NE(draw_list_after_draw(), nullptr);
  events().clear();
  field_collect_draw_items();
  EXPECT_EQ(events(), std::vector<std::string>{"air refresh"});
  EXPECT_EQ(draw_list_free_count(), DRAW_LIST_NODES);
}

TEST_F(RowDrawList, RenameAndRemoveWorkOnTheAfterDrawList) {
  // Two nodes share id 5, so the rename and the removal must both go on after their first match.
  // The order 5, 6, 5 reads the same from both ends, so the check does not depend on the direction
  // of the list.
  for (uint16_t id : {5, 6, 5}) {
    const DRAW_RECORD r = record(10, 0x01, id);
    add_draw_node(&r, DRAW_KIND_UNIT);
  }
  draw_list_pass1();
  rename_draw_object(5, 9);
  std::vector<int> ids;
  for (const DRAW_RECORD* n = draw_list_after_draw(); n; n = n->next) ids.push_back(n->id);
  EXPECT_EQ(ids, (std::vector<int>{9, 6, 9}));
  remove_draw_object(9);
  ids.clear();
  for (const DRAW_RECORD* n = draw_list_after_draw(); n; n = n->next) ids.push_back(n->id);
  EXPECT_EQ(ids, std::vector<int>{6});
  EXPECT_EQ(draw_list_free_count(), DRAW_LIST_NODES - 1);
}

TEST_F(RowDrawList, AFullPoolAndAMissingPoolDropTheObject) {
  ASSERT_EQ(alloc_draw_list(2), 1);
  const DRAW_RECORD r = record(10, 0x01, 5);
  // The same record may be queued twice; each call takes a node of its own, so two calls empty
  // this pool of two.
  EXPECT_NE(add_draw_node(&r, DRAW_KIND_UNIT), nullptr);
  EXPECT_NE(add_draw_node(&r, DRAW_KIND_UNIT), nullptr);
  EXPECT_EQ(add_draw_node(&r, DRAW_KIND_UNIT), nullptr);
  free_draw_list();
  EXPECT_EQ(add_draw_node(&r, DRAW_KIND_UNIT), nullptr);
}

TEST_F(RowDrawList, PassTwoDrawsShadowsMarksTheUpperPassesThenThePlanes) {
  TEST_UNIT a(5);
  RecordingMode mode;
  g_game.game_mode = &mode;
  // The unit is in bucket 170 and the flag in 180, so in the passes they share, 3 and 4, the unit
  // is drawn first.
  const DRAW_RECORD unit = record(10, 0x3F, 5), flag = record(20, 0x18, 77);
  add_draw_node(&unit, DRAW_KIND_UNIT);
  add_draw_node(&flag, DRAW_KIND_GAME_MODE);
  draw_list_pass1();
  draw_list_pass2();
  const std::vector<std::string> expected = {"draw 5 0",   "draw 5 1",      "air marks",    "draw 5 2",
                                             "draw 5 3",   "mode draw 77 24", "draw 5 4",   "mode draw 77 16",
                                             "draw 5 5",   "air draw"};
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(draw_list_free_count(), DRAW_LIST_NODES - 1) << "the game-mode node is freed, the unit's waits";
  events().clear();
  field_collect_draw_items();
  EXPECT_EQ(events(), (std::vector<std::string>{"refresh 5", "mode draw_map", "air refresh"}));
  // mode is a local object, so the global pointer must be dropped before it goes out of scope.
  g_game.game_mode = nullptr;
}

TEST_F(RowDrawList, TheCollectQueuesTheUnitsOfTheCellsAroundTheView) {
  TEST_UNIT a(5, 10, 10), b(6, 10, 10), far(7, 60, 60);
  // The map cell holds only the first unit's id; unit 6 is reached through next_on_cell. TEST_UNIT
  // fills in the unit table but not the map, so the cells are set by hand.
  g_map.unit_ids[map_cell_index(10, 10)] = 5;
  a.unit.next_on_cell = &b.unit;
  g_map.unit_ids[map_cell_index(60, 60)] = 7;
  field_collect_draw_items();
  EXPECT_EQ(events(), (std::vector<std::string>{"queue 5", "queue 6", "air refresh"}))
      << "cell (60, 60) lies below the collect area";
}

}  // namespace
