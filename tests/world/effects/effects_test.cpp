// Effects: starting them in their cell chains, heights, queueing for the draw list,
// drawing, the 16-bit age and the row sweep.
#include "tests/world/effects/effects_fixture.h"

namespace {

using namespace effects_fixture;

// Follows single effects from spawn_effect through their cell chain, the draw list and the
// renderer to the sweep that frees them. The tests set the game tick by hand, since an effect
// stores only its start tick and its age comes from the difference. Queueing puts a node with that
// age into the row draw list, and drawing picks the frame from the node. The expected numbers
// follow from cells of 32 units and from animations that show one frame per tick unless a speed is
// given.
class Effects : public EffectsTest {};

// The map is 64 * 32 = 2048 units wide, so 2048 is the first coordinate outside it. Each refusal
// has to leave the pool alone, because the loop below still expects to get every effect in it.
TEST_F(Effects, SpawnRefusesOffMapPointsFullPoolsAndMissingVariants) {
  MemoryAnimation smoke(2, 8);
  EXPECT_EQ(spawn_effect(&smoke.desc, -1, 40, 0, 0, 0, 5, 0), nullptr);
  EXPECT_EQ(spawn_effect(&smoke.desc, 40, 64 * 32, 0, 0, 0, 5, 0), nullptr);
  EXPECT_EQ(spawn_effect(&smoke.desc, 64 * 32, 40, 0, 0, 0, 5, 0), nullptr);
  EXPECT_EQ(spawn_effect(&smoke.desc, 40, 40, 0, 2, 0, 5, 0), nullptr) << "variant beyond the files";
  MemoryAnimation empty(0, 0);
  EXPECT_EQ(spawn_effect(&empty.desc, 40, 40, 0, 0, 0, 5, 0), nullptr);
  // The id becomes a bit of the pass byte, whose top bit 0x80 is the always flag, so an id of 7
  // would collide with it.
  for (int id : {-1, 6, 7, 13}) EXPECT_EQ(spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, id, 0), nullptr) << "draw-list id " << id;
  for (uint32_t i = 0; i < EFFECT_POOL_SIZE; ++i) ASSERT_NE(spawn_effect(&smoke.desc, 100, 100, 0, 1, 0, 5, 0), nullptr);
  EXPECT_EQ(spawn_effect(&smoke.desc, 100, 100, 0, 1, 0, 5, 0), nullptr) << "pool full";
  EXPECT_EQ(chain(3, 3).size(), EFFECT_POOL_SIZE);
}

TEST_F(Effects, SpawnFillsTheRecordAtTheHeadOfItsCell) {
  MemoryAnimation smoke(1, 8);
  g_game.game_tick = 0x12345;
  EFFECT* first = spawn_effect(&smoke.desc, 32 * 5 + 20, 32 * 7 + 6, 10, 0, 3, 2, 1);
  EFFECT* second = spawn_effect(&smoke.desc, 32 * 5 + 1, 32 * 7 + 31, 0, 0, 0, 5, 0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(chain(5, 7), (std::vector<uint16_t>{uint16_t(second - g_effect_pool.effects), uint16_t(first - g_effect_pool.effects)}));
  // The offsets turn the place inside the cell, here (20, 6), into screen terms: dx is 20 - 6 = 14
  // and dy is (20 + 6) / 2 = 13. The height 10 is stored as 10 / 2 + 48 = 53.
  EXPECT_EQ(first->dx, 14);
  EXPECT_EQ(first->dy, 13);
  EXPECT_EQ(first->height_code, 53);
  EXPECT_EQ(first->group, 3);
  // Draw-list id 2 gives bit 0x04, and the always flag adds 0x80.
  EXPECT_EQ(first->pass, 0x84);
  EXPECT_EQ(first->cell_x, 5);
  EXPECT_EQ(first->cell_y, 7);
  // Only the low 16 bits of the tick 0x12345 are kept.
  EXPECT_EQ(first->start_tick, 0x2345);
  EXPECT_EQ(second->dx, -30);
  EXPECT_EQ(second->pass, 0x20);
}

TEST_F(Effects, HeightsClampToTheirCodeAndDrawAboveOrBelowTheGround) {
  MemoryAnimation smoke(1, 8);
  const struct {
    int height;
    uint8_t code;
    int offset;
  } cases[] = {{500, 255, -414}, {414, 255, -414}, {-200, 0, 96}, {-96, 0, 96}, {0, 48, 0}, {-97, 0, 96}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);   // an empty list again
    EFFECT* e = spawn_effect(&smoke.desc, 40, 40, c.height, 0, 0, 5, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->height_code, c.code);
    ASSERT_EQ(queue_effect(e, 300, 200, 1), 1);
    ASSERT_EQ(nodes().size(), 1u);
    EXPECT_EQ(nodes()[0].y, 200 + e->dy + c.offset);
    // The row key leaves the height out, so an effect high in the air is still sorted by the
    // ground point below it.
    EXPECT_EQ(nodes()[0].row_key, 200 + e->dy);
  }
}

