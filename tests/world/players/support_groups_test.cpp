// Support groups: mis_support read and refused, reinforcements arriving one per tick at
// free spots of their entry point with their orders, group lifetimes, the queues, the
// groups built from them, the census of what is to come, and the refused arguments.
#include <gtest/gtest.h>

#include <array>
#include <new>

#include "engine/module/memory.h"
#include "game/census.h"
#include "game/mission/mission_groups.h"
#include "controls/field/field_view.h"
#include "tests/world/players/support_fixture.h"
#include "units/unit_orders.h"

namespace {

using namespace support_test;

// A tank that may always be sent attack-moving.
struct ATTACKER : TANK_UNIT {
  // Makes the arrival code choose the attack-move order, code 73, where the plain tank gets the
  // move order, code 65.
  int can_attack_move_to(int, int) override { return 1; }
};
// Claims the same class bits as the fixture's tank, so it enters by the same rules. Only make_unit
// differs: it builds an ATTACKER directly instead of going through the "tank" keyword.
class ATTACKER_DESC : public CLASS_DESC {
 public:
  ATTACKER_DESC() : CLASS_DESC("attacker", "tank", VEHICLE | ARMOUR_DESC_CLASS_BIT | TANK_DESC_CLASS_BIT) {}
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(ATTACKER), "unit.attacker");
    return block ? new (block) ATTACKER() : nullptr;
  }
};

// Drives reinforcements through tick_reinforcements with hand-built groups and entry points,
// without reading a support file.
class Reinforcements : public SupportTest {
 protected:
  // A group of the descriptions (null: an unknown type), held by a reference of its own
  // (as a file group by its table) until free_support_groups.
  SUPPORT_GROUP* group_of(const std::vector<UNIT_DESC*>& units) {
    // The group is initialised and linked before its size is set. The extra reference keeps it
    // alive when a reinforcement ends: add_reinforcement raises the count from 1 to 2, and
    // finishing brings it back to 1.
    auto* g = static_cast<SUPPORT_GROUP*>(mem_alloc(sizeof(SUPPORT_GROUP), "idsupport"));
    init_support_group(g);
    link_support_group(g);
    support_group_ref(g);
    EXPECT_EQ(set_support_group_size(g, uint32_t(units.size())), 1);
    for (size_t i = 0; i < units.size(); ++i) {
      // Mission group 2, full health and a return count of 1. The arrival tests look for the 2 and
      // the 1 on the finished units, and some tests overwrite the group number afterwards.
      g->units[i].percent = PERCENT_RECORD{2, 100, 100, 0, 1};
      g->units[i].description = units[i];
    }
    return g;
  }
  // Overwrites the whole record without a range check, so e must be a valid index. The same cell
  // fills both coordinate pairs of the record.
  static void entry(int e, int bx, int by, int count) { g_entry_points[e] = ENTRY_POINT{bx, by, count, bx, by, 0, 0, {0, 0}}; }
  // Reads the entry at the head without checking that the unit has an order, so call it only on a
  // unit that has been given one.
  static const ORDER_ENTRY& first_order(UNIT* u) { return u->orders.entries[u->orders.head]; }
};

TEST_F(Reinforcements, TheCountdownRunsOutBeforeTheFirstUnitAndTheRestFollowEachTick) {
  entry(0, 3, 10, 5);
  // The arguments are player, group, entry point, zone and countdown. A countdown of 10 uses up
  // ten ticks, so the first tank comes on tick 11, the others on 12 and 13, and tick 14 adds
  // nothing.
  ASSERT_EQ(add_reinforcement(0, group_of({&tank, &tank, &tank}), 0, 5, 10), 1);
  std::vector<int> counts;
  for (int step = 1; step <= 14; ++step) {
    tick_reinforcements();
    counts.push_back(unit_count());
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3}));
  EXPECT_EQ(g_reinforcements, nullptr) << "done after its last unit";
  for (UNIT* u : units_in_order()) {
    EXPECT_EQ(u->owner, 0);
    EXPECT_EQ(u->mis_group, 2);
    EXPECT_EQ(u->return_count, 1);
  }
}

