// Placement from records and snapshots, the per-cent conversions, putting units on the
// map and off it, the owner's occupancy mask, and the generator steps each of them takes.
#include <gtest/gtest.h>

#include "engine/maths/random.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units_fixture.h"
#include "world/players/support_groups.h"

namespace units_test {
namespace {

// The steps the synchronised generator took since the mark.
class StepCounter {
 public:
  // Seeding in the constructor makes 12345 the mark, so a counter must be created before the calls
  // it measures, and a new one restarts the sequence.
  StepCounter() { random_set_states(12345, 1); }
  int steps() const {
    int n = 0;
    // The sequence is replayed on a local copy, so counting does not advance the generator. The
    // cap turns a state that is not found into 100000 instead of an endless loop.
    for (uint32_t s = 12345; s != random_sync_state() && n < 100000; s = random_next_state(s)) ++n;
    return n;
  }
};

// A vehicle description: its immobility threshold is read through the vehicle class bit.
class TEST_VEHICLE : public VEHICLE_DESC {
 public:
  TEST_VEHICLE() : VEHICLE_DESC("v") {}
  UNIT* make_unit() override { return unit_object_create("tank", "v"); }
  int load_graphics() override { return 1; }
};

class UnitPlacement : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    map_init_cells();
  }
  // Defaults are group 7, return count 2, experience 300 and ammunition 4 and 5. x and y are map
  // pixels, not cells.
  static PLACEMENT_RECORD record(int32_t x, int32_t y, uint16_t health = 50, int32_t direction = 0) {
    return PLACEMENT_RECORD{7, 2, health, 300, {4, 5}, x, y, direction};
  }
};

// The unit is filled with stale values first, so the expectations below show what place() resets
// and not what a new unit happens to hold.
TEST_F(UnitPlacement, TheCommonPlacement) {
  UNIT* u = make_kind(&desc_, 1);
  u->flags = 0xFFFF;
  u->retaliation_target = u;
  u->group_key = 3;
  u->ai_flags = 0xFFFF;
  unit_push_order_xy(&u->orders, ORDER_MOVE, 1, 1);
  StepCounter counter;
  // 100 = 3 * 32 + 4 and 70 = 2 * 32 + 6, so the offsets are 4 << 8 = 1024 and 6 << 8 = 1536.
  const PLACEMENT_RECORD r = record(100, 70);
  EXPECT_EQ(u->place(&r), 1);
  EXPECT_EQ(counter.steps(), 5) << "the five speech cool-downs";
  EXPECT_EQ(u->cell_x, 3);
  EXPECT_EQ(u->cell_y, 2);
  EXPECT_EQ(u->offset_x, 1024);
  EXPECT_EQ(u->offset_y, 1536);
  EXPECT_EQ(u->flags, 0xC000) << "bits 0 to 13 cleared";
  EXPECT_EQ(u->retaliation_target, nullptr);
  EXPECT_EQ(u->ticks_since_hit, 65535);
  EXPECT_EQ(u->action, ACTION_STAND);
  EXPECT_EQ(unit_orders_waiting(&u->orders), 0);
  EXPECT_EQ(u->orders.entries[0].code, 0) << "entries zeroed";
  EXPECT_EQ(u->health, 50);
  EXPECT_EQ(u->ammunition[1], 5);
  EXPECT_EQ(u->experience, 300);
  EXPECT_EQ(u->mis_group, 7);
  EXPECT_EQ(u->return_count, 2);
  EXPECT_EQ(u->group_key, 0);
  EXPECT_EQ(u->last_damage, 12);
  // The low six bits go and the upper ten survive, so placement must not simply zero this word.
  EXPECT_EQ(u->ai_flags, 0xFFC0u);
  for (uint32_t c : u->sound_cooldowns) EXPECT_LE(c, 255u);
  // 60000 fits the record's unsigned field but not the unit's signed one. Without the clamp it
  // would wrap to -5536.
  const PLACEMENT_RECORD strong = record(100, 70, 60000);
  u->place(&strong);
  EXPECT_EQ(u->health, 32767) << "health is i16";
}

