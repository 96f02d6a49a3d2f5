// The dispatch and the executors on a small map with unit doubles: formations and the
// spiral, smart orders, Shift, the cheapest unit, hook-up, give, targets and replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "commands_fixture.h"
#include "controls/commands/command_dispatch.h"
#include "controls/commands/formation.h"
#include "controls/commands/order_costs.h"
#include "controls/commands/order_executors.h"

namespace {

using namespace commands_test;

class OrderDispatch : public CommandsTest {
 protected:
  // The 7 keeps the point off the cell's edge, so a mix-up of pixels and cells shows. Cell 30
  // gives 967, and 967 / 32 is 30 again.
  static uint16_t px(int cell) { return uint16_t(cell * 32 + 7); }
  static void block_cell(int x, int y) { g_map.flags[map_cell_index(x, y)] |= CELL_IMPASSABLE; }
  // The cells that the units were sent to, by their first order.
  static std::pair<int, int> sent(const UNIT* u) {
    // The pair (-1, -1) means no order. An order on a unit would read as (0, 0), so this helper
    // suits point orders only.
    const auto o = orders(u);
    return o.empty() ? std::pair<int, int>{-1, -1} : std::pair<int, int>{o[0].x, o[0].y};
  }
};

// The block covers cells 10 to 12 both ways, so its middle is (11, 11). The target is (40, 30),
// and each tank moves by the difference, 29 across and 19 down.
TEST_F(OrderDispatch, ABlockOfNineKeepsItsShapeUpToASpreadOfTwentyCells) {
  std::vector<DOUBLE_UNIT*> tanks;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) tanks.push_back(tank(0, 10 + x, 10 + y));
  for (UNIT* t : tanks) t->flags |= UF_COMMAND_MARK;
  dispatch_unit_command(0, 73, px(40), px(30), 0, 0);
  for (DOUBLE_UNIT* t : tanks)
    EXPECT_EQ(orders(t), (std::vector<ORDER>{at(ORDER_MOVE, t->cell_x + 29, t->cell_y + 19)})) << t->id;
  EXPECT_EQ(markers().size(), 9u) << "a marker on every cell";
  EXPECT_EQ(markers()[0].variant, 0);
  EXPECT_EQ(markers()[0].pass, 1 << 2) << "on the level of the first mapack id";

  // Spread wider than 20 cells: every unit on a cell whose grid coordinates are even.
  tanks[8]->cell_x = 40;
  tanks[8]->cell_y = 40;
  // The columns now run from 10 to 40, a spread of 30, so the shape is given up. Without Shift the
  // new order replaces the first one, which lets sent read the new cell.
  dispatch_unit_command(0, 73, px(30), px(30), 0, 0);
  std::set<std::pair<int, int>> cells;
  for (DOUBLE_UNIT* t : tanks) {
    const auto [x, y] = sent(t);
    // The target sits at grid coordinate 15, so a cell x has grid coordinate x - 30 + 15. Cell 29
    // gives 14 and is allowed, while the target's own cell gives 15 and is not.
    EXPECT_EQ((x - 30 + 15) % 2, 0) << x;
    EXPECT_EQ((y - 30 + 15) % 2, 0) << y;
    // The even grid coordinates within 3 of 15 are 12, 14, 16 and 18. That makes sixteen cells,
    // enough for nine vehicles with one in each.
    EXPECT_LE(std::max(std::abs(x - 30), std::abs(y - 30)), 3);
    cells.insert({x, y});
  }
  EXPECT_EQ(cells.size(), 9u) << "a vehicle fills its cell";
}