// The arrival message (interface text 59, pinged at the spot) is shown once per
// reinforcement, with its first unit, in network play, and only to its own player.
TEST_F(Reinforcements, TheArrivalMessageGoesOnceToTheLocalPlayerInNetworkPlay) {
  const struct {
    const char* name;
    int network, local_player;
    uint32_t pings;
  } cases[] = {
      {"network play, the local player's", 1, 0, 1},
      {"single play", 0, 0, 0},
      {"network play, another player's", 1, 1, 0},
  };
  int row = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(g_reinforcements, nullptr);
    g_game.network_play = c.network;
    g_game.local_player = uint32_t(c.local_player);
    g_field_view.last_alert_x = g_field_view.last_alert_y = FIELD_POINT_NONE;
    entry(0, 3, row, 5);   // a stretch of its own for each case
    // Tanks of earlier cases stay on the map, so each case compares against the count it started
    // with.
    const int before = unit_count();
    ASSERT_EQ(add_reinforcement(0, group_of({&tank, &tank, &tank}), 0, 5, 0), 1);
    // Three ticks bring the three tanks. The fourth leaves the reinforcement list empty, which the
    // next case asserts before it starts.
    for (int t = 0; t < 4; ++t) tick_reinforcements();
    EXPECT_EQ(unit_count() - before, 3);
    // A ping leaves the plane point of its cell as the field's last alert.
    EXPECT_EQ(g_field_view.last_alert_x != FIELD_POINT_NONE, c.pings != 0);
    if (c.pings) {
      // For row 10 the first spot is cell (4, 10), giving x = (4 - 10) * 32 = -192 and y = 7 * 32
      // = 224. A ping for the second tank at (4, 11) would have replaced x with -224, so this also
      // shows that the later tanks stay silent.
      EXPECT_EQ(g_field_view.last_alert_x, (4 - row) * 32) << "the first unit's spot";
      EXPECT_EQ(g_field_view.last_alert_y, ((4 + row) / 2) * 32);
    }
    row += 8;
  }
  g_game.network_play = 0;
  g_game.local_player = 0;
}

TEST_F(Reinforcements, ABorderStretchOffersItsSpotsInOrderAndWaitsWhenAllAreTaken) {
  entry(0, 3, 10, 5);
  // The border cell is x = 3 and its spots lie one cell inward at x = 4, rows 10 to 14. Taking the
  // first four leaves only row 14.
  for (int y = 10; y < 14; ++y) take_cell(4, y);
  ASSERT_EQ(add_reinforcement(0, group_of({&tank, &tank}), 0, 5, 0), 1);
  tick_reinforcements();
  ASSERT_EQ(unit_count(), 1);
  auto* first = static_cast<LARGE_UNIT*>(g_unit_table.first);
  EXPECT_EQ(first->cell_x, 4);
  EXPECT_EQ(first->cell_y, 14) << "the fifth spot, (4, y + 4)";
  EXPECT_EQ(first->pixel_x(), 4 * 32 + 15);
  EXPECT_EQ(first->facing, 0);
  // Marked by hand, so that the spot counts as full whatever the first tank itself left in the
  // occupancy.
  take_cell(4, 14);
  tick_reinforcements();
  EXPECT_EQ(unit_count(), 1) << "all five taken";
  EXPECT_EQ(g_reinforcements->countdown, 5) << "waits reinforcement_flagbusy_wait";
  // Frees the third spot, in the middle of the stretch. The retry must search from the start
  // again, not go on from the last spot used.
  g_map.occupancy[map_cell_index(4, 12)] = 0;
  // The wait works like a starting countdown: five ticks take it from 5 to 0 without trying, and
  // the sixth tick places the tank even though the spot was free all along.
  for (int t = 0; t < 5; ++t) tick_reinforcements();
  EXPECT_EQ(unit_count(), 1);
  tick_reinforcements();
  ASSERT_EQ(unit_count(), 2);
  EXPECT_EQ(g_unit_table.first->cell_y, 12);
}

