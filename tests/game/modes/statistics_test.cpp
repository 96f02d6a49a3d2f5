// The statistics of destroyed units, units lost inside a container and planes shot down,
// and single play's call-in of destroyed units through the support queue.
#include "game/rules_fixture.h"
#include "world/descriptions/plane_desc.h"

namespace rules_test {
namespace {

using units_test::TEST_DESC;

class Statistics : public RulesTest {};

TEST_F(Statistics, KillsLossesAndScoreFollowOwnerDestroyerAndCategory) {
  const struct {
    const char* what;
    int owner, destroyer, category;
    int loss, kill;   // expected losses[owner][category], kills[destroyer][category]
  } cases[] = {
      {"an ordinary kill", 1, 2, 0, 1, 1},
      {"destroyed by its own owner", 2, 2, 0, 0, 0},
      {"category none", 1, 2, 100, 0, 0},
      {"destroyed by nobody: a loss only", 1, 12, 2, 1, 0},
      {"a unit of nobody: a kill only", 12, 3, 4, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cgame* mode = use<cgame_single>();
    queued_.score_class = c.category;
    const int cat = c.category < CGAME_CATEGORIES ? c.category : 0;
    // As a unit of the map, as a record inside a container, and (category avia) as a plane.
    mode->unit_destroyed(unit_of(c.owner, c.destroyer));
    UNIT_SNAPSHOT record = {&queued_, 10, {0, 0}, 0, {0, 0}};
    mode->unit_lost(unit_of(c.owner, c.destroyer), &record);
    if (c.owner < 12) {
      EXPECT_EQ(mode->losses[c.owner][cat], 2 * c.loss);
    }
    if (c.destroyer < 12) {
      EXPECT_EQ(mode->kills[c.destroyer][cat], 2 * c.kill);
      EXPECT_EQ(mode->score[c.destroyer], 2 * 7 * c.kill);
    }
    free_units();
  }
  cgame* mode = use<cgame>();
  PLANE_DESC plane("stuka");
  plane.score_value = 30;
  mode->plane_shot_down(1, &plane, 2);
  mode->plane_shot_down(1, &plane, 1);    // its own owner's fire counts nothing
  mode->plane_shot_down(2, &plane, 12);   // nobody's: a loss only
  EXPECT_EQ(mode->losses[1][CGAME_CATEGORY_AVIA], 1);
  EXPECT_EQ(mode->losses[2][CGAME_CATEGORY_AVIA], 1);
  EXPECT_EQ(mode->kills[2][CGAME_CATEGORY_AVIA], 1);
  EXPECT_EQ(mode->score[2], 30);
}

TEST_F(Statistics, SinglePlayCallsADestroyedUnitBackWhileItHasReturnsLeft) {
  const struct {
    const char* what;
    int owner, returns;
    int queued;   // units in the owner's queue afterwards, with return count returns - 1
  } cases[] = {{"two returns", 1, 2, 1}, {"none left", 1, 0, 0}, {"a unit of nobody", 12, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cgame* mode = use<cgame_single>();
    units_test::TEST_UNIT* u = unit_of(c.owner, 2, c.returns);
    u->mis_group = 9;
    mode->unit_destroyed(u);
    int queued = 0;
    for (int p = 0; p < SUPPORT_QUEUES; ++p)
      for (const QUEUED_UNIT* q = g_support_queues[p].first; q; q = q->next) {
        ++queued;
        EXPECT_EQ(p, c.owner);
        EXPECT_EQ(q->group, 9);
        EXPECT_EQ(q->return_count, c.returns - 1);
      }
    EXPECT_EQ(queued, c.queued);
    free_support_groups();
    free_units();
  }
  // A record's own count and group decide for a unit lost inside a container.
  cgame* mode = use<cgame_single>();
  UNIT_SNAPSHOT record = {&queued_, 10, {0, 0}, 0, {4, 3}};
  mode->unit_lost(unit_of(1, 2, 0), &record);
  ASSERT_NE(g_support_queues[1].first, nullptr);
  EXPECT_EQ(g_support_queues[1].first->group, 4);
  EXPECT_EQ(g_support_queues[1].first->return_count, 2);
}

}  // namespace
}  // namespace rules_test
