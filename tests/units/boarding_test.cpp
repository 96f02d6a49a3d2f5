// Boarding with small test receivers that forward their slots to the boarding functions:
// a van, a command car, a house that gives its entry cell and an emplacement.
#include "units/boarding.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "engine/module/memory.h"
#include "units/classes/soldier_fixture.h"
#include "units/movement/move_geometry.h"
#include "units/unit_records.h"
#include "units/unit_table.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace soldier_test {
namespace {

// The world tick reaches the functions under test through these virtual slots, so a test can
// either queue an order and run ticks or call a van function directly. Taking an unload order is
// shared with the car through receiver_order_unload; only the unloading itself differs.
struct TEST_VAN : FURG_UNIT {
  bool towing = false;
  int accepts_unit(UNIT* u) override { return van_accepts_unit(this, u, towing); }
  int ready_to_board(UNIT* u, int) override { return van_ready_to_board(this, u); }
  void prepare_boarding(UNIT* u) override { van_prepare_boarding(this, u); }
  int take_aboard(UNIT* u) override { return van_take_aboard(this, u); }
  int order_unload(const ORDER_ENTRY* e) override { return receiver_order_unload(this, e); }
  int act_unload() override { return van_unload(this); }
};

// Besides the passenger records the car has a row of seats, handed to both car_take_aboard and
// car_unload. Seat i goes with passenger i, so code that empties a place has to clear both.
struct TEST_CAR : JEEP_UNIT {
  CAR_SEAT seats[JEEP_PASSENGERS] = {};
  int accepts_unit(UNIT* u) override { return car_accepts_unit(this, u); }
  int ready_to_board(UNIT* u, int) override { return car_ready_to_board(this, u); }
  void prepare_boarding(UNIT* u) override { car_prepare_boarding(this, u); }
  int take_aboard(UNIT* u) override { return car_take_aboard(this, seats, u); }
  int order_unload(const ORDER_ENTRY* e) override { return receiver_order_unload(this, e); }
  int act_unload() override { return car_unload(this, seats); }
};

// A house whose entry cell is one cell east of it; it takes every soldier.
struct TEST_HOUSE : HOUSE_UNIT {
  std::vector<UNIT_SNAPSHOT> inside;
  // Boarding asks this slot for the entry instead of reading cell_x and cell_y: a house at cell 10
  // answers 11, so a soldier at 11 may enter and one at 10 may not.
  void cell_position(int32_t* x, int32_t* y) override {
    *x = cell_x + 1;
    *y = cell_y;
  }
  int accepts_unit(UNIT*) override { return 1; }
  int ready_to_board(UNIT*, int) override { return 1; }
  // Copies the soldier into a record and leaves the unit itself alone; deleting it is not this
  // slot's job.
  int take_aboard(UNIT* u) override {
    UNIT_SNAPSHOT s;
    snapshot_from_unit(&s, u);
    inside.push_back(s);
    return 1;
  }
};

// T is the unit class to build and BASE the description class it belongs to. The stock is the
// number of places receiver_capacity starts from. BASE depends on a template parameter, so its
// fields are found only through this->.
template <class T, class BASE>
class RECEIVER_DESC : public BASE {
 public:
  RECEIVER_DESC(const char* name, int stock) : BASE(name) {
    this->health = 100;
    this->stock = stock;
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
  }
  // The object is constructed in place in a block from mem_alloc. When there is no block the
  // constructor must not run, so the result is null.
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(T), "unit.%s", this->display_name);
    return block ? new (block) T() : nullptr;
  }
  // Answers 1 without loading anything, so the tests need no graphics files.
  int load_graphics() override { return 1; }
};

class TEST_HOUSE_DESC : public HOUSE_DESC {
 public:
  TEST_HOUSE_DESC() : HOUSE_DESC("house") { health = 100; }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(TEST_HOUSE), "unit.house");
    return block ? new (block) TEST_HOUSE() : nullptr;
  }
  int load_graphics() override { return 1; }
};

// Unlike the two descriptions above, this one has no test class of its own: unit_object_create
// chooses the class, and nest() relies on the result being a MACHINE_UNIT.
class TEST_MACHINE_DESC : public MACHINE_DESC {
 public:
  TEST_MACHINE_DESC() : MACHINE_DESC("nest") { health = 100; }
  UNIT* make_unit() override { return unit_object_create("machine", "nest"); }
  int load_graphics() override { return 1; }
};