TEST_F(Reinforcements, AWaitOfZeroRetriesEveryTick) {
  // With no wait, a failed tick leaves nothing to count down, so the tank arrives on the first
  // tick after the cell is freed. The fixture's wait of 5 would delay it.
  g_misc_desc.reinforcement_flagbusy_wait = 0;
  entry(0, 3, 10, 1);
  take_cell(4, 10);
  ASSERT_EQ(add_reinforcement(0, group_of({&tank}), 0, 5, 0), 1);
  tick_reinforcements();
  tick_reinforcements();
  EXPECT_EQ(unit_count(), 0);
  g_map.occupancy[map_cell_index(4, 10)] = 0;
  tick_reinforcements();
  EXPECT_EQ(unit_count(), 1);
}

TEST_F(Reinforcements, SpotsPastTheMapsInteriorAreNeverTried) {
  g_map.width = g_map.height = 256;
  entry(0, 3, 200, 128);   // the stretch would run to row 327
  // Rows 252 to 255 stay free on purpose. A search that went past the interior, which ends at 256
  // - 5 = 251, would find one of them and return 1.
  for (int y = 200; y < 252; ++y) take_cell(4, y);
  ENTRY_SPOT spot{};
  EXPECT_EQ(find_entry_spot(0, &tank, 0, &spot), 0);
  g_map.occupancy[map_cell_index(4, 251)] = 0;
  ASSERT_EQ(find_entry_spot(0, &tank, 0, &spot), 1);
  EXPECT_EQ(spot.y, 251);
  entry(1, 3, 61, 3);   // a first spot already on the border rings
  EXPECT_EQ(find_entry_spot(1, &soldier, 0, &spot), 1) << "the 256-cell map's row 61 is inside";
  // The same entry point is judged by the current map size: with 64 rows the interior ends at row
  // 59, so row 61 is refused although its cell is free.
  g_map.width = g_map.height = 64;
  EXPECT_EQ(find_entry_spot(1, &soldier, 0, &spot), 0);
}

TEST_F(Reinforcements, StretchesRunAlongEachBorderFacingIntoTheMap) {
  // On a 64-cell map the border cells are at 3 and 60, and each spot lies one cell further in.
  // Facings are 0 from the left, 8 from the top, 16 from the right and 24 from the bottom, so
  // opposite borders differ by 16.
  const struct {
    int bx, by, x, y, facing;
  } cases[] = {{3, 20, 4, 20, 0}, {60, 20, 59, 20, 16}, {20, 3, 20, 4, 8}, {20, 60, 20, 59, 24}};
  for (const auto& c : cases) {
    entry(0, c.bx, c.by, 3);
    ENTRY_SPOT spot{};
    ASSERT_EQ(find_entry_spot(0, &gun, 1, &spot), 1);
    EXPECT_EQ(spot.x, c.x) << c.bx << "," << c.by;
    EXPECT_EQ(spot.y, c.y) << c.bx << "," << c.by;
    EXPECT_EQ(spot.facing, c.facing) << c.bx << "," << c.by;
  }
  entry(0, 20, 20, 0);
  ENTRY_SPOT spot{};
  EXPECT_EQ(find_entry_spot(0, &tank, 0, &spot), 0) << "count 0 is unusable";
  // A cell away from the borders is used as it stands, with no step inward, unlike the border
  // stretches above.
  entry(0, 20, 20, 2);
  ASSERT_EQ(find_entry_spot(0, &tank, 0, &spot), 1) << "an inner cell is a single spot";
  EXPECT_EQ(spot.x, 20);
  EXPECT_EQ(spot.y, 20);
}

TEST_F(Reinforcements, ASoldierFromTheRightBorderTakesQuarterZeroOrOne) {
  entry(0, 60, 20, 2);
  // Each quarter has its own four-bit counter in the low half of the occupancy word, so 0x1 fills
  // quarter 0 and 0x11 fills quarters 0 and 1.
  g_map.occupancy[map_cell_index(59, 20)] = 0x1;   // quarter 0 counted
  ASSERT_EQ(add_reinforcement(0, group_of({&soldier, &soldier}), 0, 5, 0), 1);
  tick_reinforcements();
  ASSERT_EQ(unit_count(), 1);
  UNIT* u = g_unit_table.first;
  EXPECT_EQ(u->cell_x, 59);
  EXPECT_EQ(u->cell_y, 20);
  // Quarter 1 is the right half of the cell's upper row: x = 119 * 16 + 8 = 1912, which is 24
  // pixels into cell 59, while y is 8 pixels into cell 20.
  EXPECT_EQ(u->pixel_x(), (2 * 59 + 1) * 16 + 8) << "quarter 1";
  EXPECT_EQ(u->pixel_y(), 2 * 20 * 16 + 8);
  g_map.occupancy[map_cell_index(59, 20)] = 0x11;   // quarters 0 and 1; 2 and 3 are free
  tick_reinforcements();
  ASSERT_EQ(unit_count(), 2);
  EXPECT_EQ(g_unit_table.first->cell_y, 21) << "the next spot, not quarter 2 or 3";
}

