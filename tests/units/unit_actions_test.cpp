// The order ring and the actions: pushing, forgetting, taking the next order by its code,
// running the action's handler in the same or the next tick, and the hold setters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/unit_orders.h"
#include "units_fixture.h"

namespace units_test {
namespace {

// Records every acceptor and handler call; refuses moves when immobile, and finishes
// its actions when told.
struct ORDER_UNIT : UNIT {
  // Holds the calls in the order they were made. The cases compare the whole list, so an extra,
  // missing or swapped call fails as surely as a wrong one.
  std::vector<std::string> calls;
  bool immobile = false;
  // Nonzero means the action is finished, so unit_run_action looks for a successor; 0 leaves the
  // action running.
  int finish = 0;   // what the handlers answer

  int note(const char* what, int answer) {
    calls.push_back(what);
    return answer;
  }
  int act_stand() override { return note("stand", finish); }
  int act_move() override { return note("move", finish); }
  int act_attack_unit() override { return note("attack", finish); }
  int act_build() override { return note("build", finish); }
  // Notes the attempt before refusing it, so a refused order still shows in calls. When the unit
  // is mobile the base acceptor does the real work of setting the action and its argument.
  int order_move(const ORDER_ENTRY* e) override {
    calls.push_back("order_move");
    return immobile ? 0 : UNIT::order_move(e);
  }
  // Leaves action_arg alone, so after an attack order the argument is what unit_accept_order made
  // of it before calling here.
  int order_attack_unit(const ORDER_ENTRY* e) override {
    calls.push_back("order_attack");
    action = ACTION_ATTACK_UNIT;
    target = e->arg.unit();
    return 1;
  }
  // Logs the code's distance from ORDER_BUILD. That shows the range of codes sharing this
  // acceptor: 80 logs as 0 and 83 as 3.
  int order_build(const ORDER_ENTRY* e) override {
    calls.push_back("order_build " + std::to_string(e->code - ORDER_BUILD));
    action = ACTION_BUILD;
    action_arg = e->arg;
    return 1;
  }
};

class Orders : public UnitsTest {
 protected:
  // Builds the unit in a block from mem_alloc because delete_unit later takes it back. It occupies
  // slot 1 and becomes the head of the unit list, overwriting what was there, so a test must
  // delete one unit before asking for the next. The closing halt leaves it standing with its own
  // cell (5, 6) as argument, which is why a halted unit is expected to show x = 5.
  ORDER_UNIT* unit() {
    void* block = mem_alloc(sizeof(ORDER_UNIT), "unit.orders");
    ORDER_UNIT* u = new (block) ORDER_UNIT();
    u->description = &desc_;
    u->id = 1;
    g_unit_table.units[1] = u;
    g_unit_table.first = u;
    u->cell_x = 5;
    u->cell_y = 6;
    u->halt();
    return u;
  }
};

TEST_F(Orders, TheRingHoldsSevenAndFrontPushesDropTheNewest) {
  ORDER_RING ring;
  unit_init_orders(&ring);
  // The argument's x numbers the orders 0 to 6, so the later checks can tell which one was lost.
  // Of the eight slots only seven can be filled.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(unit_push_order_xy(&ring, ORDER_MOVE, int16_t(k), 0), 1) << k;
  EXPECT_EQ(unit_push_order_xy(&ring, ORDER_MOVE, 7, 0), 0) << "the eighth is dropped";
  EXPECT_EQ(unit_orders_waiting(&ring), 7);
  UNIT other;
  // On a full ring the front push makes room at the far end: the tow goes in before order 0 and
  // order 6 falls out, leaving tow, 0, 1, 2, 3, 4, 5. The count stays at seven.
  unit_push_order_front(&ring, ORDER_TOW, &other);
  EXPECT_EQ(unit_orders_waiting(&ring), 7);
  EXPECT_EQ(ring.entries[ring.head].code, ORDER_TOW);
  EXPECT_EQ(ring.entries[(ring.head + 1) & 7].arg.x(), 0) << "the oldest stays first after it";
  EXPECT_EQ(ring.entries[(ring.tail - 1) & 7].arg.x(), 5) << "the newest (6) was dropped";

  // unit_push_order keeps what the slot held.
  unit_init_orders(&ring);
  // After the init the next push lands in slot 0, so a value written there beforehand shows
  // whether unit_push_order touches the argument or just the code.
  ring.entries[0].arg.set_xy(11, 12);
  EXPECT_EQ(unit_push_order(&ring, ORDER_LAY_MINE), 1);
  EXPECT_EQ(ring.entries[0].arg.x(), 11);

  // Forgetting a unit cancels it in all eight entries, queued or not.
  unit_init_orders(&ring);
  // Writes the slots directly, without a push, so none of them counts as waiting. The forget must
  // still reach them, since a slot keeps its old argument and could hand out a pointer to a
  // deleted unit.
  for (ORDER_ENTRY& e : ring.entries) {
    e.code = ORDER_ENTER;
    e.arg.set_unit(&other);
  }
  ring.entries[3].code = ORDER_MOVE;   // a cell argument is not a unit
  unit_forget_orders_for(&ring, &other);
  // Code 0 marks a cancelled order. Entry 3 holds the same pointer bits but survives, because its
  // code says the argument is a cell.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(ring.entries[k].code, k == 3 ? ORDER_MOVE : 0) << k;
  EXPECT_EQ(ring.entries[0].arg.unit(), nullptr);
}

TEST_F(Orders, TakingTheNextOrder) {
  UNIT victim;
  struct CASE {
    const char* name;
    std::vector<ORDER_ENTRY> ring;
    uint8_t action;         // before
    bool immobile;
    uint8_t after;          // action afterwards
    std::vector<std::string> calls;
    // The unit starts with 77, so 77 means the argument was not touched, 5 means the unit halted
    // on its own cell, and 0 means acceptance cleared it and the acceptor set nothing. Other
    // values come from the order taken.
    int arg_x;              // action_arg x afterwards
  };
  auto cell = [](uint8_t code, int16_t x) {
    ORDER_ENTRY e{code, {}};
    e.arg.set_xy(x, 1);
    return e;
  };
  ORDER_ENTRY attack{ORDER_ATTACK_UNIT, {}};
  attack.arg.set_unit(&victim);
  const CASE cases[] = {
      {"a move", {cell(ORDER_MOVE, 9)}, ACTION_STAND, false, ACTION_MOVE, {"order_move"}, 9},
      {"a refused move is dropped and halts", {cell(ORDER_MOVE, 9)}, ACTION_STAND, true, ACTION_STAND, {"order_move"}, 5},
      {"refused, then the next", {cell(ORDER_MOVE, 9), attack}, ACTION_STAND, true, ACTION_ATTACK_UNIT,
       {"order_move", "order_attack"}, 0},
      {"only cancelled: a standing unit as it was", {cell(0, 9)}, ACTION_STAND, false, ACTION_STAND, {}, 77},
      {"only cancelled: an attacking unit halts", {cell(0, 9)}, ACTION_ATTACK_UNIT, false, ACTION_STAND, {}, 5},
      {"empty: a moving unit halts", {}, ACTION_MOVE, false, ACTION_STAND, {}, 5},
      {"build 80", {cell(80, 3)}, ACTION_STAND, false, ACTION_BUILD, {"order_build 0"}, 3},
      {"build 83", {cell(83, 3)}, ACTION_STAND, false, ACTION_BUILD, {"order_build 3"}, 3},
      {"code 99 refused", {cell(99, 3)}, ACTION_STAND, false, ACTION_STAND, {}, 5},
      {"an unsupported code refused", {cell(ORDER_LAY_MINE, 3)}, ACTION_STAND, false, ACTION_STAND, {}, 5},
  };
  // Each case gets a fresh unit, so neither the recorded calls nor leftover orders carry over.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ORDER_UNIT* u = unit();
    u->immobile = c.immobile;
    u->action = c.action;
    u->action_arg.set_xy(77, 77);
    for (const ORDER_ENTRY& e : c.ring) unit_push_order_arg(&u->orders, e.code, e.arg);
    // Orders are taken until one is accepted. With a refused move ahead of an attack, the move is
    // tried and dropped, then the attack is accepted within the same call. If none is left the
    // unit halts, except that a standing unit with nothing but cancelled orders is left as it was.
    unit_take_next_order(u);
    EXPECT_EQ(u->action, c.after);
    EXPECT_EQ(u->calls, c.calls);
    EXPECT_EQ(u->action_arg.x(), c.arg_x);
    EXPECT_EQ(unit_orders_waiting(&u->orders), 0);
    delete_unit(u);
  }
}

TEST_F(Orders, AcceptanceClearsTheArgumentAndTarget) {
  ORDER_UNIT* u = unit();
  UNIT other;
  u->target = &other;
  u->action_arg.set_xy(3, 3);
  // The order is refused, yet the old target and argument are gone afterwards: clearing comes
  // before the acceptor is asked. A caller can't count on a refusal leaving the unit unchanged.
  ORDER_ENTRY refused{ORDER_SCATTER, {}};
  EXPECT_EQ(unit_accept_order(u, &refused), 0);
  EXPECT_EQ(u->target, nullptr);
  EXPECT_EQ(u->action_arg.unit(), nullptr);
  // A code beyond the known orders must be answered with 0 as well, not dispatched.
  ORDER_ENTRY none{200, {}};
  EXPECT_EQ(unit_accept_order(u, &none), 0);
}

TEST_F(Orders, TheHandlerRunsInTheSameTickOrTheNext) {
  const struct {
    const char* name;
    uint8_t action;
    int finish;
    bool queued_move;
    std::vector<std::string> calls;
    uint8_t after;
  } cases[] = {
      {"standing with a move: its handler at once", ACTION_STAND, 0, true, {"order_move", "move"}, ACTION_MOVE},
      {"standing, nothing queued", ACTION_STAND, 0, false, {"stand"}, ACTION_STAND},
      {"a finished move: the successor accepted, not run", ACTION_MOVE, 1, true, {"move", "order_move"}, ACTION_MOVE},
      {"a finished move, nothing queued: halt", ACTION_MOVE, 1, false, {"move"}, ACTION_STAND},
      {"action 0 takes the next order", 0, 0, true, {"order_move"}, ACTION_MOVE},
      {"action 13 takes the next order", 13, 0, true, {"order_move"}, ACTION_MOVE},
      {"action 22 takes the next order", 22, 0, true, {"order_move"}, ACTION_MOVE},
      {"action 22, nothing queued: halt", 22, 0, false, {}, ACTION_STAND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ORDER_UNIT* u = unit();
    u->action = c.action;
    u->finish = c.finish;
    if (c.queued_move) unit_push_order_xy(&u->orders, ORDER_MOVE, 8, 8);
    // A standing unit takes its order first and then runs the new handler in the same call, giving
    // order_move, move. A unit finishing a move runs its handler first and then accepts the
    // successor, whose handler waits for the next call, giving move, order_move.
    unit_run_action(u);
    EXPECT_EQ(u->calls, c.calls);
    EXPECT_EQ(u->action, c.after);
    delete_unit(u);
  }
  // Through the tick: the unit's tick_alive runs its action.
  ORDER_UNIT* u = unit();
  // The unit is standing after its halt, so one tick should both accept the move and run it.
  unit_push_order_xy(&u->orders, ORDER_MOVE, 8, 8);
  update_units();
  EXPECT_EQ(u->calls, (std::vector<std::string>{"order_move", "move"}));
}

TEST_F(Orders, HaltsClearOrdersAndTheMoveAcceptors) {
  TEST_DESC truck("t", "gruz"), crate("c", "crate");   // the armour and the command car advance on their own
  LARGE_UNIT* vehicle = static_cast<LARGE_UNIT*>(make_kind(&truck, 0));
  UNIT* box = make_kind(&crate, 0);
  ASSERT_TRUE(vehicle && box);
  vehicle->cell_x = 4, vehicle->cell_y = 4;
  vehicle->facing = 3;
  // A turn in progress, from 3 towards 9. The halt must pull the wanted facing back to the present
  // one, or the vehicle would go on turning while it stands.
  vehicle->wanted_facing = 9;
  vehicle->halt();
  EXPECT_EQ(vehicle->wanted_facing, 3) << "the turn stops";
  EXPECT_EQ(vehicle->action, ACTION_STAND);
  EXPECT_EQ(vehicle->action_arg.x(), 4);
  ORDER_ENTRY move{ORDER_MOVE, {}};
  move.arg.set_xy(10, 11);
  EXPECT_EQ(unit_accept_order(vehicle, &move), 1);
  EXPECT_EQ(vehicle->action, ACTION_MOVE);
  EXPECT_EQ(vehicle->destination_kind, DESTINATION_CELL);
  EXPECT_EQ(vehicle->destination.x(), 10);
  EXPECT_EQ(vehicle->destination.y(), 11);
  // Uses another x than the move before it, so the destination check can't pass on the value left
  // by that move.
  ORDER_ENTRY advance{ORDER_ADVANCE, {}};
  advance.arg.set_xy(12, 11);
  EXPECT_EQ(unit_accept_order(vehicle, &advance), 1) << "forwarded to order_move";
  EXPECT_EQ(vehicle->destination.x(), 12);
  EXPECT_EQ(unit_accept_order(box, &move), 0) << "a crate stays";
  EXPECT_EQ(unit_accept_order(box, &advance), 0);

  // Hold setters answer 1 only on a change.
  EXPECT_EQ(box->set_hold_fire(1), 1);
  EXPECT_EQ(box->set_hold_fire(1), 0);
  EXPECT_EQ(box->set_hold_position(0), 0);
  EXPECT_EQ(box->set_hold_position(1), 1);
  EXPECT_EQ(box->set_hold_fire(0), 1);
}

}  // namespace
}  // namespace units_test