TEST_F(OrderDispatch, CtrlAndAltPackFourSoldiersToACellAndAVehicleAlone) {
  DOUBLE_UNIT* t = tank(0, 10, 10);   // oldest: last in the list, first in the group
  std::vector<DOUBLE_UNIT*> soldiers;
  for (int i = 0; i < 4; ++i) soldiers.push_back(soldier(0, 11 + i, 10));
  mark({t, soldiers[0], soldiers[1], soldiers[2], soldiers[3]});
  dispatch_unit_command(0, 73, px(30), px(30), 0, MOD_CTRL | MOD_ALT);
  // Ring 0 starts at grid (15, 15), which is the target cell (30, 30). The vehicle fills it, so
  // the soldiers go on to grid (16, 15), cell (31, 30).
  EXPECT_EQ(sent(t), (std::pair<int, int>{30, 30}));
  for (DOUBLE_UNIT* s : soldiers) EXPECT_EQ(sent(s), (std::pair<int, int>{31, 30})) << "ring 0's next cell";
  EXPECT_EQ(markers().size(), 2u) << "one marker a cell";
  // Ctrl alone spaces them on even grid cells only: the target's grid cell is odd, so
  // the vehicle takes ring 1's first cell and the soldiers share the next even one.
  dispatch_unit_command(0, 73, px(30), px(30), 0, MOD_CTRL);
  // Grid (14, 14) is cell (29, 29), and the next even cell on that side is (16, 14), cell (31,
  // 29). The odd cell (30, 29) between them is passed over.
  EXPECT_EQ(sent(t), (std::pair<int, int>{29, 29}));
  for (DOUBLE_UNIT* s : soldiers) EXPECT_EQ(sent(s), (std::pair<int, int>{31, 29}));
}

// The order of the cells decides who stands where, so the test pins the sequence as well as the
// set. Both counts fit 8 * ring + 7, which gives 7 for ring 0 and 119 for ring 14.
TEST_F(OrderDispatch, TheSpiralVisitsItsRingsSideBySide) {
  RING_CELL ring[FORMATION_RING_MAX];
  ASSERT_EQ(formation_ring(0, ring), 7);
  // The centre appears four times, once at the start of each side. The repeats belong to the
  // sequence, so code that walks it must cope with meeting a cell again.
  const std::vector<std::vector<int>> ring0 = {{15, 15, 0}, {16, 15, 0}, {15, 15, 1}, {15, 15, 2},
                                               {14, 15, 2}, {15, 15, 3}, {15, 14, 3}};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ((std::vector<int>{ring[i].x, ring[i].y, ring[i].side}), ring0[i]) << i;
  ASSERT_EQ(formation_ring(14, ring), 119);
  // The rows are the first and last entry of each side. Side 0 runs right from x 1 to 30, side 1
  // down from y 1 to 29, side 2 left from x 29 to 0 and side 3 up from y 29 to 0. Their lengths
  // are 30, 29, 30 and 30.
  const struct {
    int index, x, y, side;
  } ring14[] = {{0, 1, 1, 0},   {29, 30, 1, 0}, {30, 1, 1, 1},  {58, 1, 29, 1},
                {59, 29, 29, 2}, {88, 0, 29, 2}, {89, 29, 29, 3}, {118, 29, 0, 3}};
  for (const auto& c : ring14)
    EXPECT_EQ((std::vector<int>{ring[c.index].x, ring[c.index].y, ring[c.index].side}),
              (std::vector<int>{c.x, c.y, c.side}))
        << c.index;
  // Ring 14 is the last one, and a count of 0 tells the caller that the spiral has ended.
  EXPECT_EQ(formation_ring(15, ring), 0);
}

TEST_F(OrderDispatch, ASpiralSideEndsAtAnImpassableCellAndNoRoomSendsToTheTarget) {
  DOUBLE_UNIT* s = soldier(0, 10, 10);
  mark({s});
  // Ring 0 is the blocked target; ring 1's first two sides start at a blocked corner, so
  // the free cells behind it are never visited and side 3 gives the first cell.
  block_cell(30, 30);
  block_cell(29, 29);
  dispatch_unit_command(0, 73, px(30), px(30), 0, MOD_CTRL | MOD_ALT);
  // The corner of ring 1 opposite the blocked one is grid (16, 16), which is cell (31, 31).
  EXPECT_EQ(sent(s), (std::pair<int, int>{31, 31}));

  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) block_cell(x, y);
  dispatch_unit_command(0, 73, px(30), px(30), 0, MOD_CTRL | MOD_ALT);
  EXPECT_EQ(sent(s), (std::pair<int, int>{30, 30})) << "no room: the target cell itself";
  // Outside the interior no cell is taken: the unit's orders are cleared and it gets none.
  for (const auto& [x, y] : std::vector<std::pair<uint16_t, uint16_t>>{{px(2), px(30)}, {65535, 65535}, {px(30), px(60)}}) {
    // An order is put in first, so an empty ring afterwards proves that the command cleared it and
    // did not simply pass the unit by.
    unit_push_order_xy(&s->orders, ORDER_MOVE, 1, 1);
    dispatch_unit_command(0, 73, x, y, 0, 0);
    EXPECT_TRUE(orders(s).empty()) << x << "," << y;
  }
}