TEST_F(Reinforcements, ArrivalsAreOrderedIntoTheirZoneOrToTheMapCentre) {
  ATTACKER_DESC attacker;
  entry(0, 3, 10, 5);
  ASSERT_EQ(add_reinforcement(0, group_of({&tank, &attacker}), 0, 9, 0), 1);
  tick_reinforcements();
  tick_reinforcements();
  const std::vector<UNIT*> u = units_in_order();
  ASSERT_EQ(u.size(), 2u);
  EXPECT_EQ(first_order(u[0]).code, 65) << "move";
  EXPECT_EQ(first_order(u[1]).code, 73) << "attack-move";
  // The fixture clears the zone records, so zone 9 is empty and both orders fall back to the
  // centre of the map, 64 / 2 = 32 on each axis.
  for (UNIT* unit : u) {
    EXPECT_EQ(first_order(unit).arg.x(), 32) << "an empty zone sends to the centre";
    EXPECT_EQ(first_order(unit).arg.y(), 32);
  }
  free_units();   // before the description goes
}

TEST_F(Reinforcements, EntriesWithoutDescriptionCountAsArrivedAndCarryTheirUnits) {
  entry(0, 3, 10, 5);
  SUPPORT_GROUP* g = group_of({nullptr, &van});
  ASSERT_EQ(set_support_unit_contents(&g->units[1], 3), 1);
  // The middle of the three slots has no description. It must be skipped without leaving a gap, so
  // the third slot's soldier ends up in passenger place 1.
  g->units[1].contained[0] = {PERCENT_RECORD{0, 50, 0, 0, 0}, &soldier};
  g->units[1].contained[1] = {PERCENT_RECORD{0, 50, 0, 0, 0}, nullptr};
  g->units[1].contained[2] = {PERCENT_RECORD{0, 50, 0, 0, 0}, &soldier};
  ASSERT_EQ(add_reinforcement(0, g, 0, 5, 0), 1);
  // The entry without a description is counted as arrived when the reinforcement is added, so the
  // first tick goes straight to the van instead of being spent on an empty slot.
  EXPECT_EQ(g_reinforcements->arrived[0], 1);
  tick_reinforcements();
  ASSERT_EQ(unit_count(), 1);
  int capacity = 0;
  uint8_t* count = nullptr;
  UNIT_SNAPSHOT* places = g_unit_table.first->passenger_places(&capacity, &count);
  EXPECT_EQ(*count, 2);
  // Half of the 30000 health that every CLASS_DESC starts with.
  EXPECT_EQ(places[1].health, 15000);
  tick_reinforcements();
  EXPECT_EQ(g_reinforcements, nullptr);
}

TEST_F(Reinforcements, AUnitOfNoEntryClassKeepsItsReinforcementWaiting) {
  entry(0, 3, 10, 5);
  ASSERT_EQ(add_reinforcement(0, group_of({&plane_like, &tank}), 0, 5, 0), 1);
  // Twenty ticks outlast the busy wait of 5 several times over, so the tank is held back by the
  // unit ahead of it and not by a countdown still running.
  for (int t = 0; t < 20; ++t) tick_reinforcements();
  EXPECT_EQ(unit_count(), 0) << "its later units never come either";
  ASSERT_NE(g_reinforcements, nullptr);
}

