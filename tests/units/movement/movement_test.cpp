// Turning, the step test, the move step along the curves, crushing and immobility.
#include "movement_fixture.h"

#include "engine/maths/random.h"
#include "units/classes/unit_classes.h"

namespace movement_test {
namespace {

// Checks vehicle movement on the small test map, from single calls such as one turn or one step
// test up to whole drives along a path. A test places vehicles by hand, sets a destination and a
// ring of directions, and then calls one function or lets drive() repeat move_tick until it
// returns something other than moving or turning. The outcome is read from the unit and from
// shared state: the map's flags and occupancy, the random state, g_move_result and
// g_updating_unit. The destination must be set before the path, because a new destination empties
// the ring.
TEST_F(MovementTest, TurningStepsTowardTheWantedFacingAfterItsDelay) {
  // Facings run from 0 to 31 and wrap. From 0 to 17 is 17 steps up but 15 down, so the step is -1
  // and lands on 31; at 16 both ways are equal and +1 is taken. A delay above zero only counts
  // down by one in the call, and a new delay is loaded only when a step is made.
  const struct {
    int facing, wanted, delay, experience;
    int step, facing_after, delay_after;
  } cases[] = {
      {0, 16, 0, 0, +1, 1, 4},        // a half turn goes by +1
      {0, 17, 0, 0, -1, 31, 4},
      {5, 5, 3, 0, 0, 5, 2},          // nothing to turn: the delay still runs down
      {0, 4, 2, 0, 0, 0, 1},          // waiting
      {0, 4, 0, 32768, +1, 1, 6},     // 4 + 2 at full experience
      {0, 4, 9, 0, 0, 0, 8},
  };
  truck_.turn_delay = {4, 2};
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  for (const auto& c : cases) {
    u->facing = uint8_t(c.facing), u->wanted_facing = uint8_t(c.wanted), u->turn_delay = uint8_t(c.delay);
    u->experience = uint16_t(c.experience);
    EXPECT_EQ(unit_turn_step(u), c.step) << c.facing << " to " << c.wanted;
    EXPECT_EQ(u->facing, c.facing_after);
    EXPECT_EQ(u->turn_delay, c.delay_after);
    // The flag follows the facing before the call, so a vehicle still waiting out its delay counts
    // as turning.
    EXPECT_EQ((u->flags & UF_TURNING) != 0, c.facing != c.wanted);
  }
  // The last case left the turning flag set, so this also shows that turn_step() clears it. The
  // delay is zero, which leaves immobility as the only thing holding the turn back.
  u->immobile = 1;
  u->wanted_facing = 9;
  u->turn_delay = 0;
  EXPECT_EQ(u->turn_step(), 0) << "an immobile truck does not turn";
  EXPECT_EQ(u->flags & UF_TURNING, 0);
}

TEST_F(MovementTest, AStepNeedsTheTargetCellAndForADiagonalBothCornerQuarters) {
  MOVING_UNIT* truck = vehicle(&truck_, 0, 10, 10);
  VEHICLE_TEST_DESC mech("mech", "gruz");
  mech.mech = 1;
  MOVING_UNIT* whole = vehicle(&mech, 0, 20, 10);
  // The low four hex digits of an occupancy word count the quarters, the upper ones the sides:
  // 0x10000 is side 0 and 0x100000 side 1, which player 0's vehicle_mask leaves out. Quarters are
  // numbered left to right, then down. A step by (1, 1) from (x, y) brushes the lower left quarter
  // of (x + 1, y), number 2 and flag 0x4, and the upper right quarter of (x, y + 1), number 1 and
  // digit 0x10. The other quarters of these two cells do not matter.
  const struct {
    const char* what;
    int dx, dy;              // the step from (x, y); direction from the vector
    std::function<void(int x, int y)> make;
    bool truck, whole;
  } cases[] = {
      {"free", 1, 0, [](int, int) {}, true, true},
      {"a blocked quarter", 1, 0, [](int x, int y) { flags(x + 1, y) = 4; }, false, false},
      {"impassable: only whole-cell units care", 1, 0, [](int x, int y) { flags(x + 1, y) = CELL_IMPASSABLE; }, true, false},
      {"a mine side 0 knows", 1, 0, [](int x, int y) { flags(x + 1, y) = CELL_MINE | (1u << 20); }, false, false},
      {"a mine only side 1 knows", 1, 0, [](int x, int y) { flags(x + 1, y) = CELL_MINE | (2u << 20); }, true, true},
      {"a friendly quarter counted", 1, 0, [](int x, int y) { g_map.occupancy[map_cell_index(x + 1, y)] = 0x1 | 0x10000; }, false, false},
      {"an enemy soldier's quarter", 1, 0, [](int x, int y) { g_map.occupancy[map_cell_index(x + 1, y)] = 0x1 | 0x100000; }, true, false},
      {"diagonal: corner A blocked", 1, 1, [](int x, int y) { flags(x + 1, y) = 0x4; }, false, false},
      {"diagonal: another quarter of A", 1, 1, [](int x, int y) { flags(x + 1, y) = 0x2; }, true, true},
      {"diagonal: corner B counted by a friend", 1, 1, [](int x, int y) { g_map.occupancy[map_cell_index(x, y + 1)] = 0x10 | 0x10000; }, false, false},
      {"diagonal: corner B counted by an enemy", 1, 1, [](int x, int y) { g_map.occupancy[map_cell_index(x, y + 1)] = 0x10 | 0x100000; }, true, false},
      {"diagonal: A's other quarter counted by a friend", -1, -1, [](int x, int y) { g_map.occupancy[map_cell_index(x - 1, y)] = 0x1 | 0x10000; }, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [u, expected] : {std::pair{truck, c.truck}, std::pair{whole, c.whole}}) {
      const int x = u->cell_x, y = u->cell_y;
      const int d = vector_direction(c.dx, c.dy);
      // On a straight step the second cell is the vehicle's own and the third repeats the first.
      // All three are read before the case changes anything, so writing them back restores the
      // vehicle's own count as well.
      const uint32_t saved_occupancy[3] = {g_map.occupancy[map_cell_index(x + c.dx, y)], g_map.occupancy[map_cell_index(x, y + c.dy)],
                                           g_map.occupancy[map_cell_index(x + c.dx, y + c.dy)]};
      c.make(x, y);
      EXPECT_EQ(unit_can_step(u, x, y, x + c.dx, y + c.dy, d), expected ? 1 : 0) << (u == truck ? "truck" : "whole-cell");
      // Flags can simply be zeroed instead of restored, because the fixture cleared them and these
      // cells lie away from the border.
      for (int k = -1; k <= 1; ++k)
        for (int j = -1; j <= 1; ++j)
          if (k || j) flags(x + k, y + j) = 0;
      g_map.occupancy[map_cell_index(x + c.dx, y)] = saved_occupancy[0];
      g_map.occupancy[map_cell_index(x, y + c.dy)] = saved_occupancy[1];
      g_map.occupancy[map_cell_index(x + c.dx, y + c.dy)] = saved_occupancy[2];
    }
  }
}

TEST_F(MovementTest, AThreeCellPathArrivesWithOneCellMarked) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  unit_set_destination_point(u, DESTINATION_CELL, 13, 11);
  // Directions 0, 1, 0 lead from (10, 10) through (11, 10) and (12, 11) to (13, 11).
  give_path(u, {0, 1, 0});
  EXPECT_EQ(drive(u), MOVE_ARRIVED);
  EXPECT_EQ(u->cell_x, 13);
  EXPECT_EQ(u->cell_y, 11);
  EXPECT_EQ(u->offset_x, CELL_CENTRE_SUB);
  EXPECT_EQ(u->offset_y, CELL_CENTRE_SUB);
  EXPECT_EQ(u->flags & UF_MOVING, 0);
  EXPECT_EQ(u->footprint.direction, MOVE_NO_STEP);
  // The window covers the start, the path and the goal, so a count left behind in any crossed cell
  // shows up.
  for (int y = 8; y < 14; ++y)
    for (int x = 8; x < 16; ++x)
      EXPECT_EQ(g_map.occupancy[map_cell_index(x, y)], x == 13 && y == 11 ? 0xFFFFFFFFu & 0x11111111u : 0u) << x << "," << y;
  EXPECT_EQ(unit_by_id(g_map.unit_ids[map_cell_index(13, 11)]), u);
  EXPECT_EQ(g_map.unit_ids[map_cell_index(10, 10)], 0);
}

TEST_F(MovementTest, ARingEmptyShortOfTheGoalStopsThenAsksOrReportsTheFailure) {
  for (int status : {PATH_NEW, PATH_FAILED}) {
    // The two vehicles get rows 10 and 14, so the second does not meet the first, which still
    // stands on the map.
    MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10 + 4 * (status == PATH_FAILED));
    unit_set_destination_point(u, DESTINATION_CELL, 20, u->cell_y);
    give_path(u, {0, 0});
    // give_path() writes PATH_NEW, so the status under test has to be set after it.
    u->path.status = uint8_t(status);
    EXPECT_EQ(drive(u), status == PATH_FAILED ? MOVE_FAILED : MOVE_WAITING);
    EXPECT_EQ(u->cell_x, 12);
    EXPECT_EQ(u->step_history[1], MOVE_NO_STEP) << "the stop curve was taken";
    EXPECT_EQ(u->offset_x, CELL_CENTRE_SUB) << "and followed to its end";
    if (status == PATH_NEW) {
      EXPECT_EQ(u->path.status, PATH_REQUESTED);
      EXPECT_EQ(drive(u, 1), MOVE_WAITING) << "a pending request keeps waiting";
    }
  }
}