// Covers the smart command, 196. The marked units' target_actions are joined, one action is picked
// for the whole group, and target_reach then decides unit by unit who carries it out.
TEST_F(OrderDispatch, TheLowestActionOfTheUnionWinsAndOnlyUnitsThatReachItJoin) {
  DOUBLE_UNIT* enemy = tank(2, 40, 40);
  DOUBLE_UNIT* van = make(&tank_, 0, 10, 12);
  DOUBLE_UNIT* t1 = tank(0, 10, 10);
  DOUBLE_UNIT* t2 = tank(0, 11, 10);
  for (DOUBLE_UNIT* t : {t1, t2}) {
    t->actions = TARGET_ACTION_ATTACK_UNIT | TARGET_ACTION_MOVE;
    t->reach = {{TARGET_ACTION_ATTACK_UNIT, 1}, {TARGET_ACTION_MOVE, 1}};
  }
  // The van offers serving and moving but can reach only the move. The group's choice is the
  // attack, so the van is left out and does not fall back to its own move.
  van->actions = TARGET_ACTION_SERVE_GUN | TARGET_ACTION_MOVE;
  van->reach = {{TARGET_ACTION_MOVE, 2}};
  // This earlier order shows that a unit left out keeps what it had, since a cleared ring would
  // look different from an untouched one.
  unit_push_order(&van->orders, ORDER_SCATTER);
  mark({van, t1, t2});
  dispatch_unit_command(0, 196, px(40), px(40), enemy->id, 0);
  EXPECT_EQ(orders(t1), (std::vector<ORDER>{on(ORDER_ATTACK_UNIT, enemy)}));
  EXPECT_EQ(orders(t2), (std::vector<ORDER>{on(ORDER_ATTACK_UNIT, enemy)}));
  EXPECT_EQ(orders(van), (std::vector<ORDER>{at(ORDER_SCATTER, 0, 0)})) << "no reach for 4: left alone";
  EXPECT_EQ(highlight(enemy), 15) << "the target is highlighted";
  EXPECT_EQ(highlight(t1), 0);
  // Only the reach changes here; the van's own actions still lack the attack. Joining therefore
  // depends on target_reach for the chosen action, not on the unit having offered it.
  van->reach[TARGET_ACTION_ATTACK_UNIT] = 1;
  dispatch_unit_command(0, 196, px(40), px(40), enemy->id, 0);
  EXPECT_EQ(orders(van), (std::vector<ORDER>{on(ORDER_ATTACK_UNIT, enemy)}));
  // No action at all: nothing happens.
  for (DOUBLE_UNIT* u : {van, t1, t2}) u->actions = 0;
  dispatch_unit_command(0, 196, px(20), px(20), 0, 0);
  EXPECT_EQ(orders(t1), (std::vector<ORDER>{on(ORDER_ATTACK_UNIT, enemy)}));
}

// Both commands get the same units and the same point, so the difference in the soldier's order
// comes from the command code alone: 196 makes it advance, 73 makes it move.
TEST_F(OrderDispatch, ASmartMoveSendsSoldiersAdvancingAndTheMoveButtonMovesEveryone) {
  DOUBLE_UNIT* t = tank(0, 10, 10);
  DOUBLE_UNIT* s = soldier(0, 12, 10);
  for (DOUBLE_UNIT* u : {t, s}) {
    u->actions = TARGET_ACTION_MOVE;
    u->reach = {{TARGET_ACTION_MOVE, 2}};
  }
  mark({t, s});
  dispatch_unit_command(0, 196, px(30), px(30), 0, 0);
  EXPECT_EQ(orders(t).at(0).code, ORDER_MOVE);
  EXPECT_EQ(orders(s).at(0).code, ORDER_ADVANCE);
  dispatch_unit_command(0, 73, px(30), px(30), 0, 0);
  EXPECT_EQ(orders(t).at(0).code, ORDER_MOVE);
  EXPECT_EQ(orders(s).at(0).code, ORDER_MOVE);
}