class Boarding : public SoldierTest {
 protected:
  // Takes cells and places the unit at the cell's centre in pixels: cell 10 gives 10 * 32 + 16 =
  // 336. The cast at the end is unchecked, so T must be the class that desc builds.
  template <class T, class D>
  T* vehicle(D* desc, int player, int x, int y, int facing) {
    UNIT* u = create_unit(desc, player);
    PLACEMENT_RECORD r{0, 0, 100, 0, {0, 0}, x * 32 + 16, y * 32 + 16, facing};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<T*>(u);
  }
  TEST_VAN* van(int x, int y, int facing = 0) { return vehicle<TEST_VAN>(&van_desc_, 0, x, y, facing); }
  TEST_CAR* car(int x, int y, int facing = 0) { return vehicle<TEST_CAR>(&car_desc_, 0, x, y, facing); }
  // Placed 8 pixels into the cell, the centre of its first half-cell, where the vehicles get 16:
  // cell 12 gives 392.
  MACHINE_UNIT* nest(int x, int y) {
    UNIT* u = create_unit(&nest_desc_, 0);
    PLACEMENT_RECORD r{0, 0, 100, 0, {0, 0}, x * 32 + 8, y * 32 + 8, 0};
    u->place(&r);
    // Manned before it is put on the map: an unmanned one would pass to nobody.
    auto* m = static_cast<MACHINE_UNIT*>(u);
    m->crew[0].snapshot.description = &rifle_;
    m->crew[0].snapshot.health = 77;
    m->crew[0].extra[0] = 0;
    u->put_on_map();
    return m;
  }
  // Starts from an all-zero record, so the fields a test does not name have a known value. The
  // record points at the description, and the tests compare that pointer to see who is aboard.
  static UNIT_SNAPSHOT rifle_snapshot(RIFLE_DESC* d, int health) {
    UNIT_SNAPSHOT s = {};
    s.description = d;
    s.health = uint16_t(health);
    return s;
  }

  // The stocks equal the places in the records, ten for the van and four for the car. One test
  // raises the van's stock to see the record's limit take over.
  RECEIVER_DESC<TEST_VAN, FURG_DESC> van_desc_{"van", 10};
  RECEIVER_DESC<TEST_CAR, JEEP_DESC> car_desc_{"car", 4};
  TEST_HOUSE_DESC house_desc_;
  TEST_MACHINE_DESC nest_desc_;
};

TEST_F(Boarding, SubPositionRuleTowardTheEntryCell) {
  // The soldier stands one cell away from the van in the direction opposite to d, so
  // that d is its direction to the entry cell.
  const uint8_t faces[8] = {0xA, 0x8, 0xC, 0x4, 0x5, 0x1, 0x3, 0x2};   // bit q: quarter q fits
  TEST_VAN* v = van(10, 10);
  for (int d = 0; d < 8; ++d)
    for (int q = 0; q < 4; ++q) {
      GUNER_UNIT* s = soldier(0, 10 - MOVE_DX[d], 10 - MOVE_DY[d], q);
      // The shift binds tighter than the &, so this picks bit q: for d = 0, 0xA is binary 1010 and
      // quarters 1 and 3 fit. Even directions let in two quarters and odd ones a single quarter,
      // such as 0x8 for quarter 3 alone.
      EXPECT_EQ(s->at_entry(v), faces[d] >> q & 1) << "direction " << d << " quarter " << q;
      EXPECT_EQ(quarter_faces(q, d), bool(faces[d] >> q & 1));
      delete_unit(s);
    }
  for (int q = 0; q < 4; ++q) {
    GUNER_UNIT* s = soldier(0, 10, 10, q);
    EXPECT_EQ(s->at_entry(v), 1) << "the receiver's own cell: any quarter";
    s->anim = SOLDIER_RUN;
    EXPECT_EQ(s->at_entry(v), 0) << "not while an animation runs";
    delete_unit(s);
  }
  // Quarter 1 would fit from the neighbouring cell, so distance alone refuses this soldier. The
  // approach then takes the van itself as its destination, not a point.
  GUNER_UNIT* far = soldier(0, 8, 10, 1);
  EXPECT_EQ(far->at_entry(v), 0) << "two cells away";
  far->approach_entry(v);
  EXPECT_EQ(far->destination_kind, 3);
  EXPECT_EQ(far->destination.unit(), v);
}

