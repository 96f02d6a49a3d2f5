// Supply needs and resupply, speech with its cool-downs, ranks, sight and visibility.
#include "combat_fixture.h"
#include "world/players/sight.h"

namespace combat_test {
namespace {

using UnitSupply = CombatTest;
using UnitSpeech = CombatTest;
using UnitSight = CombatTest;

// One van and one unit go through the table. supply_needs answers 0 for a dead unit, 1 when
// nothing is wanted or payable, 2 for a need while busy and 3 for a need it can serve. Health
// comes first, then ammunition 0, then 1; a kind that costs more than the stock is passed over.
TEST_F(UnitSupply, NeedsAsATable) {
  FIRE_UNIT* van = shooter_at(0, 100, 100);
  FIRE_UNIT* u = shooter_at(0, 200, 100);
  desc_.refill_cost[0] = 2, desc_.refill_cost[1] = 3, desc_.refill_cost[2] = 5;
  desc_.refill_time[0] = 256, desc_.refill_time[1] = 0, desc_.refill_time[2] = 768;
  struct Case {
    const char* name;
    int health, ammo0, ammo1, stock, heal_time, busy, dead;
    int answer, need;
  };
  // A total lack of health counts 65536, of ammunition 32768: half the health gives (50 << 16) /
  // 100 = 32768, half of ammunition 0 only (5 << 15) / 10 = 16384.
  const Case cases[] = {
      {"dead", 50, 0, 0, 100, 768, 0, 1, 0, 0},
      {"nothing to give", 100, 10, 5, 100, 768, 0, 0, 1, 0},
      {"health first", 50, 0, 0, 100, 768, 0, 0, 3, (50 << 16) / 100},
      {"busy", 50, 0, 0, 100, 768, 1, 0, 2, (50 << 16) / 100},
      {"no healing without a repair time: ammunition 0", 50, 5, 0, 100, 0, 0, 0, 3, (5 << 15) / 10},
      {"the stock covers no heal", 50, 5, 5, 4, 768, 0, 0, 3, (5 << 15) / 10},
      {"ammunition 1", 100, 10, 1, 100, 768, 0, 0, 3, (4 << 15) / 5},
      {"the stock covers nothing", 50, 0, 0, 1, 768, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u->health = int16_t(c.health);
    u->ammunition[0] = uint16_t(c.ammo0);
    u->ammunition[1] = uint16_t(c.ammo1);
    van->ammunition[0] = uint16_t(c.stock);
    desc_.refill_time[2] = c.heal_time;
    u->flags = uint16_t(c.busy ? UF_MOVING : 0) | uint16_t(c.dead ? UF_DEAD : 0);
    // No row expects -5, so a call that left the need unwritten would fail.
    int32_t need = -5;
    EXPECT_EQ(u->supply_needs(van, &need), c.answer);
    EXPECT_EQ(need, c.need);
  }
  // A maximum of 65535 missing 1: the need rounds to 0 but is still asked for.
  desc_.ammo1 = 65535;
  u->flags = 0;
  u->health = 100;
  // (1 << 15) / 65535 truncates to 0, so the answer 3 rests on the shortage, not on the need.
  // Ammunition 1 is still empty from the last row and would give 32768: the 0 shows that
  // ammunition 0 goes first.
  u->ammunition[0] = 65534;
  van->ammunition[0] = 100;
  int32_t need = -5;
  EXPECT_EQ(u->supply_needs(van, &need), 3);
  EXPECT_EQ(need, 0);
}

TEST_F(UnitSupply, ResupplyCombinesTheValuesOfWhatWasGiven) {
  FIRE_UNIT* van = shooter_at(0, 100, 100);
  FIRE_UNIT* u = shooter_at(0, 200, 100);
  desc_.refill_cost[0] = 2, desc_.refill_cost[1] = 3, desc_.refill_cost[2] = 5;
  desc_.refill_time[0] = 300, desc_.refill_time[1] = 100, desc_.refill_time[2] = 800;
  struct Case {
    const char* name;
    int health, ammo0, ammo1, stock;
    int result, stock_after, health_after, ammo0_after, ammo1_after;
  };
  // A call gives at most one point of each kind: repair, ammunition 0, ammunition 1. Costs 5, 2
  // and 3 take the stock from 100 to 90, and the largest time plus half the others makes 800 + 150
  // + 50 = 1000. A stock of 7 pays for the first two only.
  const Case cases[] = {
      {"heal, ammunition 0 and 1", 50, 0, 0, 100, 800 + 300 / 2 + 100 / 2, 90, 51, 1, 1},
      {"heal and ammunition 0", 50, 0, 5, 100, 800 + 300 / 2, 93, 51, 1, 5},
      {"ammunition 1 alone: largest plus 0 / 2", 100, 10, 0, 100, 100, 97, 100, 10, 1},
      {"heal alone", 50, 10, 5, 100, 800, 95, 51, 10, 5},
      {"nothing", 100, 10, 5, 100, -1, 100, 100, 10, 5},
      {"the stock pays for some", 50, 0, 0, 7, 800 + 300 / 2, 0, 51, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u->health = int16_t(c.health);
    u->ammunition[0] = uint16_t(c.ammo0);
    u->ammunition[1] = uint16_t(c.ammo1);
    van->ammunition[0] = uint16_t(c.stock);
    // A UF_RESUPPLIED left over from the row before would fail the row that gives nothing.
    u->flags = 0;
    EXPECT_EQ(u->resupply_from(van), c.result);
    EXPECT_EQ(van->ammunition[0], c.stock_after);
    EXPECT_EQ(u->health, c.health_after);
    EXPECT_EQ(u->ammunition[0], c.ammo0_after);
    EXPECT_EQ(u->ammunition[1], c.ammo1_after);
    EXPECT_EQ(bool(u->flags & UF_RESUPPLIED), c.result != -1);
  }
}

// 32768 / 8192 would be 4, so the rank is capped at 3. The unit leaves the loop at 32768, which is
// why the speech below comes from the records of rank 3.
TEST_F(UnitSpeech, RanksAndTheRecordsTheySpeak) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  for (const auto& [experience, rank] : {std::pair{0, 0}, {8191, 0}, {8192, 1}, {24575, 2}, {24576, 3}, {32768, 3}}) {
    u->experience = uint16_t(experience);
    EXPECT_EQ(unit_rank(u), rank) << experience;
  }
  EXPECT_EQ(u->select_sound(2), &desc_.sounds.select[2]);
  EXPECT_EQ(u->ack_sound(3, 33), &desc_.sounds.ack[3][1]);
  SOUND_SCHEME rank3{};
  desc_.sounds.events[3][1].sound.scheme = &rank3;
  g_game.game_tick = 1000;
  u->say_default(1);
  EXPECT_EQ(heard_, (std::vector<SOUND_SCHEME*>{&rank3}));
}

TEST_F(UnitSpeech, ANeighbourWithin12CellsWaitsOutTheCoolDown) {
  SOUND_SCHEME s{};
  desc_.sounds.events[0][1] = {{&s, 1.0f, 0, 0}, 100};
  g_map.width = g_map.height = 40;
  FIRE_UNIT* speaker = shooter_at(0, 8 * 32 + 16, 8 * 32 + 16);
  FIRE_UNIT* near = shooter_at(0, 20 * 32 + 16, 8 * 32 + 16);     // 12 cells
  FIRE_UNIT* beyond = shooter_at(0, 21 * 32 + 16, 8 * 32 + 16);   // 13 cells
  FIRE_UNIT* far = shooter_at(2, 8 * 32 + 16, 27 * 32 + 16);      // 19 cells
  g_game.game_tick = 1000;
  speaker->say_default(1);
  ASSERT_EQ(heard_.size(), 1u);
  // With a delay of 100 the cool-down set at tick 1000 ends at 1100 at the earliest, so the
  // neighbour's try at 1050 has to be silent.
  const uint32_t until = speaker->sound_cooldowns[1];
  EXPECT_GE(until, 1100u);
  EXPECT_LE(until, 1200u) << "tick + draw x delay >> 16 + delay";
  EXPECT_EQ(near->sound_cooldowns[1], until);
  EXPECT_LT(beyond->sound_cooldowns[1], 1000u);
  EXPECT_LT(far->sound_cooldowns[1], 1000u);
  heard_.clear();
  g_game.game_tick = 1050;
  near->say_default(1);
  EXPECT_TRUE(heard_.empty()) << "the neighbour waits";
  EXPECT_LE(near->sound_cooldowns[1], until);
  EXPECT_GE(near->sound_cooldowns[1], until - 3) << "lowered by at most 3 a try";
}

// At tick 0 a cool-down of 1 still runs, so a try only shortens it. Taking 3 from an unsigned 1
// would wrap to 4294967294 and silence the unit, hence the limit to what is left.
TEST_F(UnitSpeech, ACoolDownIsLoweredByAtMostItsValueAndBadNumbersAreRefused) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  g_game.game_tick = 0;
  u->sound_cooldowns[0] = 1;
  for (int i = 0; i < 20; ++i) u->say_default(0);
  EXPECT_EQ(u->sound_cooldowns[0], 0u) << "never wrapped below 0";
  u->say_default(0);
  EXPECT_EQ(u->sound_cooldowns[0], 0u);
#ifdef NDEBUG
  // A refused number must draw nothing, since an extra draw would shift the synchronised draws
  // after it.
  const uint32_t state = random_sync_state();
  u->say_default(5);
  u->say_default(127);
  EXPECT_EQ(random_sync_state(), state);
#else
  EXPECT_DEATH(u->say_default(5), "speech number");
#endif
  g_game.local_player = 0;
  u->say_default(128);
  EXPECT_TRUE(alerted_at(9, 9)) << "the alert at the unit's cell";
  forget_alerts();
  g_game.local_player = 1;
  u->say_default(128);
  EXPECT_FALSE(alerted()) << "only the local player's units";
}

TEST_F(UnitSight, SightFollowsTheUnitAndVisibilityTheFog) {
  FIRE_UNIT* u = shooter_at(0, 300, 300);
  // The pair is a base and the gain at 32768 experience: 2 + 4 x 16384 / 32768 = 4, also the index
  // of the circle replaced below.
  desc_.sight = {2, 4};
  u->experience = 16384;
  EXPECT_EQ(u->sight_range(), 4);
  u->flags |= UF_SELECTED | UF_COMMAND_MARK;
  std::memset(g_map.fog, 0, sizeof g_map.fog);
  u->update_visibility();
  EXPECT_EQ(u->team_sight, 0);
  EXPECT_FALSE(u->flags & UF_COMMAND_MARK) << "its own side does not see it";
  EXPECT_FALSE(u->flags & UF_SELECTED);
  g_map.fog[map_cell_index(9, 9)] = 0x06;   // sides 1 and 2
  u->flags |= UF_SELECTED | UF_COMMAND_MARK;
  u->update_visibility();
  EXPECT_EQ(u->team_sight, 0x06);
  EXPECT_FALSE(u->flags & UF_SELECTED) << "the local side 0 does not see it";
  g_map.fog[map_cell_index(9, 9)] = 0x01;
  u->flags |= UF_SELECTED | UF_COMMAND_MARK;
  u->update_visibility();
  EXPECT_TRUE(u->flags & UF_SELECTED);
  EXPECT_TRUE(u->flags & UF_COMMAND_MARK);
  // The rays of the sight range from the unit's pixel cell, for its owner's side.
  SIGHT_POINT points[2] = {{2, 0}, {0, -1}};
  // The circle table is global and the points lie on this test's stack, so the entry must be put
  // back before the test ends.
  const SIGHT_CIRCLE saved = g_sight_circles[4];
  g_sight_circles[4] = {2, points};
  std::memset(g_map.fog, 0, sizeof g_map.fog);
  u->update_sight();
  // From cell (9, 9) the point (2, 0) reaches (11, 9) and (0, -1) reaches (9, 8). A side sets its
  // bit in both halves of the fog byte: 0x11 for side 0, 0x22 for side 1.
  EXPECT_EQ(g_map.fog[map_cell_index(11, 9)], 0x11);
  EXPECT_EQ(g_map.fog[map_cell_index(9, 8)], 0x11);
  EXPECT_EQ(g_map.fog[map_cell_index(9, 10)], 0);
  FIRE_UNIT* enemy = shooter_at(2, 300, 400);   // side 1
  enemy->experience = 16384;
  std::memset(g_map.fog, 0, sizeof g_map.fog);
  enemy->update_sight();
  EXPECT_EQ(g_map.fog[map_cell_index(11, 12)], 0x22);
  enemy->flags |= UF_DEAD;
  std::memset(g_map.fog, 0, sizeof g_map.fog);
  enemy->update_sight();
  EXPECT_EQ(g_map.fog[map_cell_index(11, 12)], 0) << "a wreck sees nothing";
  g_sight_circles[4] = saved;
}

}  // namespace
}  // namespace combat_test