TEST_F(MovementTest, ABlockedStepStopsInTheCellJustEntered) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  unit_set_destination_point(u, DESTINATION_CELL, 14, 10);
  give_path(u, {0, 0, 0, 0});
  // The first direction is used up on entering cell 11. The step into 12 is then refused without
  // taking its direction, which leaves three of the four in the ring.
  flags(12, 10) = CELL_BLOCKED_QUARTERS;
  EXPECT_EQ(drive(u), MOVE_WAITING);
  EXPECT_EQ(u->cell_x, 11);
  EXPECT_EQ(u->offset_x, CELL_CENTRE_SUB);
  EXPECT_EQ(path_ring_length(&u->path), 3) << "the blocked direction stays in the ring";
}

TEST_F(MovementTest, TheAdvanceTruncatesAndDrawsOncePerPixelCellChange) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  // The speed is changed after the vehicle was made and still counts, since the step reads it from
  // the description.
  truck_.move_speed = {300, 0};
  u->waypoint_x = int16_t(CELL_CENTRE_SUB + 1000);
  u->waypoint_y = int16_t(CELL_CENTRE_SUB + 700);
  // Facing the waypoint already, the vehicle spends the call on moving and not on turning.
  u->facing = u->wanted_facing = uint8_t(vector_facing(1000, 700));
  unit_set_destination_point(u, DESTINATION_CELL, 12, 10);
  random_set_states(1234, 1);
  EXPECT_EQ(u->move_step(), MOVE_GOING);
  // dist = 1000 + 350: 300 x 1000 / 1350 = 222, 300 x 700 / 1350 = 155.
  EXPECT_EQ(u->offset_x, CELL_CENTRE_SUB + 222);
  EXPECT_EQ(u->offset_y, CELL_CENTRE_SUB + 155);
  EXPECT_EQ(u->crush_meter, 300);
  EXPECT_EQ(random_sync_state(), 1234u) << "no pixel-cell change, no draw";
  // A cell is 32 pixels of 256 units, so 8192 is the start of the next pixel column. With the y
  // difference removed below, the whole speed goes into x: 8092 + 300 = 8392 crosses the line. The
  // first step only reached 3840 + 222 = 4062 and stayed inside its column.
  u->offset_x = int16_t(8192 - 100);
  u->waypoint_x = int16_t(8192 + 400);
  u->waypoint_y = u->offset_y;
  u->facing = u->wanted_facing = 0;
  EXPECT_EQ(u->move_step(), MOVE_GOING);
  EXPECT_EQ(random_sync_state(), random_next_state(1234)) << "one draw for the new pixel column";
}