// The rule for neighbouring cells does not hold for a house. The soldier at 12 stands in a quarter
// that would do beside a van, yet he is refused; only standing in the cell that cell_position
// gives counts.
TEST_F(Boarding, AHouseOnlyFromItsEntryCell) {
  UNIT* h = create_unit(&house_desc_, UNIT_OWNER_NOBODY);
  PLACEMENT_RECORD r{0, 0, 100, 0, {0, 0}, 10 * 32, 10 * 32, 0};
  h->place(&r);
  h->put_on_map();
  GUNER_UNIT* beside = soldier(0, 12, 10, 0);   // next to the entry, facing it
  EXPECT_EQ(beside->at_entry(h), 0);
  GUNER_UNIT* on_house = soldier(0, 10, 10, 1);
  EXPECT_EQ(on_house->at_entry(h), 0) << "the house's own cell is no entry";
  GUNER_UNIT* on_entry = soldier(0, 11, 10, 2);
  EXPECT_EQ(on_entry->at_entry(h), 1);
}

TEST_F(Boarding, VanPlacesAndTowing) {
  TEST_VAN* v = van(10, 10);
  GUNER_UNIT* s = soldier(0, 9, 10, 1);
  MACHINE_UNIT* m = nest(12, 12);
  // The count is set by hand and the records stay empty, since only the number matters here. An
  // emplacement brings its own record and its crew's: 9 + 2 = 11 is over ten, while 8 + 2 = 10
  // just fits.
  v->passenger_count = 9;
  EXPECT_EQ(van_accepts_unit(v, m, false), 0) << "an emplacement needs two places";
  EXPECT_EQ(van_accepts_unit(v, s, false), 1);
  v->passenger_count = 8;
  EXPECT_EQ(van_accepts_unit(v, m, false), 1);
  EXPECT_EQ(van_accepts_unit(v, s, true), 0) << "a towing van takes nobody";
  // With 8 of 10 places taken there is room, so the owner is the only reason left to refuse.
  GUNER_UNIT* enemy = soldier(2, 9, 11, 1);
  EXPECT_EQ(van_accepts_unit(v, enemy, false), 0) << "another owner";
  v->immobile = 1;
  EXPECT_EQ(van_accepts_unit(v, s, false), 0) << "immobile";
  v->immobile = 0;
  // A description of more places than the record holds uses the record's ten.
  van_desc_.stock = 40;
  // The capacity is the smaller of stock and record, here 10 out of 40 and 10. Without that limit
  // an eleventh soldier would be written past the end of the passengers array.
  v->passenger_count = 10;
  EXPECT_EQ(receiver_capacity(v), FURG_PASSENGERS);
  EXPECT_EQ(van_accepts_unit(v, s, false), 0);
  van_desc_.stock = 10;
}