TEST_F(Effects, QueueAnswersZeroAtTheEndAndAddsNodesOnlyWhereSeen) {
  MemoryAnimation smoke(1, 8);
  g_game.game_tick = 100;
  EFFECT* seen = spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 3, 0);
  EFFECT* always = spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 1, 1);
  g_game.game_tick = 103;
  // The answer 1 means that the effect is still running, not that a node was added.
  EXPECT_EQ(queue_effect(seen, 320, 160, 0), 1);
  EXPECT_TRUE(nodes().empty()) << "unseen cell, not always";
  EXPECT_EQ(grid_cell(330, 170), 0);
  EXPECT_EQ(queue_effect(seen, 320, 160, 1), 1);
  EXPECT_EQ(queue_effect(always, 320, 160, 0), 1);
  const std::vector<DRAW_RECORD> queued = nodes();
  ASSERT_EQ(queued.size(), 2u);
  const DRAW_RECORD& n = queued[0];
  EXPECT_EQ(n.flags, DRAW_KIND_EFFECT | 0x08);
  EXPECT_EQ(n.x, 320 + seen->dx);
  EXPECT_EQ(n.y, 160 + seen->dy);
  EXPECT_EQ(n.row_key, 160 + seen->dy);
  EXPECT_EQ(n.id, uint16_t(seen - g_effect_pool.effects));
  EXPECT_EQ(n.extra, 3);
  EXPECT_EQ(queued[1].flags, DRAW_KIND_EFFECT | 0x02) << "the always bit stays out of the passes";
  EXPECT_EQ(grid_cell(320 + seen->dx, 160 + seen->dy), EFFECT_MARK_BITS);
  g_game.game_tick = 108;
  // Started at tick 100 with eight frames, the effect has shown its last one at age 7, so age 8
  // ends it.
  EXPECT_EQ(queue_effect(seen, 320, 160, 1), 0);
}

TEST_F(Effects, DrawUsesTheRowKeyAsDepthAndMarksTheFilesBits) {
  // A speed of 1536 is 1.5 times 1024, so age 2 leads to frame 3. The age is taken from node.extra
  // and not from the game tick.
  MemoryAnimation smoke(1, 10, 1, 1536);
  EFFECT* e = spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 5, 0);
  DRAW_RECORD node{};
  node.x = 100, node.y = 60, node.row_key = 77, node.extra = 2;
  draw_effect(e, &node);
  ASSERT_EQ(blits().size(), 1u);
  EXPECT_EQ(blits()[0].op, "depth");
  EXPECT_EQ(blits()[0].x, 100);
  EXPECT_EQ(blits()[0].y, 60);
  EXPECT_EQ(blits()[0].depth, 77);
  EXPECT_EQ(blits()[0].palette, smoke.files[0]->palette);
  EXPECT_EQ(blits()[0].picture, smoke.files[0]->table[3]) << "age 2 at 1.5 frames per tick";
  EXPECT_EQ(grid_cell(100, 60), 2);
}

TEST_F(Effects, AgeWrapsAtSixteenBitsAndTheSweepFreesEveryDeadEffect) {
  MemoryAnimation smoke(1, 20);
  g_game.game_tick = 65530;
  EFFECT* e = spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 5, 0);
  // Thirteen effects in rows 0, 5, 10 and so on up to 60 put at least one into each band of eight
  // rows, so a band the sweep skips would show.
  for (int y = 0; y < 64; y += 5) spawn_effect(&smoke.desc, 33 * 20, y * 32 + 1, 0, 0, 0, 5, 0);
  g_game.game_tick = 65540;
  // The tick's low 16 bits are 4 by now, and 4 - 65530 taken modulo 65536 is 10.
  EXPECT_EQ(effect_age(e), 10u);
  const int before = free_effects();
  g_game.game_tick = 65549;
  for (int t = 0; t < 8; ++t) expire_effects();
  EXPECT_EQ(free_effects(), before) << "still alive at age 19";
  g_game.game_tick = 65550;
  // Eight calls cover the 64 rows, wherever the sweep stood after the loop before.
  for (int t = 0; t < 64 / 8; ++t) expire_effects();
  EXPECT_EQ(free_effects(), int(EFFECT_POOL_SIZE)) << "all freed within map height / 8 ticks";
  EXPECT_TRUE(chain(1, 1).empty());
}

TEST_F(Effects, UnlinkTakesAnEffectFromTheMiddleOfItsChain) {
  MemoryAnimation smoke(1, 8);
  std::vector<uint16_t> made;
  for (int i = 0; i < 3; ++i) made.push_back(uint16_t(spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 5, 0) - g_effect_pool.effects));
  // The chain runs made[2], made[1], made[0]. effect_unlink takes the address of the link that
  // holds the index, so it can join the neighbours without searching from the head.
  uint16_t* link = &effect_at(made[2])->next;
  effect_unlink(link);
  EXPECT_EQ(chain(1, 1), (std::vector<uint16_t>{made[2], made[0]}));
  EXPECT_EQ(g_effect_pool.free_head, made[1]);
}

}  // namespace