TEST_F(OrderDispatch, ShiftAppendsAndAFullRingDropsTheOrderSilently) {
  DOUBLE_UNIT* s = soldier(0, 10, 10);
  mark({s});
  dispatch_unit_command(0, 26, 0, 0, 0, 0);
  dispatch_unit_command(0, 27, 0, 0, 0, MOD_SHIFT);
  EXPECT_EQ(orders(s), (std::vector<ORDER>{at(ORDER_TAKE_COVER, 0, 0), at(ORDER_SCATTER, 0, 0)}));
  dispatch_unit_command(0, 26, 0, 0, 0, 0);
  EXPECT_EQ(orders(s), (std::vector<ORDER>{at(ORDER_TAKE_COVER, 0, 0)}));
  // One order is already waiting and the ring holds seven, so the turns for i = 0 to 5 fit and
  // those for 6 and 7 are dropped. The last one kept therefore has y = px(5).
  for (int i = 0; i < 8; ++i) dispatch_unit_command(0, 83, px(20), px(i), 0, MOD_SHIFT);
  const auto o = orders(s);
  ASSERT_EQ(o.size(), 7u);
  // A turn keeps the point in pixels, unlike a move or an unload, whose orders hold cells.
  EXPECT_EQ(o.back(), at(ORDER_TURN_TO, px(20), px(5)));
  EXPECT_EQ(error_report_trace().count, 0u);
}

TEST_F(OrderDispatch, TheChecksChooseWhichMarkedUnitsOfThePlayerJoin) {
  DOUBLE_UNIT* able = soldier(0, 10, 10);
  DOUBLE_UNIT* unable = soldier(0, 11, 10);
  DOUBLE_UNIT* unmarked = soldier(0, 12, 10);
  DOUBLE_UNIT* foreign = soldier(1, 13, 10);
  unable->answer = 0;
  // The foreign unit is marked and would accept, so its owner is the one thing that keeps it out.
  // The unmarked unit is likewise willing and the player's own.
  mark({able, unable, foreign});
  dispatch_unit_command(0, 16, 0, 0, 0, 0);
  EXPECT_EQ(orders(able), (std::vector<ORDER>{at(ORDER_LAY_MINE, 0, 0)}));
  EXPECT_EQ(highlight(able), 15) << "laying mines highlights own units";
  for (DOUBLE_UNIT* u : {unable, unmarked, foreign}) EXPECT_TRUE(orders(u).empty()) << u->id;
  // For codes 84 and 85 the x argument is the switch and not a position: 1 sets the hold flag and
  // 0 clears it.
  dispatch_unit_command(0, 84, 1, 0, 0, 0);
  EXPECT_TRUE(able->flags & UF_HOLD_FIRE);
  EXPECT_TRUE(unable->flags & UF_HOLD_FIRE) << "hold fire asks no check";
  dispatch_unit_command(0, 85, 1, 0, 0, 0);
  // Clearing hold fire must leave hold position alone, which is why both are set before one is
  // taken away.
  dispatch_unit_command(0, 84, 0, 0, 0, 0);
  EXPECT_FALSE(able->flags & UF_HOLD_FIRE);
  EXPECT_TRUE(able->flags & UF_HOLD_POSITION);
  dispatch_unit_command(0, 69, px(30), px(30), 0, 0);
  EXPECT_EQ(orders(able), (std::vector<ORDER>{at(ORDER_UNLOAD, 30, 30)}));
  dispatch_unit_command(0, 15, 0, 0, 0, 0);
  EXPECT_TRUE(orders(able).empty());
  // Players outside 0 .. 11 and codes without a handler do nothing.
  dispatch_unit_command(12, 26, 0, 0, 0, 0);
  dispatch_unit_command(0, 30, 0, 0, 0, 0);
  EXPECT_TRUE(orders(able).empty());
}

namespace costs {
// The cost routines are passed as plain functions and can carry no state, so their answers come
// from this map. A unit without an entry reads as 0 and would win as the cheapest, so a test must
// list each unit it puts in the group.
std::map<const UNIT*, int32_t> g_costs;
int32_t at_point(UNIT* u, int32_t, int32_t, int32_t, int) { return g_costs[u]; }
int32_t on_unit(UNIT* u, UNIT*, int) { return g_costs[u]; }
}  // namespace costs