TEST_F(Boarding, TheVansRearAndTheCarsSide) {
  struct Case {
    const char* name;
    int dx, dy;
    bool van_ready, car_ready;
  };
  // Both face +x.
  const Case cases[] = {
      {"straight behind", -1, 0, true, false},  {"behind and aside", -1, 1, true, true},
      {"abeam", 0, 1, false, true},             {"abeam, other side", 0, -1, false, true},
      {"ahead", 1, 0, false, false},            {"two cells behind", -2, 0, false, false},
  };
  TEST_VAN* v = van(10, 10);
  TEST_CAR* c = car(20, 20);
  for (const Case& k : cases) {
    // Each soldier stands at the same offset from his own vehicle, so one row of the table tests
    // both rules. Offsets carry eight fraction bits: 16 << 8 is sixteen pixels, half of a 32-pixel
    // cell.
    GUNER_UNIT* a = soldier(0, 10 + k.dx, 10 + k.dy, 0);
    GUNER_UNIT* b = soldier(0, 20 + k.dx, 20 + k.dy, 0);
    // Centre the soldiers in their cells so the directions are the grid's.
    a->offset_x = a->offset_y = b->offset_x = b->offset_y = 16 << 8;
    EXPECT_EQ(van_ready_to_board(v, a) != 0, k.van_ready) << k.name;
    EXPECT_EQ(car_ready_to_board(c, b) != 0, k.car_ready) << k.name;
    delete_unit(a);
    delete_unit(b);
  }
  GUNER_UNIT* a = soldier(0, 10, 11, 0);
  a->offset_x = a->offset_y = 16 << 8;
  van_prepare_boarding(v, a);
  // A full turn has 32 facings, with 0 at +x and 8 at +y. The soldier is at +y, facing 8, so the
  // front has to point the opposite way: 8 + 16 = 24.
  EXPECT_EQ(v->wanted_facing, 24) << "the rear turned toward the soldier";
  // The facing is set to the wanted one as well, so the van's rear is already at the soldier and
  // the moving flag alone makes it refuse.
  v->flags |= UF_MOVING;
  v->facing = 24;
  EXPECT_EQ(van_ready_to_board(v, a), 0) << "not while moving";
}

TEST_F(Boarding, SoldierBoardsDuringTheWalkAndTheWalkGoesOn) {
  std::vector<UNIT_ID> visits;
  units_test::TEST_UNIT::visits = &visits;
  // Units are visited newest first, so the order is soldier, van, then this one. The soldier is
  // deleted during his own visit, and the walk must still find its way to the two units after him.
  units_test::TEST_UNIT* other = make(0, 20, 20);   // older: visited after the soldier
  TEST_VAN* v = van(10, 10);
  GUNER_UNIT* s = soldier(0, 9, 10, 1);
  // Kept because s is deleted when he boards; afterwards only the id may be used to ask for him.
  const UNIT_ID soldier_id = s->id;
  unit_push_order_unit(&s->orders, ORDER_ENTER, v);
  run_ticks(1);
  EXPECT_EQ(unit_by_id(soldier_id), nullptr) << "the soldier is its record now";
  EXPECT_EQ(v->passenger_count, 1);
  EXPECT_EQ(v->passengers[0].description, &rifle_);
  EXPECT_EQ(v->passengers[0].health, 100);
  EXPECT_EQ(v->turn_delay, 19) << "20, and the van's own tick after the soldier's";
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0], other->id) << "the walk went on with the next unit";
}

TEST_F(Boarding, AFarSoldierWalksToTheVanAndBoards) {
  TEST_VAN* v = van(14, 10);
  GUNER_UNIT* s = soldier(0, 8, 10, 0);
  const UNIT_ID id = s->id;
  unit_push_order_unit(&s->orders, ORDER_ENTER, v);
  // Looks the soldier up by id on each pass, as the pointer dies with boarding. The limit of 600
  // ticks turns a walk that gets stuck into a failed check instead of an endless loop.
  for (int i = 0; i < 600 && unit_by_id(id); ++i) run_ticks(1);
  EXPECT_EQ(unit_by_id(id), nullptr);
  EXPECT_EQ(v->passenger_count, 1);
}

TEST_F(Boarding, OrderRefusedWithoutRoom) {
  TEST_VAN* v = van(10, 10);
  GUNER_UNIT* s = soldier(0, 9, 10, 1);
  v->passenger_count = 10;
  // The order is handed over directly, not through the ring, so that its answer can be read. Room
  // is checked at this moment already, before the soldier sets out; acceptance records the action
  // and the van for later ticks.
  ORDER_ENTRY e{ORDER_ENTER, {}};
  e.arg.set_unit(v);
  EXPECT_EQ(s->order_enter(&e), 0);
  v->passenger_count = 0;
  EXPECT_EQ(s->order_enter(&e), 1);
  EXPECT_EQ(s->action, ACTION_ENTER);
  EXPECT_EQ(s->target, v);
}