TEST_F(Reinforcements, AFileGroupOutlivesItsReinforcementsABuiltOneDiesWithItsOwn) {
  entry(0, 3, 10, 5);
  SUPPORT_GROUP* file_group = group_of({&tank});
  ASSERT_EQ(add_reinforcement(0, file_group, 0, 5, 0), 1);
  // One reference is the helper's own and one belongs to the waiting reinforcement.
  EXPECT_EQ(file_group->references, 2u);
  tick_reinforcements();
  tick_reinforcements();
  EXPECT_EQ(g_reinforcements, nullptr);
  EXPECT_EQ(file_group->references, 1u);
  // The arguments after the description are player, mission group and return count.
  ASSERT_NE(queue_support_unit(&tank, 1, 0, 0), nullptr);
  // The arguments are player, mission group (-1 for any), wait factor, entry point, zone, health,
  // ammunition and experience per cents, countdown, then the minimum and maximum number of units.
  ASSERT_EQ(build_support_group(1, -1, 0.0f, 0, 5, 100, 100, 0, 0, 1, 5), 1);
  SUPPORT_GROUP* built = g_reinforcements->group;
  // Only the reinforcement holds a built group, so the group is freed with it. The pointer must
  // not be read after the ticks below.
  EXPECT_EQ(built->references, 1u);
  EXPECT_EQ(g_all_support_groups, built);
  tick_reinforcements();
  tick_reinforcements();
  EXPECT_EQ(g_reinforcements, nullptr);
  EXPECT_EQ(g_all_support_groups, file_group) << "the built group is gone, the file group stays";
}

TEST_F(Reinforcements, FreeingTheGroupsFreesWaitingReinforcementsAndQueuesFirst) {
  entry(0, 3, 10, 5);
  // Sets up three states at once: a waiting group with a second reference, a built group held only
  // by its reinforcement, and a unit still queued for another player. One call has to clear them
  // all.
  ASSERT_EQ(add_reinforcement(0, group_of({&tank}), 0, 5, 100), 1);
  ASSERT_NE(queue_support_unit(&tank, 1, 0, 0), nullptr);
  ASSERT_EQ(build_support_group(1, -1, 0.0f, 0, 5, 100, 100, 0, 50, 1, 5), 1);
  ASSERT_NE(queue_support_unit(&soldier, 2, 0, 0), nullptr);
  free_support_groups();
  EXPECT_EQ(g_reinforcements, nullptr);
  EXPECT_EQ(g_all_support_groups, nullptr);
  EXPECT_EQ(g_support_queues[2].first, nullptr);
}

TEST_F(Reinforcements, CancellingAPlayersSupportLeavesTheOthersAlone) {
  entry(0, 3, 10, 5);
  SUPPORT_GROUP* g = group_of({&tank});
  ASSERT_EQ(add_reinforcement(0, g, 0, 5, 100), 1);
  ASSERT_EQ(add_reinforcement(1, g, 0, 5, 100), 1);
  ASSERT_NE(queue_support_unit(&tank, 1, 0, 0), nullptr);
  ASSERT_NE(queue_support_unit(&tank, 0, 0, 0), nullptr);
  cancel_player_support(1);
  ASSERT_NE(g_reinforcements, nullptr);
  EXPECT_EQ(g_reinforcements->player, 0);
  EXPECT_EQ(g_reinforcements->next, nullptr);
  EXPECT_EQ(g_support_queues[1].first, nullptr);
  EXPECT_NE(g_support_queues[0].first, nullptr);
  // Both reinforcements share the group, which makes three references with the helper's own.
  // Cancelling player 1 gives back exactly one.
  EXPECT_EQ(g->references, 2u);
}