// One unit of each family goes through place(), put_on_map() and leave_map() under one counter, so
// the step totals add up along the test and depend on the order of the calls.
TEST_F(UnitPlacement, PutOnMapAndLeaveMapByFamily) {
  TEST_DESC tank("t", "tank"), soldier("s", "guner"), gun("g", "atg"), house("h", "house");
  // Without this the soldier would mark the cell for four sides (mask 15) and not just for its
  // own.
  soldier.can_be_crushed = 1;
  UNIT* v = make_kind(&tank, 0);
  UNIT* s = make_kind(&soldier, 2);
  UNIT* g = make_kind(&gun, 0);
  UNIT* h = make_kind(&house, 0);
  const PLACEMENT_RECORD rv = record(5 * 32 + 15, 5 * 32 + 15, 50, 37);
  // The offsets inside the cell are 23 and 19. Both are in the upper half, which gives quarter 1 +
  // 2 = 3.
  const PLACEMENT_RECORD rs = record(7 * 32 + 16 + 7, 7 * 32 + 16 + 3);
  const PLACEMENT_RECORD rg = record(9 * 32 + 15, 5 * 32 + 15);
  const PLACEMENT_RECORD rh = record(12 * 32, 12 * 32);
  StepCounter counter;
  v->place(&rv);
  EXPECT_EQ(static_cast<LARGE_UNIT*>(v)->facing, 5) << "direction & 31";
  EXPECT_EQ(static_cast<MOVING_UNIT*>(v)->immobile, 0);
  EXPECT_EQ(static_cast<MOVING_UNIT*>(v)->step_history[0], 8);
  EXPECT_EQ(static_cast<LARGE_UNIT*>(v)->waypoint_x, 15 << 8);
  EXPECT_EQ(counter.steps(), 11) << "five cool-downs, the scan timer, two weapon phases, three waiting values";
  v->put_on_map();
  EXPECT_EQ(counter.steps(), 12) << "the sight phase";
  EXPECT_EQ(g_map.occupancy[map_cell_index(5, 5)], 0x11111111u) << "one whole cell, mode 0";
  EXPECT_EQ(g_map.unit_ids[map_cell_index(5, 5)], v->id);
  s->place(&rs);
  s->put_on_map();
  EXPECT_EQ(static_cast<SMALL_UNIT*>(s)->quarter, 3);
  // The low four hex digits count by quarter and the high four by side. Quarter 3 raises digit 3
  // and side 1 raises digit 4 + 1 = 5.
  EXPECT_EQ(g_map.occupancy[map_cell_index(7, 7)], 0x00101000u) << "quarter 3, side 1";
  g->place(&rg);
  g->put_on_map();
  EXPECT_EQ(g_map.occupancy[map_cell_index(9, 5)], 0x11111111u);
  h->place(&rh);
  h->put_on_map();
  EXPECT_EQ(g_map.occupancy[map_cell_index(12, 12)], 0u) << "a house marks nothing";
  // The soldier takes 5 + 8 + 1 = 14 steps, the gun 5 + 3 + 1 = 9 and the house 5 + 1 + 1 = 7,
  // counting cool-downs, own values and sight phase. 12 + 30 = 42.
  EXPECT_EQ(counter.steps(), 42)
      << "the soldier adds its weapon timer, its rescan delay and six waiting values, the gun its reload "
         "phase, its fire delay and its rescan delay, the house its rescan delay";
  EXPECT_EQ(occupancy_recount(), 1);
  for (UNIT* u : {v, s, g, h}) {
    EXPECT_EQ(u->action, ACTION_STAND);
    EXPECT_EQ(u->action_arg.x(), u->cell_x) << "halted at its cell";
    u->leave_map();
  }
  // ASSERT stops at the first dirty cell, so a unit that leaves marks behind does not flood the
  // log.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(g_map.occupancy[map_cell_index(x, y)], 0u);
      ASSERT_EQ(g_map.unit_ids[map_cell_index(x, y)], 0);
    }
}

TEST_F(UnitPlacement, ImmobileVehiclesAndTheSmallUnitsMask) {
  TEST_VEHICLE tank;
  tank.health = 100;
  // Health 39 lies just under this threshold and 40 exactly on it, so the two placements below pin
  // the comparison as strictly less.
  tank.moving_damage = 40;
  UNIT* v = create_unit(&tank, 0);
  ASSERT_NE(v, nullptr);
  const PLACEMENT_RECORD weak = record(6 * 32 + 15, 6 * 32 + 15, 39);
  v->place(&weak);
  EXPECT_EQ(static_cast<MOVING_UNIT*>(v)->immobile, 1) << "below the threshold";
  v->put_on_map();
  // The mode follows the immobile flag that place() worked out, so place() has to run before
  // put_on_map().
  EXPECT_EQ(static_cast<LARGE_UNIT*>(v)->footprint.mode, 1);
  v->leave_map();
  const PLACEMENT_RECORD at = record(6 * 32 + 15, 6 * 32 + 15, 40);
  v->place(&at);
  EXPECT_EQ(static_cast<MOVING_UNIT*>(v)->immobile, 0) << "at the threshold";

  // occupancy_mask: 15 for an uncrushable unit or one of no side, else 1 << side.
  TEST_DESC crushable("c", "guner"), hard("h", "guner");
  crushable.can_be_crushed = 1;
  // Side 4 stands for no side, so even a crushable unit of player 5 gets mask 15.
  g_players[5].side = 4;
  // Players 0, 2 and 3 are on sides 0, 1 and 2, giving masks 1, 2 and 4. Owner 12 has no side and
  // gets 15.
  const struct {
    TEST_DESC* desc;
    int owner;
    uint8_t mask;
  } cases[] = {{&crushable, 0, 1}, {&crushable, 2, 2}, {&crushable, 3, 4}, {&hard, 2, 15}, {&crushable, 5, 15},
               {&crushable, 12, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.owner);
    SMALL_UNIT* s = static_cast<SMALL_UNIT*>(make_kind(c.desc, c.owner));
    // Offset 3 is in the left half and 20 in the lower half of the cell, so the quarter is 0 + 2 =
    // 2.
    const PLACEMENT_RECORD r = record(20 * 32 + 3, 20 * 32 + 20);
    s->place(&r);
    EXPECT_EQ(s->occupancy_mask, c.mask);
    EXPECT_EQ(s->quarter, 2);
    s->put_on_map();
    EXPECT_EQ(s->spot.side_mask, c.mask);
    s->leave_map();
    EXPECT_EQ(g_map.occupancy[map_cell_index(20, 20)], 0u);
  }
  // set_owner recomputes the mask and marks the spot again.
  SMALL_UNIT* s = static_cast<SMALL_UNIT*>(make_kind(&crushable, 0));
  const PLACEMENT_RECORD r = record(21 * 32, 21 * 32);
  s->place(&r);
  s->put_on_map();
  EXPECT_EQ(g_map.occupancy[map_cell_index(21, 21)], 0x00010001u);
  // Moving from side 0 to side 1 shifts the side mark from hex digit 4 to digit 5, while the
  // quarter mark in digit 0 stays. A mark left under the old side would make the later count
  // wrong.
  ASSERT_EQ(transfer_unit(s, 2), 1);
  EXPECT_EQ(s->occupancy_mask, 2);
  EXPECT_EQ(g_map.occupancy[map_cell_index(21, 21)], 0x00100001u);
  EXPECT_EQ(occupancy_recount(), 1);
}