// A vehicle that counts its sight updates.
struct SIGHT_JEEP : JEEP_UNIT {
  int sights = 0;
  // Counts the call in place of the real sight update, so the test sees only whether the move
  // asked for it.
  void update_sight() override { ++sights; }
};
class SIGHT_DESC : public VEHICLE_TEST_DESC {
 public:
  SIGHT_DESC() : VEHICLE_TEST_DESC("seer", "jeep") {}
  // Builds the counting class directly, not through unit_object_create(), and returns null if no
  // memory is had. The cast to SIGHT_JEEP in the test relies on this.
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(SIGHT_JEEP), "unit.%s", display_name);
    return block ? new (block) SIGHT_JEEP() : nullptr;
  }
};

// The draw of a new pixel cell updates the sight by its bit 16 alone.
TEST_F(MovementTest, ANewPixelCellUpdatesTheSightByBit16OfTheDraw) {
  SIGHT_DESC seer;
  seer.move_speed = {300, 0};
  const struct {
    uint32_t bits;   // bits 16 and 17 of the draw
    int sights;
  } cases[] = {{0, 0}, {0x10000u, 1}, {0x20000u, 0}, {0x30000u, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    // The bits also choose the row, 10, 12, 14 or 16, so the vehicles of earlier cases are not in
    // the way.
    auto* u = static_cast<SIGHT_JEEP*>(vehicle(&seer, 0, 10, 10 + int(c.bits >> 16) * 2));
    unit_set_destination_point(u, DESTINATION_CELL, 12, u->cell_y);
    u->offset_x = int16_t(8192 - 100);
    u->waypoint_x = int16_t(8192 + 400);
    u->waypoint_y = u->offset_y;
    // Searches for a state whose next draw has the wanted bits 16 and 17; the move below then
    // makes exactly that draw.
    uint32_t seed = 0;
    while ((random_next_state(seed) & 0x30000u) != c.bits) ++seed;
    random_set_states(seed, 1);
    EXPECT_EQ(u->move_step(), MOVE_GOING);
    EXPECT_EQ(random_sync_state(), random_next_state(seed));
    EXPECT_EQ(u->sights, c.sights);
  }
}

TEST_F(MovementTest, ADestinationSetTwiceResetsNothingAndOnlyTheUpdatedUnitIsForcedToWait) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  MOVING_UNIT* other = vehicle(&truck_, 0, 12, 12);
  unit_set_destination_point(u, DESTINATION_CELL, 20, 20);
  give_path(u, {0, 1});
  u->path.retry_count = 5;
  g_move_result = MOVE_GOING;
  // Imitates a call from inside the unit's own update, the only situation here in which a new
  // destination turns g_move_result into MOVE_WAITING.
  g_updating_unit = u;
  unit_set_destination_point(u, DESTINATION_CELL, 20, 20);
  EXPECT_EQ(path_ring_length(&u->path), 2);
  EXPECT_EQ(u->path.retry_count, 5);
  EXPECT_EQ(g_move_result, MOVE_GOING);
  unit_set_destination_point(other, DESTINATION_CELL, 21, 21);
  EXPECT_EQ(g_move_result, MOVE_GOING) << "not the unit being updated";
  // One changed coordinate makes it a new destination: the ring is emptied and the measured base
  // length dropped.
  unit_set_destination_point(u, DESTINATION_CELL, 21, 20);
  EXPECT_EQ(g_move_result, MOVE_WAITING);
  EXPECT_TRUE(path_ring_is_empty(&u->path));
  EXPECT_EQ(u->path.base_length, PATH_NO_BASE);
  unit_set_destination_unit(u, DESTINATION_UNIT, other);
  // The direction is added after the destination was set, so its survival of the second, identical
  // call shows that nothing was reset.
  path_ring_append(&u->path, 3);
  unit_set_destination_unit(u, DESTINATION_UNIT, other);
  EXPECT_EQ(path_ring_length(&u->path), 1) << "the same unit again";
  g_updating_unit = nullptr;
}