TEST_F(Reinforcements, OutOfRangePlayersAndEntryPointsAreRefused) {
  SUPPORT_GROUP* g = group_of({&tank});
  const uint32_t before = reports();
  EXPECT_EQ(add_reinforcement(12, g, 0, 5, 0), 0);
  EXPECT_EQ(add_reinforcement(-1, g, 0, 5, 0), 0);
  EXPECT_EQ(add_reinforcement(0, g, 16, 5, 0), 0);
  EXPECT_EQ(add_reinforcement(0, g, -1, 5, 0), 0);
  EXPECT_EQ(add_reinforcement(0, nullptr, 0, 5, 0), 0);
  EXPECT_EQ(queue_support_unit(&tank, 12, 0, 0), nullptr);
  EXPECT_EQ(build_support_group(12, -1, 0.0f, 0, 5, 100, 100, 0, 0, 1, 5), 0);
  EXPECT_EQ(build_support_group(0, -1, 0.0f, 16, 5, 100, 100, 0, 0, 1, 5), 0);
  cancel_player_support(12);
  cancel_player_support(-3);
  // Five refused additions, one refused queueing, two refused builds and two refused cancels, with
  // one report each. The find_entry_spot call further down is outside this count.
  EXPECT_EQ(reports() - before, 10u);
  EXPECT_EQ(last_tag(), "RESERV");
  EXPECT_EQ(g_reinforcements, nullptr);
  EXPECT_EQ(g->references, 1u);
  ENTRY_SPOT spot{};
  EXPECT_EQ(find_entry_spot(16, &tank, 0, &spot), 0);
}

TEST_F(Reinforcements, TheCensusCountsUnitsToComeAndQueuedOnesWithWhatTheyCarry) {
  // The fixture's SetUp does not clear these two global tables, so counts from earlier tests could
  // otherwise show up here.
  std::memset(&g_census, 0, sizeof g_census);
  std::memset(g_mis_groups, 0, sizeof g_mis_groups);
  entry(0, 3, 10, 5);
  SUPPORT_GROUP* g = group_of({&tank, &van});
  // Each unit gets a mission group of its own, so the table at the end can tell which of them was
  // counted, and under which heading.
  g->units[0].percent.group = 4;
  g->units[1].percent.group = 6;
  ASSERT_EQ(set_support_unit_contents(&g->units[1], 1), 1);
  g->units[1].contained[0] = {PERCENT_RECORD{7, 100, 0, 0, 0}, &soldier};
  ASSERT_EQ(add_reinforcement(2, g, 0, 5, 0), 1);
  tick_reinforcements();   // the tank has arrived
  QUEUED_UNIT* q = queue_support_unit(&tank, 1, 3, 0);
  ASSERT_NE(q, nullptr);
  // The queued tank's passenger is linked in by hand with group 8, so that the census has to
  // follow the contained list as well as the queue.
  auto* inner = static_cast<QUEUED_CONTAINED_UNIT*>(mem_alloc(sizeof(QUEUED_CONTAINED_UNIT), "%s", ""));
  init_queued_contained_unit(inner, &soldier, 8, 0);
  q->contained = inner;
  count_pending_support();
  EXPECT_EQ(g_census.rows[2].pending, 2) << "the van and the soldier it carries";
  EXPECT_EQ(g_census.rows[1].queued, 2);
  EXPECT_EQ(g_census.rows[2].queued + g_census.rows[1].pending, 0);
  const struct {
    int group, pending, queued;
  } groups[] = {{4, 0, 0}, {6, 1, 0}, {7, 1, 0}, {3, 0, 1}, {8, 0, 1}};
  for (const auto& c : groups) {
    EXPECT_EQ(g_mis_groups[c.group].census_pending, c.pending) << c.group;
    EXPECT_EQ(g_mis_groups[c.group].census_queued, c.queued) << c.group;
  }
}

class BuiltGroups : public SupportTest {};

TEST_F(BuiltGroups, FewerQualifyingThanTheMinimumChangesNothing) {
  g_entry_points[0] = ENTRY_POINT{3, 10, 5, 3, 10, 0, 0, {0, 0}};
  ASSERT_NE(queue_support_unit(&tank, 0, 1, 0), nullptr);
  ASSERT_NE(queue_support_unit(&tank, 0, 1, 0), nullptr);
  ASSERT_NE(queue_support_unit(&tank, 0, 2, 0), nullptr);   // of another group
  // Only two of the three queued tanks are in group 1, short of the minimum of 3. The refusal must
  // come before any unit leaves the queue or a group is created.
  EXPECT_EQ(build_support_group(0, 1, 0.0f, 0, 5, 100, 100, 0, 0, 3, 10), 0);
  int queued = 0;
  for (QUEUED_UNIT* q = g_support_queues[0].first; q; q = q->next) ++queued;
  EXPECT_EQ(queued, 3);
  EXPECT_EQ(g_reinforcements, nullptr);
  EXPECT_EQ(g_all_support_groups, nullptr);
}