TEST_F(OrderDispatch, TheCheapestUnitAloneTakesTheOrder) {
  DOUBLE_UNIT* a = tank(0, 10, 10);
  DOUBLE_UNIT* b = tank(0, 11, 10);
  DOUBLE_UNIT* c = tank(0, 12, 10);
  // Each unit starts with an order, so the test can tell the chosen unit, whose ring is replaced,
  // from the others, whose rings stay as they were.
  for (DOUBLE_UNIT* u : {a, b, c}) unit_push_order(&u->orders, ORDER_SCATTER);
  costs::g_costs = {{a, 500}, {b, 300}, {c, 300}};
  SELECTION_GROUP g{};
  group_reset(&g, 0);
  for (UNIT* u : {a, b, c}) group_link(&g, u);   // group order c, b, a
  order_cheapest_at_point(&g, 1, px(20), px(20), POINT_COST{costs::at_point, 0, 0}, ORDER_BUILD);
  EXPECT_EQ(orders(c), (std::vector<ORDER>{at(ORDER_BUILD, px(20), px(20))})) << "the first of the cheapest";
  EXPECT_EQ(orders(b), (std::vector<ORDER>{at(ORDER_SCATTER, 0, 0)}));
  EXPECT_EQ(orders(a), (std::vector<ORDER>{at(ORDER_SCATTER, 0, 0)}));
  EXPECT_EQ(highlight(c), 15);
  // The group is cut down to the chosen unit, so it has to be reset and linked again before the
  // next case.
  EXPECT_EQ(g.first, c);
  EXPECT_EQ(group_size(&g), 1);
  EXPECT_EQ(markers(), (std::vector<MARKER>{{20, 20, 0, 1 << 2}}));

  // 16777215 is never chosen: nothing happens.
  costs::g_costs = {{a, ORDER_COST_NONE}, {b, ORDER_COST_NONE + 1}};
  group_reset(&g, 0);
  group_link(&g, a);
  group_link(&g, b);
  order_cheapest_at_point(&g, 1, px(20), px(20), POINT_COST{costs::at_point, 0, 0}, ORDER_ATTACK_POINT);
  EXPECT_EQ(orders(a), (std::vector<ORDER>{at(ORDER_SCATTER, 0, 0)}));
  // The howitzer's fire never clears; a lone unit is not highlighted; fire is only on the map.
  costs::g_costs = {{a, 10}};
  group_reset(&g, 0);
  group_link(&g, a);
  // The map's last column is 63, so cell 64 is the first one outside.
  order_cheapest_at_point(&g, 1, px(64), px(20), POINT_COST{costs::at_point, 0, 1}, ORDER_ATTACK_POINT);
  EXPECT_EQ(orders(a).size(), 1u) << "off the map";
  order_cheapest_at_point(&g, 1, px(21), px(20), POINT_COST{costs::at_point, 0, 1}, ORDER_ATTACK_POINT);
  // The group was reset without Shift, yet the earlier order is still there. The 1 at the end of
  // POINT_COST is what differs from the first case, where the ring was cleared.
  EXPECT_EQ(orders(a), (std::vector<ORDER>{at(ORDER_SCATTER, 0, 0), at(ORDER_ATTACK_POINT, px(21), px(20))}));
  EXPECT_EQ(highlight(a), 0);
  // Both markers are on row 20, and cell 21 comes after cell 20 in the scan, so back() is the new
  // one.
  EXPECT_EQ(markers().back().variant, 1);
  // On a unit: the target is highlighted.
  DOUBLE_UNIT* target = tank(1, 30, 30);
  costs::g_costs = {{a, 5}, {b, 4}};
  // Shift is stored in the group at the reset, which is how the order on the target comes to be
  // appended behind b's scatter.
  group_reset(&g, MOD_SHIFT);
  group_link(&g, a);
  group_link(&g, b);
  order_cheapest_on_unit(&g, 0, target, costs::on_unit, ORDER_TOW);
  EXPECT_EQ(orders(b), (std::vector<ORDER>{at(ORDER_SCATTER, 0, 0), on(ORDER_TOW, target)}));
  EXPECT_EQ(highlight(target), 15);
  // The stand-in cost routines leave everything as it was.
  mark({a, b, c});
  // The rings are emptied first, so an order given by any of the four codes would show.
  a->orders = b->orders = c->orders = ORDER_RING{};
  for (uint8_t code : {76, 77, 86, 89}) dispatch_unit_command(0, code, px(20), px(20), 0, 0);
  for (DOUBLE_UNIT* u : {a, b, c}) EXPECT_TRUE(orders(u).empty());
}