TEST_F(MovementTest, PastTheMeterAnEnemyCrushableSoldierWithin23PixelsDies) {
  // Players 0 and 1 are on one side, player 2 is the enemy. The vehicle stands at pixel 10 * 32 +
  // 15 = 335, and 335 - 16 = 319 is the last pixel of cell 9, so any px from 0 up keeps the
  // soldier in the cell where it was linked.
  const struct {
    const char* what;
    int player, px;          // the soldier 16 + px pixels west of the vehicle
    bool crushable, mech;
    bool dies;
  } cases[] = {
      {"enemy at 23 pixels", 2, 23 - 16, true, false, true},
      {"enemy at 24 pixels", 2, 24 - 16, true, false, false},
      {"friend", 1, 0, true, false, false},
      {"uncrushable", 2, 0, false, false, false},
      {"under a whole-cell vehicle", 2, 0, true, true, false},
  };
  VEHICLE_TEST_DESC mech("mech", "gruz");
  mech.mech = 1;
  truck_.crush_experience = {100, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    soldier_.can_be_crushed = c.crushable;
    MOVING_UNIT* u = vehicle(c.mech ? &mech : &truck_, 0, 10, 10);
    // Footprint toward +x: the cells 9 and 10 of the row.
    footprint_move(&u->footprint, 10, 10, 0, 0);
    GUNER_UNIT* s = soldier(c.player, 9, 10);
    // The soldier stands 16 + px pixels west of the vehicle's pixel x.
    s->offset_x = int16_t((u->pixel_x() - (16 + c.px) - 9 * 32) << 8);
    s->offset_y = u->offset_y;
    // The tick adds 128, as the 3968 below becoming 4096 shows. 4000 + 128 = 4128 is past 4096, so
    // the check runs and the meter returns to 0 whether or not a soldier dies.
    u->crush_meter = 4000;
    vehicle_tick_common(u, true);
    EXPECT_EQ(u->crush_meter, 0);
    EXPECT_EQ((s->flags & UF_DEAD) != 0, c.dies);
    EXPECT_EQ(u->experience, c.dies ? 100 : 0);
    // Both units are removed so that the next case finds cells 9 and 10 free.
    delete_unit(s);
    delete_unit(u);
  }
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  u->crush_meter = 3968;
  vehicle_tick_common(u, true);
  EXPECT_EQ(u->crush_meter, 4096) << "at the mark nothing is checked yet";
  vehicle_tick_common(u, false);
  EXPECT_EQ(u->crush_meter, 4096) << "guns keep no meter";
}