TEST_F(UnitPlacement, RecordsAndSnapshots) {
  TEST_DESC d("d");
  d.health = 200;
  d.ammo1 = 3;
  d.ammo2 = 40;
  TEST_DESC big("b");
  big.health = 20000;
  big.ammo1 = 60000;
  // The percentages are group, health, ammunition and experience in that order. Results round
  // down: 50 % of 3 is 1 and 1 % of 32768 is 327. Health is held between 1 and 32767, not to the
  // description's maximum, so 255 % of 200 gives 510. Experience stops at 32768 and ammunition at
  // 65535.
  const struct {
    const char* name;
    const UNIT_DESC* desc;
    PERCENT_RECORD percent;
    uint16_t health, experience, ammo0, ammo1;
  } cases[] = {
      {"0 % health gives 1", &d, {1, 0, 0, 0, 0}, 1, 0, 0, 0},
      {"experience 100 %", &d, {1, 100, 100, 100, 0}, 200, 32768, 3, 40},
      {"experience 50 %, ammunition 50 % of 3", &d, {1, 100, 50, 50, 0}, 200, 16384, 1, 20},
      {"experience 1 %", &d, {1, 100, 100, 1, 0}, 200, 327, 3, 40},
      {"200 % of 20000", &big, {1, 200, 200, 200, 0}, 32767, 32768, 65535, 0},
      {"255 %", &d, {1, 255, 255, 255, 0}, 510, 32768, 7, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PERCENT_VALUES v = percent_values(c.desc, c.percent);
    EXPECT_EQ(v.health, c.health);
    EXPECT_EQ(v.experience, c.experience);
    EXPECT_EQ(v.ammunition[0], c.ammo0);
    EXPECT_EQ(v.ammunition[1], c.ammo1);
  }
  CREW_RECORD crew;
  crew_record_clear(&crew);
  EXPECT_EQ(crew.extra[0], 255);
  EXPECT_EQ(crew.extra[1], 0);
  EXPECT_EQ(crew.snapshot.description, nullptr);
  // The description has to be set before the record is filled, because the percentages are taken
  // of its maxima.
  crew.snapshot.description = &d;
  crew_record_from_percent(&crew, PERCENT_RECORD{120, 50, 100, 0, 3});
  EXPECT_EQ(crew.extra[0] | crew.extra[1], 0) << "filled";
  EXPECT_EQ(crew.snapshot.health, 100);
  EXPECT_EQ(crew.snapshot.state[0], 120) << "the group is stored as given";

  // A snapshot of health 0 comes out with 1; the unit comes out where it is put.
  UNIT* u = make_kind(&d, 0);
  UNIT_SNAPSHOT snapshot;
  snapshot_clear(&snapshot);
  snapshot.description = &d;
  snapshot.state[0] = 150;
  EXPECT_EQ(unit_place_from_snapshot(&snapshot, 100, 70, 3, u), 1);
  EXPECT_EQ(u->health, 1);
  EXPECT_EQ(u->cell_x, 3);
  EXPECT_EQ(u->mis_group, 150);
  // The stored group stays 150. Just the query turns a number above 99 into -1.
  EXPECT_EQ(unit_mission_group(u), -1) << "no group above 99";
  u->mis_group = 99;
  EXPECT_EQ(unit_mission_group(u), 99);
  u->health = 0;
  snapshot_from_unit(&snapshot, u);
  EXPECT_EQ(snapshot.description, &d);
  EXPECT_EQ(snapshot.state[0], 99);

  StepCounter counter;
  // 99 lies outside the 32 facings, so the check below fails if nothing is written.
  uint8_t facing = 99;
  unit_random_facing(&facing);
  EXPECT_LT(facing, 32);
  EXPECT_EQ(counter.steps(), 1);
}

}  // namespace
}  // namespace units_test