// A marked unit counts as a gun or as a vehicle here by its answer to can_hook_gun with no gun.
// Guns then choose in group order, each taking the cheapest vehicle that is still free and
// willing.
TEST_F(OrderDispatch, HookUpPairsGunsWithTheCheapestVansAndDrawsUntilASpeaker) {
  DOUBLE_UNIT* g1 = make(&gun_, 0, 20, 20);
  DOUBLE_UNIT* g2 = make(&gun_, 0, 22, 20);
  DOUBLE_UNIT* v1 = tank(0, 10, 10);
  DOUBLE_UNIT* v2 = tank(0, 12, 10);
  DOUBLE_UNIT* v3 = tank(0, 14, 10);
  for (DOUBLE_UNIT* g : {g1, g2}) {
    g->answer = 0;   // a gun hooks nothing
    unit_push_order(&g->orders, ORDER_SCATTER);
  }
  v1->costs = {{g1, 50}, {g2, 10}};
  v2->costs = {{g1, 20}, {g2, 20}};
  // At 5 this van would beat v1's 10 for g2. The refusal set on the next line is what hands g2 to
  // v1, so the pairing shows that willingness counts before cost.
  v3->costs = {{g1, 20}, {g2, 5}};
  v3->hooks = {{g2, 0}};
  for (DOUBLE_UNIT* v : {v1, v2, v3}) unit_push_order(&v->orders, ORDER_SCATTER);
  mark({g1, g2, v1, v2, v3});
  // Guns in group order g1, g2: g1 takes v2 (v3 ties at 20 but comes later), g2 takes v1
  // (v3 may not hook it).
  // A state whose next step has bits 16 and 17 clear: the first pairing draws and does not speak.
  uint32_t seed = 0;
  while ((random_next_state(seed) & 0x30000u) || !(random_next_state(random_next_state(seed)) & 0x30000u)) ++seed;
  // The search above also wants one of the two bits set after the second step, so the second
  // pairing speaks. The state expected later is two steps on from this seed, one for each pairing.
  random_set_states(seed, 1);
  dispatch_unit_command(0, 29, 0, 0, 0, 0);
  EXPECT_EQ(orders(v1), (std::vector<ORDER>{on(ORDER_SERVE, g2)}));
  EXPECT_EQ(orders(v2), (std::vector<ORDER>{on(ORDER_SERVE, g1)}));
  EXPECT_TRUE(orders(v3).empty()) << "unpaired vehicles are cleared";
  EXPECT_TRUE(orders(g1).empty() && orders(g2).empty()) << "guns are always cleared";
  EXPECT_EQ(highlight(g1), 15);
  EXPECT_EQ(highlight(v2), 15);
  EXPECT_EQ(random_sync_state(), random_next_state(random_next_state(seed))) << "two draws, the second speaks";
  // The group is left holding the vehicle that spoke, so it is both the way to see who spoke and a
  // state that later code finds changed.
  EXPECT_EQ(g_selection_group.first, v1) << "the second pairing's vehicle";
  EXPECT_EQ(group_size(&g_selection_group), 1);

  // No gun, or no vehicle: nothing happens and nothing is drawn.
  const uint32_t before = random_sync_state();
  // The complement is computed as an int, and the cast brings it back to the width of the flags.
  for (DOUBLE_UNIT* g : {g1, g2}) g->flags &= uint16_t(~UF_COMMAND_MARK);
  unit_push_order(&v3->orders, ORDER_SCATTER);
  dispatch_unit_command(0, 29, 0, 0, 0, MOD_SHIFT);
  EXPECT_EQ(orders(v3).size(), 1u);
  EXPECT_EQ(random_sync_state(), before);
}