TEST_F(MovementTest, BelowItsThresholdAVehicleSettlesAcrossItsCellsAndReportsFailure) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  unit_set_destination_point(u, DESTINATION_CELL, 20, 10);
  // 11 pixels west of the centre point: the back cell lies west, D points east.
  u->offset_x = int16_t(CELL_CENTRE_SUB - 11 * 256);
  // Health falls from 100 to 20, below the truck's moving_damage of 30, which makes it immobile
  // and drops its destination.
  damage_unit(u, -80, 0, 2);
  EXPECT_EQ(u->immobile, 1);
  EXPECT_EQ(u->destination_kind, DESTINATION_NONE);
  EXPECT_EQ(u->footprint.mode, 1);
  EXPECT_EQ(u->footprint.direction, 0);
  EXPECT_EQ(u->move_tick(), MOVE_FAILED);
  EXPECT_EQ(u->flags & (UF_MOVING | UF_TURNING), 0);
  u->offset_x = int16_t(CELL_CENTRE_SUB - 9 * 256);
  unit_become_immobile(u);
  EXPECT_EQ(u->footprint.direction, MOVE_NO_STEP) << "9 pixels off: one cell";
}

TEST_F(MovementTest, RepairedAVehicleSettlesIntoTheCheapestNeighbourOrStays) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  damage_unit(u, -80, 0, 2);
  ASSERT_EQ(u->immobile, 1);
  // Its pixel position lies in the east neighbour's reach: 24 pixels east of the centre.
  u->offset_x = int16_t(CELL_CENTRE_SUB + 20 * 256);
  // Health rises from 20 to 70, back over the threshold of 30, and the vehicle has to choose a
  // cell again.
  damage_unit(u, 50, 0, 0);
  EXPECT_EQ(u->immobile, 0);
  EXPECT_EQ(u->cell_x, 11) << "the east neighbour is nearest";
  EXPECT_EQ(u->footprint.direction, 0);
  EXPECT_EQ(u->footprint.mode, 0);
  // Pixel 355 is kept although the cell changed: seen from cell 11, which starts at 352, it is an
  // offset of 3 pixels. The vehicle does not jump but has the centre of its new cell as waypoint.
  EXPECT_EQ(u->pixel_x(), 10 * 32 + 15 + 20);
  EXPECT_EQ(u->waypoint_x, CELL_CENTRE_SUB);

  MOVING_UNIT* w = vehicle(&truck_, 0, 20, 20);
  damage_unit(w, -80, 0, 2);
  for (int d = 0; d < 8; ++d) flags(20 + MOVE_DX[d], 20 + MOVE_DY[d]) = CELL_BLOCKED_QUARTERS;
  w->offset_x = int16_t(CELL_CENTRE_SUB + 12 * 256);
  damage_unit(w, 50, 0, 0);
  EXPECT_EQ(w->cell_x, 20) << "all neighbours blocked: it stays";
  EXPECT_EQ(w->footprint.direction, MOVE_NO_STEP);
  EXPECT_EQ(w->waypoint_x, CELL_CENTRE_SUB) << "12 pixels off: to the centre";
  // One count in each digit shows that settling again did not count the vehicle twice in its cell.
  EXPECT_EQ(g_map.occupancy[map_cell_index(20, 20)], 0x11111111u);
}

TEST_F(MovementTest, ADestroyedVehicleIsImmobile) {
  MOVING_UNIT* u = vehicle(&truck_, 0, 10, 10);
  // Damage far beyond the health of 100 also goes through the immobile state, so the wreck settles
  // its footprint in mode 1 like a vehicle that is only disabled.
  damage_unit(u, -500, 0, 2);
  EXPECT_TRUE(u->flags & UF_DEAD);
  EXPECT_EQ(u->immobile, 1);
  EXPECT_EQ(u->footprint.mode, 1);
}

}  // namespace
}  // namespace movement_test
