// The row draw list with the effects: an effect node drawn once and freed, and the collect
// step that queues the effects of the walked cells and returns those run out to the pool.
#include "tests/world/effects/effects_fixture.h"

namespace {

using namespace effects_fixture;

class DrawListEffects : public EffectsTest {};

TEST_F(DrawListEffects, AnEffectNodeIsDrawnInItsFirstPassAndFreedThere) {
  MemoryAnimation smoke(1, 8);
  EFFECT* e = spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 1, 0);
  ASSERT_NE(e, nullptr);
  DRAW_RECORD r{};
  r.flags = 0x0A;   // passes 1 and 3
  r.row_key = 50;
  r.id = uint16_t(e - g_effect_pool.effects);
  ASSERT_NE(add_draw_node(&r, DRAW_KIND_EFFECT), nullptr);
  draw_list_pass1();
  EXPECT_TRUE(blits().empty()) << "pass 0 is not the node's";
  draw_list_pass2();
  EXPECT_EQ(blits().size(), 1u);
  EXPECT_EQ(draw_list_free_count(), DRAW_LIST_NODES);
  EXPECT_EQ(draw_list_after_draw(), nullptr);
}

TEST_F(DrawListEffects, TheCollectQueuesRunningEffectsAndUnlinksThoseRunOut) {
  MemoryAnimation smoke(1, 8);
  g_game.game_tick = 100;
  EFFECT* old = spawn_effect(&smoke.desc, 40, 40, 0, 0, 0, 2, 0);
  g_game.game_tick = 105;
  EFFECT* young = spawn_effect(&smoke.desc, 44, 44, 0, 0, 0, 2, 0);
  const uint16_t old_index = uint16_t(old - g_effect_pool.effects);
  const uint16_t young_index = uint16_t(young - g_effect_pool.effects);
  g_game.game_tick = 108;   // the first has run its 8 ticks
  const int free_before = free_effects();
  field_collect_draw_items();
  EXPECT_EQ(chain(1, 1), std::vector<uint16_t>{young_index});
  EXPECT_EQ(free_effects(), free_before + 1);
  EXPECT_EQ(g_effect_pool.free_head, old_index) << "the effect pool's own free list takes it back";
  const std::vector<DRAW_RECORD> queued = nodes();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].id, young_index);
  EXPECT_EQ(queued[0].row_key, 32 + young->dy) << "view-relative: cell (1, 1) has its top corner at (0, 32)";
}

}  // namespace