// The speaker of a hook-up is decided by bits 16 and 17 of the pairing's draw together.
TEST_F(OrderDispatch, TheHookUpSpeakerComesFromBits16And17) {
  const struct {
    uint32_t bits;
    bool speaks;
  } cases[] = {{0, false}, {0x10000u, true}, {0x20000u, true}, {0x30000u, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // The rounds share one fixture, so the units of the round before must go or they would still
    // be marked and join the pairing.
    free_units();
    DOUBLE_UNIT* gun = make(&gun_, 0, 20, 20);
    gun->answer = 0;
    DOUBLE_UNIT* cheap = tank(0, 10, 10);
    DOUBLE_UNIT* dear = tank(0, 12, 10);
    cheap->costs = {{gun, 5}};
    dear->costs = {{gun, 50}};
    mark({gun, cheap, dear});
    // Tries states from 0 upward until the next step shows exactly the wanted two bits, so each of
    // the four combinations is tested without relying on a known sequence.
    uint32_t seed = 0;
    while ((random_next_state(seed) & 0x30000u) != c.bits) ++seed;
    random_set_states(seed, 1);
    dispatch_unit_command(0, 29, 0, 0, 0, 0);
    EXPECT_EQ(orders(cheap), (std::vector<ORDER>{on(ORDER_SERVE, gun)}));
    // When nobody speaks the group is not cut to the paired vehicle and still begins with the one
    // left over, here the dearer.
    EXPECT_EQ(g_selection_group.first, c.speaks ? cheap : dear) << "the speaker, or the unpaired vehicles";
  }
}

// The command names the receiver through a unit: the marked units go to the owner of the unit
// whose id is passed. An id of the giver's own unit, or one that finds no unit, changes nothing.
TEST_F(OrderDispatch, GivingMovesOnlyTheGiversMarkedLivingUnits) {
  DOUBLE_UNIT* mine = tank(0, 10, 10);
  DOUBLE_UNIT* also = tank(0, 12, 12);
  DOUBLE_UNIT* kept = tank(0, 14, 14);
  DOUBLE_UNIT* receiver_unit = tank(2, 30, 30);
  DOUBLE_UNIT* other = tank(1, 31, 30);
  mark({mine, also, other});
  dispatch_unit_command(0, 156, 0, 0, mine->id, 0);
  EXPECT_EQ(mine->owner, 0) << "a unit of the giver itself: nothing";
  dispatch_unit_command(0, 156, 0, 0, 65535, 0);
  dispatch_unit_command(0, 156, 0, 0, 0, 0);
  EXPECT_EQ(mine->owner, 0);
  // Player 2 is an enemy in the fixture's masks, which makes this the strictest case for a gift.
  dispatch_unit_command(0, 156, 0, 0, receiver_unit->id, 0);
  EXPECT_EQ(mine->owner, 2) << "no alliance is asked";
  EXPECT_EQ(also->owner, 2);
  EXPECT_EQ(kept->owner, 0);
  EXPECT_EQ(other->owner, 1) << "another player's marked unit stays";
}

// Attack, 202, falls back to the point when the target cannot be used, while serve, 142, has no
// such fallback and simply gives no order.
TEST_F(OrderDispatch, ServeAndAttackNeedATargetThatExistsAndIsSeen) {
  DOUBLE_UNIT* shooter = tank(0, 10, 10);
  DOUBLE_UNIT* enemy = tank(2, 30, 30);
  DOUBLE_UNIT* friendly = tank(1, 20, 20);
  mark({shooter});
  dispatch_unit_command(0, 202, px(30), px(30), enemy->id, 0);
  EXPECT_EQ(orders(shooter), (std::vector<ORDER>{on(ORDER_ATTACK_UNIT, enemy)}));
  EXPECT_EQ(highlight(enemy), 15);
  EXPECT_TRUE(markers().empty());
  // Unseen, gone or no such id: the point is attacked, with one attack marker.
  enemy->team_sight = 0;
  dispatch_unit_command(0, 202, px(30), px(31), enemy->id, 0);
  EXPECT_EQ(orders(shooter), (std::vector<ORDER>{at(ORDER_ATTACK_POINT, px(30), px(31))}));
  // The point's pixels become cell (30, 31). Variant 1 and level 3 set the attack marker apart
  // from the move marker, which has variant 0 and level 2.
  EXPECT_EQ(markers(), (std::vector<MARKER>{{30, 31, 1, 1 << 3}}));
  for (uint16_t id : {uint16_t(0), uint16_t(65535), uint16_t(13 * 1024)}) {
    dispatch_unit_command(0, 202, px(31), px(31), id, 0);
    EXPECT_EQ(orders(shooter), (std::vector<ORDER>{at(ORDER_ATTACK_POINT, px(31), px(31))})) << id;
  }
  // Fire at a point off the map is no order.
  dispatch_unit_command(0, 202, px(70), px(31), 0, 0);
  // Cell 70 lies beyond the 64 columns. The earlier attack is still waiting, so a refused point
  // does not clear the ring either.
  EXPECT_EQ(orders(shooter), (std::vector<ORDER>{at(ORDER_ATTACK_POINT, px(31), px(31))}));

  // Serving asks the units only about a target that exists, is visible to the player and
  // is no enemy; the stand-in cost then gives nobody the order.
  shooter->orders = ORDER_RING{};
  // The number of checks is compared, not the orders, because it shows that the target was
  // rejected before any unit was asked.
  const struct {
    const char* what;
    uint16_t id;
    int asked;
  } serve[] = {{"an ally", friendly->id, 1}, {"an enemy", enemy->id, 0}, {"no such id", 65535, 0}, {"id 0", 0, 0}};
  for (const auto& c : serve) {
    shooter->serve_checks = 0;
    dispatch_unit_command(0, 142, 0, 0, c.id, 0);
    EXPECT_EQ(shooter->serve_checks, c.asked) << c.what;
  }
  friendly->team_sight = 0;
  shooter->serve_checks = 0;
  dispatch_unit_command(0, 142, 0, 0, friendly->id, 0);
  EXPECT_EQ(shooter->serve_checks, 0) << "unseen";
  // The id is copied first because the unit must not be read after delete_unit.
  const UNIT_ID gone = friendly->id;
  delete_unit(friendly);
  dispatch_unit_command(0, 142, 0, 0, gone, 0);
  EXPECT_EQ(shooter->serve_checks, 0) << "gone";
  EXPECT_TRUE(orders(shooter).empty());
}

// The same command is run once as the commanding player's machine and once as another. The orders
// and the synchronised generator must come out alike in both, while markers, highlights, speech
// and the local generator may change only on the first.
TEST_F(OrderDispatch, OnlyTheCommandingPlayersMachineShowsMarkersHighlightsAndSpeaks) {
  DOUBLE_UNIT* a = soldier(1, 10, 10);
  DOUBLE_UNIT* b = soldier(1, 11, 10);
  a->ack = &voice_;
  a->flags |= UF_COMMAND_MARK;
  b->flags |= UF_COMMAND_MARK;
  for (uint32_t local : {1u, 0u}) {
    SCOPED_TRACE(local);
    g_game.local_player = local;
    // The first round leaves the highlight at 15, which would make the second round's check for 0
    // fail.
    a->flags &= uint16_t(~UF_HIGHLIGHT_MASK);
    const uint32_t sync = random_sync_state(), own = random_local_state();
    // Markers of the first round are still on the map in the second, so the checks compare with
    // this count and not with 0.
    const size_t shown = markers().size();
    a->ack_calls = 0;
    dispatch_unit_command(1, 70, px(30), px(30), 0, 0);
    EXPECT_EQ(random_sync_state(), sync) << "speech never draws the synchronised generator";
    EXPECT_EQ(orders(a), (std::vector<ORDER>{at(ORDER_UNLOAD, 30, 30)}));
    if (local == 1) {
      EXPECT_EQ(random_local_state(), random_next_state(own)) << "one local draw for the speaker";
      EXPECT_EQ(markers().size(), shown + 2) << "one on each unit's cell";
      EXPECT_EQ(highlight(a), 15);
      // The test asks only that the sound was requested, not how many times.
      EXPECT_GT(a->ack_calls, 0);
    } else {
      EXPECT_EQ(random_local_state(), own);
      EXPECT_EQ(markers().size(), shown);
      EXPECT_EQ(highlight(a), 0);
      EXPECT_EQ(a->ack_calls, 0);
    }
  }
  // Without a unit that has something to say, nothing is drawn.
  g_game.local_player = 1;
  // With a silenced and b never given a sound, no unit can be the speaker. The local state must
  // then stay put, even though this is the commanding player's machine.
  a->ack = nullptr;
  const uint32_t own = random_local_state();
  dispatch_unit_command(1, 26, 0, 0, 0, 0);
  EXPECT_EQ(random_local_state(), own);
}

}  // namespace