TEST_F(Boarding, ExitSpotsBehindAndBeside) {
  struct Case {
    const char* name;
    int x, y, facing, form;
    int32_t spot_x, spot_y;
    int direction, deviation;
  };
  const Case cases[] = {
      {"behind a van facing +x: the first of two ties", 10, 10, 0, EXIT_BEHIND, 312, 328, 2, 2},
      {"behind a van facing +y", 10, 10, 8, EXIT_BEHIND, 328, 312, 6, 2},
      {"beside a car facing +x: the first of the ties", 10, 10, 0, EXIT_BESIDE, 328, 312, 6, 2},
      {"the border: nothing west of cell 4 is tried", 4, 10, 0, EXIT_BEHIND, 136, 312, 6, 6},
  };
  // Spots are half-cell centres in pixels. For the van centred on 336, 336 the spot 312, 328 lies
  // 24 back and 8 to the side; the direction runs from spot to vehicle and is 2 of 32 facings. The
  // deviation is its distance from the ideal, which is the vehicle's own facing for EXIT_BEHIND
  // and a quarter turn, 8, off it for EXIT_BESIDE: 2 - 0 = 2 and 8 - 6 = 2.
  for (const Case& c : cases) {
    TEST_VAN* v = van(c.x, c.y, c.facing);
    EXIT_SPOT spot;
    ASSERT_EQ(find_exit_spot(v, c.form, &spot), 1) << c.name;
    EXPECT_EQ(spot.x, c.spot_x) << c.name;
    EXPECT_EQ(spot.y, c.spot_y) << c.name;
    EXPECT_EQ(spot.direction, c.direction) << c.name;
    EXPECT_EQ(spot.deviation, c.deviation) << c.name;
    // Three of the cases use the same cell, so the van has to go before the next one is placed.
    delete_unit(v);
  }
  // A taken half-cell is passed over.
  TEST_VAN* v = van(10, 10);
  // Quarter 1 of cell 9, 10 is centred on 312, 328, exactly the spot the first case found. The
  // search has to fall back on its equal at 312, 344.
  GUNER_UNIT* s = soldier(0, 9, 10, 1);
  EXIT_SPOT spot;
  ASSERT_EQ(find_exit_spot(v, EXIT_BEHIND, &spot), 1);
  EXPECT_EQ(spot.y, 344) << "the other tie";
  delete_unit(s);
}

TEST_F(Boarding, UnloadingStopsBeforeADeeperEmplacement) {
  TEST_VAN* v = van(10, 10);
  v->passengers[0] = rifle_snapshot(&rifle_, 77);   // the emplacement's crew
  v->passengers[1] = UNIT_SNAPSHOT{&nest_desc_, 90, {0, 0}, 0, {0, 0}};
  v->passengers[2] = rifle_snapshot(&rifle_, 50);
  v->passengers[3] = rifle_snapshot(&rifle_, 60);
  // An emplacement's record lies directly above its crew's, and unloading works down from the last
  // place. Places 3 and 2 are soldiers and leave; place 1 is an emplacement, so this order ends
  // there with two records still aboard.
  v->passenger_count = 4;
  GUNER_UNIT* holder = soldier(0, 20, 20);   // takes a number, so released ones get others
  ORDER_ENTRY e{ORDER_UNLOAD, {}};
  // The van's own cell, so it unloads without driving anywhere first.
  e.arg.set_xy(10, 10);
  unit_push_order_arg(&v->orders, ORDER_UNLOAD, e.arg);
  run_ticks(3);
  EXPECT_EQ(v->passenger_count, 2) << "the soldiers are out, the emplacement stays";
  EXPECT_EQ(v->passengers[2].description, nullptr);
  EXPECT_EQ(v->passengers[1].description, &nest_desc_);
  EXPECT_EQ(v->action, ACTION_STAND);
  std::vector<GUNER_UNIT*> out;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->description == &rifle_ && u != holder) out.push_back(static_cast<GUNER_UNIT*>(u));
  ASSERT_EQ(out.size(), 2u);
  for (GUNER_UNIT* s : out) {
    EXPECT_NE(s->id, holder->id);
    EXPECT_EQ(s->owner, v->owner);
  }
  // A second unload order within one cell places the emplacement with its crew (the
  // soldiers gone from the spots behind the van).
  for (GUNER_UNIT* s : out) delete_unit(s);
  unit_push_order_arg(&v->orders, ORDER_UNLOAD, e.arg);
  run_ticks(2);
  EXPECT_EQ(v->passenger_count, 0);
  MACHINE_UNIT* m = nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->description == &nest_desc_) m = static_cast<MACHINE_UNIT*>(u);
  ASSERT_NE(m, nullptr);
  // Both records left in one step: the crew's 77 came from place 0 and the emplacement's own 90
  // from place 1.
  EXPECT_EQ(m->crew[0].snapshot.description, &rifle_);
  EXPECT_EQ(m->crew[0].snapshot.health, 77);
  EXPECT_EQ(m->health, 90);
}

