// Two sessions in one load of the game module, as a saved game loaded from the menu runs
// them: what the first leaves behind (remains, mines, effects, support queues, message lines) is gone when
// it ends, and the second starts clean under the sanitizers.
#include <gtest/gtest.h>

#include "tests/demo/session_fixture.h"
#include "units/unit_table.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/land_unit.h"
#include "world/map/map_state.h"
#include "world/map/mines.h"
#include "world/players/support_groups.h"

namespace {

using namespace session_fixture;

class SessionRepeat : public SessionTest {
 protected:
  static int remains_in_use() {
    int n = 0;
    for (const REMAINS_ENTRY& e : g_remains) n += e.description != nullptr || e.record != nullptr;
    return n;
  }
  static int effects_on_map() {
    int n = 0;
    for (uint16_t head : g_map.effect_heads) n += head != EFFECT_NONE;
    return n;
  }
  static int queued_units() {
    int n = 0;
    for (const SUPPORT_QUEUE& queue : g_support_queues)
      for (const QUEUED_UNIT* q = queue.first; q; q = q->next) ++n;
    return n;
  }
  static bool mine_at(int x, int y) { return (g_map.flags[map_cell_index(x, y)] & CELL_MINE) != 0; }
};

TEST_F(SessionRepeat, WhatASessionLeavesIsGoneWhenTheNextStarts) {
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  ASSERT_TRUE(play_until_running());
  ASSERT_NE(g_unit_table.first, nullptr);
  UNIT* unit = g_unit_table.first;
  const int x = unit->cell_x, y = unit->cell_y;
  const bool mined_before = mine_at(x + 2, y);
  // Enough remains to fill the ring, so that the oldest give way as in a long game.
  for (int k = 0; k < REMAINS_RING_SIZE + 8; ++k)
    leave_remains(unit->description, (x + k % 5) * 32 + 8, (y + k / 5 % 5) * 32 + 8, 0, 0xF);
  ASSERT_GT(remains_in_use(), 0);
  if (!mined_before) {
    EXPECT_EQ(lay_mine(x + 2, y, 0xF), 1);
  }
  for (DESC* d = g_animat.first; d && !effects_on_map(); d = d->next)
    spawn_effect(static_cast<ANIMAT_DESC*>(d), x * 32 + 16, y * 32 + 16, 0, 0, 0, 0, 1);
  EXPECT_GT(effects_on_map(), 0);
  for (UNIT* u = g_unit_table.first; u && !queued_units(); u = u->next_unit)
    queue_support_unit(u->description, u->owner < SUPPORT_QUEUES ? u->owner : 0, 1, 1);
  EXPECT_GT(queued_units(), 0);
  show_message(-1, -1, "%s", "a line of the first session");
  ASSERT_FALSE(message_lines().empty());
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
  EXPECT_EQ(remains_in_use(), 0) << "the ring points into the freed descriptions and pool";
  EXPECT_EQ(g_remains_position, 0u);
  EXPECT_EQ(effects_on_map(), 0);
  EXPECT_EQ(queued_units(), 0) << "the queues hold the freed descriptions";
  EXPECT_TRUE(message_lines().empty());

  // The second start walks the remains for their graphics at step 18.
  copy_mission();
  ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  EXPECT_EQ(remains_in_use(), 0);
  EXPECT_EQ(mine_at(x + 2, y), mined_before) << "the mine map comes from the mission again";
  EXPECT_EQ(effects_on_map(), 0);
  EXPECT_EQ(queued_units(), 0);
  for (const std::string& line : message_lines()) EXPECT_NE(line, "a line of the first session");
  ASSERT_TRUE(play_until_running());
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
