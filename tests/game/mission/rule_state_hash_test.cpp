// The rules' state in the world hash: what every machine keeps alike changes it, what only
// the local player has does not.
#include "game/rules_fixture.h"
#include "game/world_hash.h"

namespace rules_test {
namespace {

// Checks which state enters the world hash by changing one value at a time and comparing the hash
// before and after. Kills, scores, flag holders, script memory, groups and census must alter it;
// the local player's result, leave kind, countdown and lit group must not, since they may differ
// between machines.
class RuleStateHash : public RulesTest {};

TEST_F(RuleStateHash, SynchronisedRuleStateChangesTheHashAndLocalStateDoesNot) {
  cgame_flags* flags = use<cgame_flags>();
  const struct {
    const char* what;
    std::function<void()> change;
    bool changes;
  } cases[] = {
      {"a kill", [&] { ++flags->kills[3][1]; }, true},
      {"a score", [&] { flags->score[0] += 5; }, true},
      {"a flag's holder", [&] { flags->flag_owner[4] = 2; }, true},
      {"a script variable", [] { g_script_memory.variables[99] = 1; }, true},
      {"a timer", [] { g_script_memory.timers[0] = 9; }, true},
      {"the outcome", [] { g_mission.outcome = 3; }, true},
      {"a group's point sum", [] { g_mis_groups[50].point_x = 70000; }, true},
      {"a census row", [] { ++g_census.rows[12].queued; }, true},
      {"the local result", [&] { flags->local_result = 1; }, false},
      {"the leave kind", [&] { flags->leave_kind = 2; }, false},
      {"the local countdown", [&] { flags->countdown = 77; }, false},
      {"the lit group", [&] { flags->lit_group = 3; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case because no change is undone: the state of earlier cases stays in
    // place.
    const uint64_t before = world_state_hash();
    c.change();
    EXPECT_EQ(world_state_hash() != before, c.changes);
  }
}

}  // namespace
}  // namespace rules_test