TEST_F(Boarding, AReleasedSoldierRunsOffWithAnAdvanceOrder) {
  TEST_VAN* v = van(10, 10);
  v->passengers[0] = rifle_snapshot(&rifle_, 50);
  v->passenger_count = 1;
  v->last_damage = 2;
  v->last_hit_tick = 1234;
  EXIT_SPOT spot;
  ASSERT_EQ(find_exit_spot(v, EXIT_BEHIND, &spot), 1);
  // The 6 and 7 are the cell the soldier is to advance to, not where he appears. The new unit
  // takes its health from the record and its last hit from the van, and the record's description
  // is nulled to mark the place empty.
  auto* s = static_cast<GUNER_UNIT*>(release_at_spot(v, &v->passengers[0], spot, 6, 7, nullptr));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(v->passengers[0].description, nullptr);
  EXPECT_EQ(s->pixel_x(), spot.x + 7) << "half a slide short of the spot, running to -x";
  EXPECT_EQ(s->anim, SOLDIER_RUN);
  EXPECT_EQ(s->anim_phase, 128);
  // Eight headings out of 32 facings: 2 - 14 is -12, shifted it is -3, and & 7 makes that 5. It
  // amounts to turning the spot's direction round by 16, adding 2 to round, and dividing by 4.
  EXPECT_EQ(s->heading, 5) << "((2 - 14) >> 2) & 7";
  EXPECT_EQ(s->last_damage, 2);
  EXPECT_EQ(s->last_hit_tick, 1234u);
  EXPECT_EQ(s->health, 50);
  const ORDER_ENTRY& next = s->orders.entries[s->orders.head & 7];
  EXPECT_EQ(next.code, ORDER_ADVANCE);
  EXPECT_EQ(next.arg.x(), 6);
  EXPECT_EQ(next.arg.y(), 7);
  EXPECT_EQ(v->turn_delay, 20);
}

TEST_F(Boarding, TheCarKeepsItsPlacesPacked) {
  TEST_CAR* c = car(10, 10);
  std::vector<UNIT_ID> ids;
  for (int i = 0; i < 5; ++i) {
    GUNER_UNIT* s = soldier(0, 10, 11, i & 3);
    EXPECT_EQ(c->accepts_unit(s), i < 4 ? 1 : 0) << i;
    if (i < 4) {
      EXPECT_EQ(c->take_aboard(s), 1);
    }
    // take_aboard only copied him, so the test removes the unit, which also frees the half-cell.
    delete_unit(s);
  }
  EXPECT_EQ(c->passenger_count, 4);
  // Stands on no map and serves only as an address to recognise.
  UNIT target_marker;
  c->ai_target = &target_marker;
  ORDER_ENTRY e{ORDER_UNLOAD, {}};
  e.arg.set_xy(10, 10);
  ASSERT_EQ(c->order_unload(&e), 1);
  // act_unload is called outside the tick, so the movement result it may read is set by hand. The
  // car is already at its unload cell, and one call lets out one soldier.
  g_move_result = MOVE_GOING;
  EXPECT_EQ(c->act_unload(), 0);
  EXPECT_EQ(c->passenger_count, 3);
  EXPECT_EQ(c->passengers[3].description, nullptr) << "the last place is emptied";
  EXPECT_EQ(c->seats[3].target, nullptr);
  // The newest unit heads the table, so the first one is the soldier just released.
  EXPECT_EQ(g_unit_table.first->ai_target, &target_marker) << "the car's target goes with the soldier";
  // Both pointers to the local marker are cleared before it goes out of scope, so that the
  // clean-up of the units does not meet a dangling one.
  g_unit_table.first->ai_target = nullptr;
  c->ai_target = nullptr;
}

}  // namespace
}  // namespace soldier_test
