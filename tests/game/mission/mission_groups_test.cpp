// The mission groups: their file, the group point and the automatic support request;
// the census recount; the scripts' file and the per-tick mission logic.
#include "game/game_state.h"
#include "game/mission_scripts.h"
#include "game/rules_fixture.h"
#include "world/map/mission_files_writer.h"
#include "world/map/zones.h"

namespace rules_test {
namespace {

// Drives the group, census and script code through global game state: each test fills the group
// records, units or script memory, sets the game tick, makes one call and reads the same globals
// back. The groups' work is spread over a 16-tick cycle, so the chosen tick decides which step a
// call performs. The census recount turns living units and queued support into the counts that the
// support request reads. A script file has to be read before the mission tick can run its
// programs, and the tests that load one free it at the end.
class MissionGroups : public RulesTest {};

// Encodes a full table of MIS_GROUP_COUNT groups with the given record at index `at` and defaults
// elsewhere. An encoding failure is reported by the expectation, but the bytes are still returned.
std::vector<uint8_t> groups_file(const MISSION_GROUP& record, int at) {
  std::vector<MISSION_GROUP> groups(MIS_GROUP_COUNT);
  groups[at] = record;
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(mis_groups_encode(groups, bytes, error)) << error;
  return bytes;
}

// Checks the reader's clamping apart from the writer's: a valid file is encoded first and single
// bytes are then overwritten. The first percentage is held to 1 .. 100, the other two to 0 .. 100,
// so a 0 becomes 1 in the first place and stays 0 in the others.
TEST_F(MissionGroups, TheFileGivesEachGroupItsSettingsWithinTheirRanges) {
  MISSION_GROUP r;
  r.mode = 5;
  r.flags = 0x0ABCDEF;
  r.zones[1] = 64;
  r.target_groups[0] = 3;
  r.support_entry = 16;
  r.support_countdown = 90;
  r.support_interval = 500;
  r.support_threshold = 4;
  r.support_wait = 3000;
  const struct {
    uint8_t p0, p1, p2;
    uint8_t e0, e1, e2;
  } percents[] = {{0, 150, 100, 1, 100, 100}, {150, 0, 7, 100, 0, 7}};
  for (const auto& p : percents) {
    // The writer keeps to the ranges: a peer's or a damaged file need not.
    std::vector<uint8_t> bytes = groups_file(r, 6);
    // Records lie one after another without a header, so group 6 begins at six record lengths.
    uint8_t* record = bytes.data() + 6 * MIS_GROUP_FILE_RECORD;
    // Byte 4 is the first zone: 200 must come back as 64.
    record[4] = 200;
    record[24] = p.p0, record[25] = p.p1, record[26] = p.p2;
    groups_read(bytes.data(), bytes.size());
    const MIS_GROUP& g = g_mis_groups[6];
    EXPECT_EQ(g.support_percent[0], p.e0);
    EXPECT_EQ(g.support_percent[1], p.e1);
    EXPECT_EQ(g.support_percent[2], p.e2);
  }
  const MIS_GROUP& g = g_mis_groups[6];
  EXPECT_EQ(g.owner, 12);
  EXPECT_EQ(g.mode, 5);
  EXPECT_EQ(g.flags, 0x0ABCDEFu);
  EXPECT_EQ(g.zone[0], 64) << "a zone byte above 64 is zone 64";
  EXPECT_EQ(g.zone[1], 64);
  EXPECT_EQ(g.target_group[0], 3);
  EXPECT_EQ(g.support_entry, 16);
  EXPECT_EQ(g.support_countdown, 90u);
  EXPECT_EQ(g.support_interval, 500u);
  EXPECT_EQ(g.support_threshold, 4);
  EXPECT_EQ(g.support_wait, 3000u);
  // A short file gives the network defaults.
  const std::vector<uint8_t> bytes = groups_file(r, 6);
  // One byte less than the full table is enough to drop the whole file. No group keeps a value
  // from it: group 6 loses the owner 12 and the interval 500 read above.
  groups_read(bytes.data(), bytes.size() - 1);
  EXPECT_EQ(g_mis_groups[6].owner, 6);
  // The default owners checked here follow the index modulo 12: group 6 gets 6, group 13 gets 13 -
  // 12 = 1.
  EXPECT_EQ(g_mis_groups[13].owner, 1);
  EXPECT_EQ(g_mis_groups[6].support_interval, 2147483647u);
  EXPECT_EQ(g_mis_groups[6].support_percent[0], 100);
}

// During a cycle point_x and point_y hold running sums, after the averaging step they hold the
// mean. Here the sums reach 200 * 250 = 50000 and 200 * 240 + 100 = 48100, both more than a signed
// 16-bit value holds; the second mean, 240.5, is cut to 240.
TEST_F(MissionGroups, TheGroupPointIsTheMeanOfItsSumsBeyondSixteenBits) {
  MIS_GROUP& g = g_mis_groups[2];
  // A tick that is a multiple of 16 clears the sums, so the additions below start from zero.
  g_game.game_tick = 16;
  groups_tick();
  for (int i = 0; i < 200; ++i) {   // 200 engagements near cell (250, 240)
    g.point_x += 250;
    g.point_y += 240 + (i & 1);
    ++g.member_count;
  }
  // Two ticks into the cycle the sums are divided by member_count and replaced by the mean.
  g_game.game_tick = 18;
  groups_tick();
  EXPECT_EQ(g.point_x, 250);
  EXPECT_EQ(g.point_y, 240);
  g_game.game_tick = 32;
  groups_tick();
  EXPECT_EQ(g.point_x, 0);
  EXPECT_EQ(g.member_count, 0u);
}

// Uses support_last as the witness: a request stamps it with the current tick, a refusal leaves
// the 9. With 160 ticks elapsed, 2 units at a threshold of 2 pass on the interval alone, while 3
// units must also have reached support_wait. The last case has 0x7FFFFFF0 ticks elapsed, still 15
// short of the default interval.
TEST_F(MissionGroups, TheAutomaticRequestWaitsForItsIntervalQueueAndThreshold) {
  const struct {
    const char* what;
    uint32_t tick, interval, wait;
    uint16_t units, threshold, queued;
    uint8_t entry;
    bool requested;
  } cases[] = {
      {"interval not reached", 9 + 16 * 9, 150, 1000, 0, 2, 1, 0, false},
      {"interval reached, few units", 9 + 16 * 10, 160, 1000, 2, 2, 1, 0, true},
      {"nothing queued", 9 + 16 * 10, 160, 1000, 0, 2, 0, 0, false},
      {"many units, wait not reached", 9 + 16 * 10, 160, 1000, 3, 2, 1, 0, false},
      {"many units, wait reached", 9 + 16 * 10, 160, 160, 3, 2, 1, 0, true},
      {"an entry point the mission lacks", 9 + 16 * 10, 160, 1000, 0, 2, 1, 16, false},
      {"never (network defaults)", 0x7FFFFFF9u, 2147483647u, 2147483647u, 0, 0, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back the settings the table does not name, so that a case depends on its own row alone.
    groups_set_defaults();
    MIS_GROUP& g = g_mis_groups[4];
    g.support_last = 9;
    g.support_interval = c.interval;
    g.support_wait = c.wait;
    g.census_units = c.units;
    g.support_threshold = c.threshold;
    g.census_queued = c.queued;
    g.support_entry = c.entry;
    // Every tick in the table is 9 modulo 16, so all cases fall on the same step of the cycle and
    // differ only in the elapsed time.
    g_game.game_tick = c.tick;
    groups_tick();
    EXPECT_EQ(g.support_last, c.requested ? c.tick : 9u);
  }
}

TEST_F(MissionGroups, TheRecountCountsLivingUnitsByGroupPlayerAndZone) {
  for (int i = 0; i < MAP_ZONE_RECORDS; ++i) g_map_zones[i] = MAP_ZONE{};
  // A cell's zone number sits in the top byte of its flags: the right half of the map is zone 5,
  // the left half 0.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) g_map.flags[map_cell_index(x, y)] = x >= 16 ? (5u << 24) : 0;
  units_test::TEST_UNIT* a = make(1, 20, 4);
  a->mis_group = 8;
  make(1, 3, 3)->mis_group = 8;
  make(12, 20, 5)->mis_group = 100;   // beyond the groups: counted in its row only
  units_test::TEST_UNIT* dead = make(1, 20, 6);
  // The dead unit stands in zone 5 as well; were it counted, player 1 would have 3 units and two
  // in that zone.
  kill_unit(dead, 0, 2);
  queue_support_unit(&queued_, 1, 8, 0);
  // A recount that added to old values would end at 42 instead of 2.
  g_census.rows[1].units = 40;   // left from the last recount
  census_recount();
  EXPECT_EQ(g_mis_groups[8].census_units, 2);
  EXPECT_EQ(g_mis_groups[8].census_zone[5], 1);
  EXPECT_EQ(g_mis_groups[8].census_zone[0], 1) << "outside any zone";
  EXPECT_EQ(g_mis_groups[8].census_queued, 1);
  EXPECT_EQ(g_census.rows[1].units, 2);
  EXPECT_EQ(g_census.rows[1].queued, 1);
  EXPECT_EQ(g_census.rows[12].units, 1);
  EXPECT_EQ(g_census.rows[12].zone_units[5], 1);
  EXPECT_EQ(g_map_zones[5].unit_counts[1], 1u);
  EXPECT_EQ(g_census_zone_counts[1][5], 1u);
  // Bits 1 and 4 of the mask select units and queued support: 2 + 1 = 3.
  EXPECT_EQ(row_sum(1, 1 | 4), 3);
  EXPECT_EQ(group_sum(8, 15), 3);
  // The last census row is 12, the one for nobody; a row past it sums to 0 instead of reading
  // beyond the table.
  EXPECT_EQ(row_sum(13, 15), 0);
}

// A group's age is taken from its most recently hit unit: 500 - 450 = 50, not the 100 of the
// other. Without any hit it is the largest int, so a comparison with a time limit reads as "long
// ago".
TEST_F(MissionGroups, LastHitAgeAndHandingAGroupOver) {
  units_test::TEST_UNIT* a = make(1, 3, 3);
  units_test::TEST_UNIT* b = make(2, 5, 5);
  make(12, 7, 7)->mis_group = 3;
  a->mis_group = b->mis_group = 3;
  g_game.game_tick = 500;
  EXPECT_EQ(group_last_hit_age(3), 2147483647);
  a->last_hit_tick = 400;
  b->last_hit_tick = 450;
  EXPECT_EQ(group_last_hit_age(3), 50);
  group_set_owner(3, 2);
  int of_two = 0, of_nobody = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) of_two += u->owner == 2, of_nobody += u->owner == 12;
  EXPECT_EQ(of_two, 2);
  EXPECT_EQ(of_nobody, 1) << "a unit of nobody stays";
  EXPECT_EQ(g_mis_groups[3].owner, 2);
  // Handing a group to the owner it already has changes nothing.
  group_set_owner(3, 2);
  EXPECT_EQ(g_mis_groups[3].owner, 2);
}

// The file is a row of little-endian words: the script count, a size in bytes for each script, and
// the program words. A size of 0 stands for an absent script that still counts. A refused file
// leaves a count of 0. The count 0x40000000 times 4 bytes is 0 in 32 bits, so the length check
// must not be done in wrapped arithmetic.
TEST_F(MissionGroups, TheScriptsFileIsCheckedBeforeAnythingIsKept) {
  const auto le = [](std::vector<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    return out;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int ok, count;
  } cases[] = {
      {"two scripts, one absent", le({2, 0, 8, 0x80000001u, 0x7fffffffu}), 1, 2},
      {"no scripts", le({0}), 1, 0},
      {"a size that is no multiple of 4", le({1, 6, 0, 0}), 0, 0},
      {"a size beyond the file", le({1, 400, 0}), 0, 0},
      {"a count beyond the file", le({0x40000000u, 4}), 0, 0},
      {"three bytes", {1, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mission_scripts_read(c.bytes.data(), c.bytes.size()), c.ok);
    EXPECT_EQ(g_mission.script_count, c.count);
  }
  scripts_free();
}

TEST_F(MissionGroups, TheMissionTickAgesUnitsEverySixteenAndRunsScriptsEverySixtyFour) {
  // A script that counts its runs in variable 0 and the census it saw in variable 1.
  const auto le = [](std::vector<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    return out;
  };
  // The top bit makes the word a push; the value below it refers to variable 0, and the next value
  // to variable 1.
  const uint32_t var0 = 0x80000000u | 0x7fffff00u, var1 = var0 + 1;
  // One script of 9 words, 36 bytes. Op 48 takes a target, a code and an amount: code 0 with 1
  // adds 1 to variable 0 on each run. Op 47 then stores 9 in variable 1.
  const std::vector<uint8_t> file =
      le({1, 4 * 9, var0, 0x80000000u, 0x80000001u, 48, var1, 0x80000000u | 9, 47, 0x7fffffffu, 0});
  ASSERT_EQ(mission_scripts_read(file.data(), file.size()), 1);
  units_test::TEST_UNIT* u = make(1, 3, 3);
  // The bits from 3 up hold a count of 2, with bits 2 and 0 set: 16 + 4 + 1 = 21. The ticks 16,
  // 32, 48 and 64 age the unit, two more than the count needs, so it must stop at 0 without
  // borrowing from higher bits.
  u->ai_flags = (2u << 3) | 4u | 1u;
  g_script_memory.countdown = 2;
  int runs = 0;
  for (uint32_t t = 1; t <= 67; ++t) {
    g_game.game_tick = t;
    mission_tick();
    // Scripts run at phase 3 of 64, which the loop meets at ticks 3 and 67.
    if ((t & 63) == 3) ++runs;
  }
  EXPECT_EQ(g_script_memory.variables[0], runs);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(g_script_memory.countdown, 0) << "stops at 0";
  EXPECT_EQ(u->ai_flags, 1u) << "four agings at phase 0: the count reaches 0, bit 2 cleared";
  scripts_free();
}

}  // namespace
}  // namespace rules_test