TEST_F(BuiltGroups, TheMaximumTakesTheNewestWithTheArgumentsPerCents) {
  g_entry_points[0] = ENTRY_POINT{3, 10, 5, 3, 10, 0, 0, {0, 0}};
  // The return counts 0 to 4 serve as labels for the order of queueing. With a maximum of 2 the
  // group takes 4 and 3, and 0, 1 and 2 stay behind.
  for (int k = 0; k < 5; ++k) ASSERT_NE(queue_support_unit(&tank, 0, 0, k), nullptr);
  ASSERT_EQ(build_support_group(0, -1, 0.0f, 0, 5, 40, 60, 80, 3, 1, 2), 1);
  SUPPORT_GROUP* g = g_reinforcements->group;
  ASSERT_EQ(g->unit_count, 2);
  EXPECT_EQ(g->units[0].percent.return_count, 4) << "the newest first";
  EXPECT_EQ(g->units[1].percent.return_count, 3);
  EXPECT_EQ(g->units[0].percent.health, 40);
  EXPECT_EQ(g->units[0].percent.ammunition, 60);
  EXPECT_EQ(g->units[0].percent.experience, 80);
  EXPECT_EQ(g_reinforcements->countdown, 3);
  int left = 0;
  for (QUEUED_UNIT* q = g_support_queues[0].first; q; q = q->next, ++left) EXPECT_LT(q->return_count, 3);
  EXPECT_EQ(left, 3);
}

TEST_F(BuiltGroups, UnitsQualifyAfterTheirWaitAndWithTheCrewTheyMayReturnWith) {
  g_entry_points[0] = ENTRY_POINT{3, 10, 5, 3, 10, 0, 0, {0, 0}};
  tank.return_time_factor = 2.5f;
  // The gun is queued with nobody inside, and its description now accepts only a contained count
  // of 2, so it never qualifies however long it waits.
  gun.returns_with = 2;
  const uint32_t queued = 0xFFFFFFF0u;   // the waits run across the tick counter's wrap
  g_game.game_tick = queued;
  ASSERT_NE(queue_support_unit(&tank, 0, 0, 0), nullptr);
  QUEUED_UNIT* lone_gun = queue_support_unit(&gun, 0, 0, 0);
  ASSERT_NE(lone_gun, nullptr);
  // The tick wraps here: 0xFFFFFFF0 + 99 is 83. The elapsed time has to be an unsigned difference,
  // since comparing the raw tick values would give the wrong answer.
  g_game.game_tick = queued + 99;   // the tank needs 40 x 2.5 = 100 ticks
  EXPECT_EQ(build_support_group(0, -1, 40.0f, 0, 5, 100, 100, 0, 0, 1, 5), 0);
  g_game.game_tick = queued + 100;
  ASSERT_EQ(build_support_group(0, -1, 40.0f, 0, 5, 100, 100, 0, 0, 1, 5), 1);
  EXPECT_EQ(g_reinforcements->group->unit_count, 1);
  EXPECT_EQ(g_reinforcements->group->units[0].description, &tank);
  EXPECT_EQ(g_support_queues[0].first, lone_gun) << "a gun without its two crew cannot return";
}

class SupportFile : public SupportTest {
 protected:
  // Passes the number of names along with the entries and groups. The unit types in the groups are
  // indexes into kNames.
  Bytes encode(const std::vector<MISSION_ENTRY_POINT>& entries, const std::vector<MISSION_SUPPORT_GROUP>& groups) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(mis_support_encode(entries, groups, kNames.size(), out, error)) << error;
    return out;
  }
  int read(const Bytes& b) { return read_support_bytes(names(kNames), b.data(), b.size()); }
  static MISSION_UNIT unit(uint8_t type, std::vector<uint8_t> inside = {}) {
    MISSION_UNIT u;
    u.type = type;
    for (uint8_t t : inside) u.contained.push_back({MISSION_PERCENT{}, t});
    return u;
  }
  // The first three match descriptions the fixture puts in the collection. "gone" matches none, so
  // type 3 stands for a name that cannot be resolved.
  const std::vector<std::string> kNames = {"tank", "rifle", "van", "gone"};
};

