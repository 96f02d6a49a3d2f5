// The rules' tests: the units' small world with a game mode of the session, the exit box
// recorded, a misc table with win and loss bonuses and star thresholds, and the command
// queue watched for the local end.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "controls/commands/command_queue.h"
#include "engine/module/memory.h"
#include "game/census.h"
#include "game/game_mode_test_seam.h"
#include "game/mission/mission_groups.h"
#include "game/mission/mission_state.h"
#include "game/modes/cgame_modes.h"
#include "units/units_fixture.h"
#include "world/descriptions/misc_desc.h"
#include "world/players/support_groups.h"

namespace rules_test {

inline std::vector<int> g_boxes;   // exit boxes by text

// A description whose destroyed units may wait in a support queue.
class QUEUED_DESC : public units_test::TEST_DESC {
 public:
  QUEUED_DESC() : TEST_DESC("queued") {
    score_class = 0;
    score_value = 7;
  }
  int can_be_queued() override { return 1; }
};

class RulesTest : public units_test::UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    g_boxes.clear();
    set_exit_box_opener([](int text) { g_boxes.push_back(text); });
    g_misc_desc.winscore = 1000;
    g_misc_desc.loosescore = 10;
    for (int i = 0; i < RANKS; ++i) g_misc_desc.starscore[i] = 100 * (i + 1);
    cmd_queue_clear();
    std::memset(&g_census, 0, sizeof g_census);
    groups_set_defaults();
    g_script_memory = SCRIPT_MEMORY{{}, {}, -1, 0, {}};
    g_mission = MISSION_STATE{};
  }
  void TearDown() override {
    use_mode(nullptr);
    set_exit_box_opener(nullptr);
    free_support_groups();
    free_player_planes();
    cmd_queue_clear();
    UnitsTest::TearDown();
  }
  // The session's mode: the real single-play or flag mode, or none.
  template <typename MODE>
  MODE* use() {
    MODE* m = new (mem_alloc(sizeof(MODE), "cgame")) MODE();
    use_mode(m);
    return m;
  }
  void use_mode(cgame* mode) {
    cgame_destroy(g_game.game_mode);
    g_game.game_mode = mode;
  }
  // The unit with its owner, destroyer and return count, of the description.
  units_test::TEST_UNIT* unit_of(int owner, int destroyer, int returns = 0) {
    UNIT* made = create_unit(&queued_, owner);
    PLACEMENT_RECORD r{0, 0, 100, 0, {5, 0}, 3 * 32 + 16, 3 * 32 + 16, 0};
    made->place(&r);
    made->put_on_map();
    auto* u = static_cast<units_test::TEST_UNIT*>(made);
    u->last_damage = uint8_t(destroyer);
    u->return_count = uint8_t(returns);
    return u;
  }
  QUEUED_DESC queued_;
};

}  // namespace rules_test
