// The scripts' stack machine: word programs and the stack, memory and calls they leave;
// malformed programs end their run without touching anything outside the machine.
#include <initializer_list>

#include "game/game_state.h"
#include "game/mission/script_vm.h"
#include "game/rules_fixture.h"
#include "world/descriptions/plane_desc.h"
#include "world/map/mission_points.h"
#include "world/players/players_services.h"

namespace rules_test {
namespace {

// Runs short word programs on the scripts' stack machine and checks the stack they leave, the
// script memory and groups they change, and the wings they send out. A word with its top bit set
// pushes a value, others name an operation that pops its operands, and words without a meaning are
// skipped. The machine answers 1 while a script is to be kept and 0 once it has finished. Its
// stack belongs to the machine, while variables, timers and waypoints live in global script memory
// and last from one run to the next.
constexpr int32_t END = SCRIPT_END;
// The value keeps the lower 31 bits: P(5) is 0x80000005.
int32_t P(uint32_t v) { return int32_t(0x80000000u | v); }   // a push
// Pushes a reference to variable k. Op 50 reads the variable behind it, while ops 47 and 48 need
// one as their target.
int32_t VAR(int k) { return P(uint32_t(SCRIPT_VARIABLE_REF + k)); }

class ScriptVm : public RulesTest {
 protected:
  // Timers and time comparisons are relative to the tick, so it is fixed at 1000, which is 40
  // seconds at 25 ticks each.
  void SetUp() override {
    RulesTest::SetUp();
    g_game.game_tick = 1000;
  }
  // Runs the words; answers what run answered, the stack left in vm_.
  int run(std::initializer_list<int32_t> words) {
    program_.assign(words);
    return vm_.run(program_.data(), uint32_t(program_.size()));
  }
  // Copies the used part of the stack, bottom first.
  std::vector<int32_t> stack() const { return std::vector<int32_t>(vm_.stack, vm_.stack + vm_.depth); }
  SCRIPT_VM vm_;
  std::vector<int32_t> program_;
};

// Operands are pushed in order and comparisons share their codes: 0 equal, 1 greater, 2 less. Op
// 29 turns seconds into ticks, 39 * 25 = 975 below and 41 * 25 = 1025 above the tick 1000. The
// count masks add 1 for units, 4 for queued and 8 for pending: mask 5 on group 7 gives 5 + 2 = 7,
// mask 9 on row 2 gives 4 + 1 = 5. Percentages work on such sums: 50 per cent of group 8's 20
// units is 10, and 5 is below it.
TEST_F(ScriptVm, WordProgramsLeaveTheirStack) {
  g_script_memory.timers[4] = 1000;   // due now
  g_script_memory.timers[5] = 1001;   // one tick early
  g_script_memory.variables[3] = 42;
  g_script_memory.variables[8] = 42;
  g_script_memory.countdown = 0;
  g_mis_groups[7].census_units = 5;
  g_mis_groups[7].census_queued = 2;
  g_mis_groups[8].census_units = 20;
  g_census.rows[2].units = 4;
  g_census.rows[2].pending = 1;
  g_census.rows[12].units = 3;
  g_census.rows[2].zone_units[6] = 2;
  g_mis_groups[7].census_zone[6] = 4;
  g_mis_groups[7].mode = 3;
  const struct {
    const char* what;
    std::vector<int32_t> words;
    std::vector<int32_t> stack;
    int kept;
  } cases[] = {
      {"only the end word", {END}, {}, 1},
      {"pushes and ignored words", {P(5), 0, 61, 0x7ffffffe, P(0x7fffffff)}, {5, 0x7fffffff}, 1},
      {"and, or, not", {P(1), P(0), 1, P(1), P(0), 2, P(0), 26}, {0, 1, 1}, 1},
      {"compare code 3 pushes nothing", {P(7), P(3), P(7), 50}, {}, 1},
      {"op 27: due, a tick early, off", {P(4), 27, P(5), 27, P(6), 27}, {1, 0, 0}, 1},
      {"op 50 with two references", {VAR(3), P(0), VAR(8), 50, VAR(3), P(1), P(41), 50}, {1, 1}, 1},
      {"op 28: a countdown at 0", {P(0), P(0), 28}, {1}, 1},
      {"op 29: the tick against seconds", {P(1), P(39), 29, P(2), P(41), 29}, {1, 1}, 1},
      {"op 3: a group's units and queued", {P(5), P(7), P(0), P(7), 3}, {1}, 1},
      {"op 4: the nobody row", {P(1), P(12), P(0), P(3), 4}, {1}, 1},
      {"op 5, op 6: units in a zone", {P(0), P(4), P(7), P(6), 5, P(0), P(2), P(2), P(6), 6}, {1, 1}, 1},
      {"op 30: 4 of 5 is above 50 per cent", {P(1), P(50), P(7), P(6), 30}, {1}, 1},
      {"op 32: group 7 below 50 per cent of 8", {P(1), P(7), P(2), P(50), P(1), P(8), 32}, {1}, 1},
      {"op 33: units and pending against 5 x 100 per cent", {P(9), P(2), P(0), P(100), P(5), 33}, {1}, 1},
      {"op 34: the mode", {P(7), P(0x33), 34, P(7), P(4), 34}, {1, 0}, 1},
      {"op 11 finishes and the run goes on", {11, P(1)}, {1}, 0},
      {"op 51 pushes 1 and finishes", {51}, {1}, 0},
      {"op 7 with 0 ends the run, keeping it", {P(0), 7, P(9)}, {}, 1},
      {"op 11 earlier in an ended run still finishes", {11, P(0), 7, P(9)}, {}, 0},
      {"the block's end ends the run", {P(3)}, {3}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the stack left by the case before, which would otherwise show up in the comparison.
    vm_.depth = 0;
    program_ = c.words;
    EXPECT_EQ(vm_.run(program_.data(), uint32_t(program_.size())), c.kept);
    EXPECT_EQ(stack(), c.stack);
  }
}

TEST_F(ScriptVm, OperationsChangeTheMemoryAndTheGroups) {
  // Op 12 sets a timer to a tick in the future, 1000 + 10 * 25 = 1250; op 13 switches one off by
  // storing 0.
  EXPECT_EQ(run({P(9), P(10), 12, P(10), P(0), 12, P(10), 13}), 1);
  EXPECT_EQ(g_script_memory.timers[9], 1250u);
  EXPECT_EQ(g_script_memory.timers[10], 0u);
  // 85899346 * 25 is 2147483650, two past 2^31, so the stored countdown is negative. The expected
  // value is computed unsigned because signed overflow is undefined.
  run({P(0x7fffffffu / 25 + 1), 16});
  EXPECT_EQ(g_script_memory.countdown, int32_t(uint32_t(0x7fffffffu / 25 + 1) * 25u)) << "wraps in 32 bits";
  // The operand packs two bytes: the outcome 3 above the detail 5.
  run({P(0x0305), 17});
  EXPECT_EQ(g_mission.outcome, 3);
  EXPECT_EQ(g_mission.detail, 5);
  // Variable 1 becomes 6 and variable 2 copies it; code 0 adds 4, giving 10; code 1 subtracts
  // variable 2 from variable 1, giving -4. The unknown code 9 leaves variable 1 as it is.
  run({VAR(1), P(6), 47, VAR(2), VAR(1), 47, VAR(2), P(0), P(4), 48, VAR(1), P(1), VAR(2), 48, VAR(1), P(9), P(4), 48});
  EXPECT_EQ(g_script_memory.variables[1], 6 - 10);
  EXPECT_EQ(g_script_memory.variables[2], 10);
  // Op 19 splits 0x123: the lowest hex digit is the mode 3, the rest the flags 0x12.
  run({P(4), P(0x123), 19, P(4), P(9), 20, P(4), P(10), 21, P(4), P(11), 22, P(4), P(12), 23});
  const MIS_GROUP& g = g_mis_groups[4];
  EXPECT_EQ(g.mode, 3);
  EXPECT_EQ(g.flags, 0x12u);
  EXPECT_EQ(g.zone[0], 9);
  EXPECT_EQ(g.zone[1], 10);
  EXPECT_EQ(g.target_group[0], 11);
  EXPECT_EQ(g.target_group[1], 12);
  // Three planes are added first and the limit is set to 2 afterwards: lowering the limit takes no
  // planes away.
  run({P(1), P(3), P(0), 24, P(1), P(2), P(0), 25});
  EXPECT_EQ(count_slot_planes(&g_players[1].planes[0]), 3);
  EXPECT_EQ(get_plane_limit(&g_players[1].planes[0]), 2);
}

// Ops 8 and 42 build a route of three points whose middle one is the target, a zone's centre or a
// mission point. Cells become pixels at the cell's middle: cell 10 is 10 * 32 + 16 = 336. Op 46
// puts the stored waypoints between two end points. New wings enter the list at its head, so
// g_wings is the latest one.
TEST_F(ScriptVm, AirSupportGoesOutWithItsWaypoints) {
  g_mission_points[3] = {5, 6};
  g_map_zones[2].centre_x = 10;
  g_map_zones[2].centre_y = 11;
  PLANE_DESC type("plane");
  type.graphics_loaded = 1;   // no pictures to load
  type.speed = 4.0f;
  type.turn = 0.05f;
  type.health = 100;
  for (int player : {1, 3})
    for (int kind : {0, 1}) {
      PLANE_SLOT& slot = g_players[player].planes[kind];
      slot = PLANE_SLOT{uint32_t(kind), &type, 0, 9, nullptr};
      add_planes(&slot, 4);
    }
  run({P(2), P(1), P(3), P(2), 8});   // n 2, kind 1, player 3, zone 2
  ASSERT_NE(g_wings, nullptr);
  EXPECT_EQ(g_wings->owner, 3);
  EXPECT_EQ(g_wings->kind, 1);
  EXPECT_EQ(g_wings->route_count, 3);
  EXPECT_EQ(g_wings->route[1].type, 1);
  EXPECT_EQ(g_wings->route[1].x, 10 * 32 + 16);
  EXPECT_EQ(g_wings->route[1].y, 11 * 32 + 16);
  EXPECT_EQ(air_count_planes(3, 1), 2);
  run({P(3), P(0), P(4), P(1), 9});   // planes of player 3's kind 1: 2 at base and 2 in flight
  EXPECT_EQ(stack(), std::vector<int32_t>{1});
  run({P(4), P(0), P(1), P(3), 42});   // at point 3
  EXPECT_EQ(g_wings->owner, 1);
  EXPECT_EQ(air_count_planes(1, 0), 4);
  EXPECT_EQ(g_wings->route[1].x, 5 * 32 + 16);
  // Remembers the head of the list: if it is unchanged after the next run, no wing was added.
  const WING* last = g_wings;
  // Op 43 begins a new list of waypoints, op 44 appends one of type 0 and op 45 one of type 1,
  // both here at point 3. The list outlives this run and is flown by the next.
  run({43, P(3), 44, P(3), 45, P(5), P(2), P(0), 46});   // player 0 has no transports
  EXPECT_EQ(g_wings, last);
  run({P(1), P(1), P(1), 46});   // one spotter of player 1 along both points
  ASSERT_NE(g_wings, last);
  EXPECT_EQ(g_wings->route_count, 2 + 2);
  EXPECT_EQ(g_script_memory.waypoints[0].type, 0);
  EXPECT_EQ(g_script_memory.waypoints[1].type, 1);
  EXPECT_EQ(g_script_memory.waypoints[1].x, 5 * 32 + 16);
  EXPECT_EQ(g_script_memory.waypoints[1].y, 6 * 32 + 16);
  // Releases the wings while the local plane type that the slots point at still exists.
  free_air_wings();
}

// An operand out of range ends the run at once but still answers 1, so the script is kept. The
// limits themselves are the first refused values: group 100, row 13, zone 65, player 12.
TEST_F(ScriptVm, MalformedProgramsEndTheirRunCleanly) {
  const struct {
    const char* what;
    std::vector<int32_t> words;
  } cases[] = {
      {"popping an empty stack", {1}},
      {"a group beyond 99", {P(1), P(100), P(0), P(0), 3}},
      {"a census row beyond 12", {P(1), P(13), P(0), P(0), 4}},
      {"a zone beyond 64", {P(0), P(0), P(1), P(65), 5}},
      {"a timer beyond 99", {P(100), P(1), 12}},
      {"a variable target that is no reference", {P(5), P(1), 47}},
      {"a variable reference beyond 99", {P(SCRIPT_VARIABLE_REF + 100), P(1), 47}},
      {"a player beyond 11", {P(12), P(1), P(0), 24}},
      {"a plane kind beyond 3", {P(1), P(1), P(4), 24}},
      {"a point beyond 99", {P(100), 41}},
      {"a phrase beyond 63", {P(64), 15}},
      {"a seventeenth waypoint", {P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44,
                                  P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44, P(0), 44,
                                  P(0), 44}},
      {"a support group beyond 63", {P(0), P(64), P(0), P(0), P(1), 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    program_ = c.words;
    // A sentinel: it could only lie on top of the stack if the run had gone on past the bad
    // operation.
    program_.push_back(P(77));   // never reached
    EXPECT_EQ(vm_.run(program_.data(), uint32_t(program_.size())), 1);
    // The depth is tested first, since an empty stack has no top element to read.
    EXPECT_TRUE(vm_.depth == 0 || vm_.stack[vm_.depth - 1] != 77);
  }
  // The seventeenth waypoint was refused and the sixteen before it stay.
  EXPECT_EQ(g_script_memory.waypoint_count, 16u);
  // A 1025th push ends the run.
  program_.assign(SCRIPT_STACK + 1, P(1));
  // Op 11 would make the answer 0; the expected 1 shows that the run ended at the push before it.
  program_.push_back(11);
  EXPECT_EQ(vm_.run(program_.data(), uint32_t(program_.size())), 1);
  EXPECT_EQ(vm_.depth, SCRIPT_STACK);
  // The cases with a bad player or plane kind must not have put their plane in a neighbouring
  // slot.
  EXPECT_EQ(count_slot_planes(&g_players[1].planes[0]), 0);
}

}  // namespace
}  // namespace rules_test