TEST_F(SupportFile, EntryPointsOffTheMapOrWithBadCountsAreUnusable) {
  Bytes b = encode({{3, 10, 3, 10, 5}, {64, 10, 3, 10, 5}, {3, -1, 3, 10, 5}, {3, 10, 3, 10, 128}, {3, 10, 3, 10, 5},
                    {3, 10, 3, 10, 5}},
                   {});
  // Bad counts are patched into the encoded bytes. A record is 20 bytes with its little-endian
  // count at offset 16, so this is byte 96, and 129 is one more than the 128 that entry 3 is
  // allowed.
  b[4 * 20 + 16] = 129;         // entry 4: count 129
  // Sets the top byte of the count, turning 5 into 0x80000005, which is negative as a signed
  // number.
  b[5 * 20 + 16 + 3] = 0x80;    // entry 5: a negative count
  ASSERT_EQ(read(b), 1);
  const int counts[] = {5, 0, 0, 128, 0, 0};
  for (int e = 0; e < 6; ++e) EXPECT_EQ(g_entry_points[e].count, counts[e]) << e;
  // Groups without units are still created, each with the one reference of the table.
  for (SUPPORT_GROUP* g : g_support_groups) {
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->unit_count, 0);
    EXPECT_EQ(g->references, 1u);
  }
}

TEST_F(SupportFile, GroupsKeepTheirUnitsAndUnknownNamesQuietlyHaveNone) {
  std::vector<MISSION_SUPPORT_GROUP> groups(3);
  groups[0].name = "first";
  groups[0].units = {unit(0), unit(2, {1, 3, 1})};
  groups[2].units = {unit(3)};
  Bytes b = encode({}, groups);
  ASSERT_EQ(read(b), 1);
  SUPPORT_GROUP* g = g_support_groups[0];
  ASSERT_EQ(g->unit_count, 2);
  EXPECT_EQ(g->units[0].description, &tank);
  EXPECT_EQ(g->units[1].description, &van);
  ASSERT_EQ(g->units[1].contained_count, 3);
  EXPECT_EQ(g->units[1].contained[0].description, &soldier);
  // An unknown name keeps its slot with a null description, so the positions and counts stay as in
  // the file.
  EXPECT_EQ(g->units[1].contained[1].description, nullptr);
  EXPECT_EQ(g_support_groups[2]->units[0].description, nullptr);
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(SupportFile, ShortFilesAndCountsPastTheRestFailTheLoad) {
  std::vector<MISSION_SUPPORT_GROUP> groups(1);
  groups[0].units = {unit(0, {1})};
  const Bytes whole = encode({}, groups);
  struct CASE {
    const char* what;
    Bytes bytes;
  };
  // The cuts follow the layout: 16 entry points of 20 bytes make 320, a group head with an empty
  // name takes 5, a unit record 7 and a contained record 6. The last cut ends exactly after the
  // first group, so every record present is whole but the remaining groups are absent.
  std::vector<CASE> cases = {
      {"entry points cut", Bytes(whole.begin(), whole.begin() + 100)},
      {"a unit record cut", Bytes(whole.begin(), whole.begin() + 320 + 5 + 4)},
      {"a contained record cut", Bytes(whole.begin(), whole.begin() + 320 + 5 + 7 + 3)},
      {"the last groups missing", Bytes(whole.begin(), whole.begin() + 320 + 5 + 7 + 6)},
  };
  Bytes huge = whole;
  // The count is little-endian and starts after the name's single byte, so these bytes read
  // 0x00010000.
  huge[320 + 1] = 0x00, huge[320 + 2] = 0x00, huge[320 + 3] = 0x01, huge[320 + 4] = 0x00;   // 65536 units
  cases.push_back({"a count above 65535", huge});
  Bytes past = whole;
  past[320 + 1] = 200;   // 200 units of 7 bytes in a file that holds far fewer
  cases.push_back({"a count past the rest", past});
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed load may leave groups behind, so each case starts without any, and with a fresh
    // trace so that the single report is its own.
    free_support_groups();
    error_report_trace_reset();
    EXPECT_EQ(read(c.bytes), 0);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_tag(), "RESERV");
  }
}

}  // namespace
