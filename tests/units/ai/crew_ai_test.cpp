// The soldiers' host search and the thinks of guns and emplacements on the test map: zone
// 1 in the north-west (cells 4 .. 13), zone 2 in the south-east, real soldiers, guns and
// emplacements of player 2.
#include <cstdlib>
#include <cstring>

#include "ai_zones.h"
#include "engine/maths/random.h"
#include "game/census.h"
#include "game/mission/mission_groups.h"
#include "units/ai/ai_common.h"
#include "units/ai/crew_ai.h"
#include "units/classes/gun_fixture.h"
#include "units/classes/small_classes_fixture.h"
#include "units/classes/vehicle_fixture.h"
#include "units/unit_orders.h"
#include "world/map/map_state.h"
#include "world/map/unit_collections.h"
#include "world/map/zones.h"

namespace crew_ai_test {
using ai_test::clear_groups_and_counts;
using ai_test::clear_zones;
using ai_test::zone_rect;
using ai_test::last_order;
namespace {

// A crewed gun or house has two groups: its own, and that of the soldiers inside, kept in their
// snapshots. The tests put kGroup and kOther in these two places to show which one a rule reads.
// They call the think with one phase at a time and read the queue, the claim flag and the tractor
// fields. kEnemyGroup is the group the hunting modes aim at.
constexpr uint8_t kGroup = 1, kOther = 2, kEnemyGroup = 3;
constexpr int kPlayer = 2;

class CrewAiTest : public gun_test::GunTest {
 protected:
  void SetUp() override {
    GunTest::SetUp();
    clear_groups_and_counts();
    g_misc_desc.ai_soldwaitstartattack = {2, 5};
    g_misc_desc.ai_soldwaitgoin = {4, 4};
    g_misc_desc.ai_soldwaitagoin = {1, 2};
    g_misc_desc.ai_soldwaitnzgoin = {4, 8};
    g_misc_desc.ai_soldwaitrndmove = {120, 200};
    g_misc_desc.ai_soldwaittozonemove = {4, 4};
    // Occupants leave a house once its pressure exceeds three times this value, so 10 sets the
    // limit at 30.
    g_misc_desc.ai_domwaitunload = 10;
    zone_rect(1, 4, 4, 13, 13);
    zone_rect(2, 20, 20, 27, 27);
    // The waits and random cells depend on the draws, so every test starts from the same state.
    random_set_states(4711, 1);
  }
  void TearDown() override {
    // The zone bits live in the map's cell flags and would carry over into later tests, so they
    // are removed before the base fixture is torn down.
    clear_zones();
    GunTest::TearDown();
  }
  // Both zones default to zone 1, which leaves zone 2 outside the group's area unless a test names
  // it. The member count, the group point and point_flag are not reset, so a test that depends on
  // them sets them itself.
  static MIS_GROUP& group(int n, uint8_t mode, uint32_t flags, uint8_t za = 1, uint8_t zb = 1) {
    MIS_GROUP& g = g_mis_groups[n];
    g.mode = mode, g.flags = flags, g.zone[0] = za, g.zone[1] = zb;
    g.target_group[0] = g.target_group[1] = kEnemyGroup;
    return g;
  }
  GUNER_UNIT* ours(int x, int y, uint8_t g = kGroup) {
    GUNER_UNIT* s = soldier(kPlayer, x, y);
    s->mis_group = g;
    s->ai_state = 0;
    // With all three delays at 0, a search is due at the soldier's first think.
    s->ai_enter_delay = s->ai_enter_near_delay = s->ai_enter_far_delay = 0;
    return s;
  }
  // A gun of the group with crew soldiers of the crew group.
  template <class T>
  T* crewed(T* g, uint8_t gun_group, uint8_t crew_group) {
    g->mis_group = gun_group;
    // The first state byte of a snapshot holds the soldier's mission group. Slots without a
    // description are empty and stay untouched, so a gun without crew changes only its own group.
    for (CREW_RECORD& c : g->crew)
      if (c.snapshot.description) c.snapshot.state[0] = crew_group;
    return g;
  }
  static int queued(const UNIT* u) { return unit_orders_waiting(&u->orders); }
  // Looks at the last order only, so earlier orders in the queue do not disturb the answer.
  static bool entering(const GUNER_UNIT* s, const UNIT* host) {
    const ORDER_ENTRY e = last_order(s);
    return e.code == ORDER_ENTER && e.arg.unit() == host;
  }
};

TEST_F(CrewAiTest, ASoldierGivesUpAHostSevenCellsAwayAndRenewsItsClaimAtSix) {
  group(kGroup, 2, 0);
  for (const int distance : {6, 7}) {
    GUNER_UNIT* s = ours(5, 5);
    ATG_UNIT* g = crewed(atg(kPlayer, 5 + distance, 5, 0), kGroup, kGroup);
    s->action = ACTION_ENTER;
    s->target = g;
    // The claim is cleared first, so that finding it set afterwards proves that this think renewed
    // it.
    g->ai_flags = 0;
    s->ai_think(4);
    if (distance == 6) {
      EXPECT_EQ(s->action, ACTION_ENTER);
      EXPECT_TRUE(g->ai_flags & AIF_CLAIMED);
    } else {
      EXPECT_NE(s->action, ACTION_ENTER) << "given up";
      EXPECT_FALSE(g->ai_flags & AIF_CLAIMED);
    }
    // The next round places its soldier on the same cell, so both units are removed first.
    delete_unit(s);
    delete_unit(g);
  }
}

TEST_F(CrewAiTest, HostKindsByModeAndGroupBits) {
  struct Case {
    const char* what;
    uint8_t mode;
    uint32_t flags;
    // Cases 0 and 1 differ only in the crew's group, which shows that a gun of the own group is
    // refused when others man it. The howitzer belongs to another group altogether and is open in
    // modes 2 and 4 until bit 13 closes it.
    int host;          // 0 own-group gun with own crew, 1 gun with another group's crew, 2 howitzer of another group, 3 flak
    bool entered;
  } cases[] = {
      {"own gun, mode 2", 2, 0, 0, true},
      {"own gun, mode 4", 4, 0, 0, true},
      {"own gun, mode 5", 5, 0, 0, true},
      {"own gun, bit 7 keeps own guns", 2, 1u << 7, 0, true},
      {"gun crewed by another group", 2, 0, 1, false},
      {"howitzer of another group, mode 2 (0x20)", 2, 0, 2, true},
      {"howitzer of another group, mode 4 (0x20)", 4, 0, 2, true},
      {"howitzer of another group, mode 5 (no 0x20)", 5, 0, 2, false},
      {"howitzer of another group, bit 13", 2, 1u << 13, 2, false},
      {"flak gun", 2, 0, 3, false},
  };
  for (const Case& c : cases) {
    group(kGroup, c.mode, c.flags);
    GUNER_UNIT* s = ours(6, 6);
    UNIT* h = nullptr;
    if (c.host == 0) h = crewed(atg(kPlayer, 7, 6, 1), kGroup, kGroup);
    if (c.host == 1) h = crewed(atg(kPlayer, 7, 6, 1), kGroup, kOther);
    if (c.host == 2) h = crewed(gaub(kPlayer, 7, 6, 0), kOther, kOther);
    if (c.host == 3) h = crewed(szenit(kPlayer, 7, 6, 0), kGroup, kGroup);
    // Phase 5 runs the search for a host. The gun is one cell away, so distance never decides a
    // case.
    s->ai_think(5);
    EXPECT_EQ(entering(s, h), c.entered) << c.what;
    // The claim has to go with the order: a host that is not entered must stay free for another
    // soldier.
    EXPECT_EQ((h->ai_flags & AIF_CLAIMED) != 0, c.entered) << c.what;
    delete_unit(s);
    delete_unit(h);
  }
}

TEST_F(CrewAiTest, AnAdvancingSoldierLooksOneCellAroundInItsZonesAndNotAtAllOutside) {
  group(kGroup, 2, 0);
  GUNER_UNIT* s = ours(6, 6);
  ATG_UNIT* g = crewed(atg(kPlayer, 8, 6, 0), kGroup, kGroup);
  // Bit 0 of ai_state marks the advance. It shrinks the search to one cell, so the gun two cells
  // away is out of reach.
  s->ai_state = 1;
  s->ai_think(5);
  EXPECT_FALSE(entering(s, g)) << "two cells away";
  delete_unit(g);
  g = crewed(atg(kPlayer, 7, 6, 0), kGroup, kGroup);
  // Makes the search due again, whatever the first think left in the delay.
  s->ai_enter_near_delay = 0;
  s->ai_think(5);
  EXPECT_TRUE(entering(s, g));
  delete_unit(s);
  delete_unit(g);

  // Outside the zones an advancing soldier searches nothing, not even for a car.
  GUNER_UNIT* out = ours(16, 16);
  ATG_UNIT* near = crewed(atg(kPlayer, 17, 16, 0), kGroup, kGroup);
  out->ai_state = 1;
  out->ai_think(5);
  EXPECT_EQ(queued(out), 0);
  // Both delays are still 0. A search that had run would have refilled them, so this shows that
  // nothing was even tried.
  EXPECT_EQ(out->ai_enter_delay, 0);
  EXPECT_EQ(out->ai_enter_far_delay, 0);
  delete_unit(out);
  delete_unit(near);
}

TEST_F(CrewAiTest, ModeFourOutsideItsZoneCountsItsDelaysButNeverSearches) {
  group(kGroup, 4, 0);
  GUNER_UNIT* s = ours(16, 16);
  ATG_UNIT* g = crewed(atg(kPlayer, 17, 16, 0), kGroup, kGroup);
  s->ai_enter_delay = 2;
  s->ai_think(5);
  EXPECT_EQ(s->ai_enter_delay, 1) << "counted down";
  // Three thinks take the delay from 2 to 1, to 0, and then to a new wait of at least 4. The gun
  // one cell away stays unclaimed all the time, so the refill happens without a search.
  s->ai_think(5);
  s->ai_think(5);
  EXPECT_GE(s->ai_enter_delay, 4) << "refilled";
  EXPECT_EQ(queued(s), 0);
  EXPECT_FALSE(g->ai_flags & AIF_CLAIMED);
}

TEST_F(CrewAiTest, AGroupNumberAboveNinetyNineThinksNothing) {
  GUNER_UNIT* s = ours(6, 6, 150);
  crewed(atg(kPlayer, 7, 6, 0), kGroup, kGroup);
  // The gun itself is in group 1 and only its crew is in group 150. Without ammunition a crew of a
  // valid foreign group would leave, so the silence shows that the crew's group number is what
  // counts.
  ATG_UNIT* g = crewed(atg(kPlayer, 9, 9, 2), kGroup, 150);
  g->ammunition[0] = g->ammunition[1] = 0;
  const uint32_t before = random_sync_state();
  // All 16 phases run for both units, and the unchanged generator afterwards shows that not even a
  // wait was drawn.
  for (int phase = 0; phase < 16; ++phase) s->ai_think(phase), g->ai_think(phase);
  EXPECT_EQ(queued(s), 0);
  EXPECT_EQ(queued(g), 0);
  EXPECT_EQ(random_sync_state(), before);
}

TEST_F(CrewAiTest, AnOwnGroupCrewNeverLeavesAndAnotherGroupsLeavesWithoutAmmunition) {
  group(kGroup, 2, 0);
  group(kOther, 2, 0);
  ATG_UNIT* own = crewed(atg(kPlayer, 6, 6, 2), kGroup, kGroup);
  ATG_UNIT* other = crewed(atg(kPlayer, 9, 9, 2), kGroup, kOther);
  // Both guns are out of ammunition and differ only in the crew's group, so that is the reason one
  // crew stays and the other gets out.
  for (ATG_UNIT* g : {own, other}) g->ammunition[0] = g->ammunition[1] = 0;
  own->ai_think(3);
  other->ai_think(3);
  EXPECT_EQ(queued(own), 0);
  EXPECT_EQ(last_order(other).code, ORDER_UNLOAD);
  EXPECT_LE(cell_distance(other->cell_x, other->cell_y, last_order(other).arg.x(), last_order(other).arg.y()), 4);

  // Bit 7 makes another group's crew leave at once, with ammunition, in any phase.
  group(kOther, 2, 1u << 7);
  ATG_UNIT* third = crewed(atg(kPlayer, 11, 6, 2), kGroup, kOther);
  // The tractor fields are filled in beforehand, because a crew that leaves must cancel its call
  // for a van as well: both flags and the wait have to end at 0.
  third->ai_flags = AIF_WAIT_TRACTOR | AIF_TRACTOR_BUSY;
  third->ai_tractor_wait = 9;
  third->ai_think(9);
  EXPECT_EQ(last_order(third).code, ORDER_UNLOAD);
  EXPECT_EQ(third->ai_flags & (AIF_WAIT_TRACTOR | AIF_TRACTOR_BUSY), 0u);
  EXPECT_EQ(third->ai_tractor_wait, 0);
}

TEST_F(CrewAiTest, AGunOutsideItsZonesWaitsTwentyFiveCyclesThenIsPushedOrAbandoned) {
  group(kGroup, 2, 0);
  group(kOther, 2, 0);
  ATG_UNIT* two = crewed(atg(kPlayer, 16, 6, 2), kGroup, kOther);
  ATG_UNIT* one = crewed(atg(kPlayer, 16, 12, 1), kGroup, kOther);
  // The first 24 cycles must give no order. The wait then stands at 24 and the next cycle is the
  // 25th, which settles what happens to the gun.
  for (int cycle = 1; cycle < 25; ++cycle) {
    two->ai_think(6);
    one->ai_think(6);
    ASSERT_EQ(queued(two), 0) << cycle;
    ASSERT_EQ(queued(one), 0) << cycle;
  }
  EXPECT_TRUE(two->ai_flags & AIF_WAIT_TRACTOR);
  EXPECT_EQ(two->ai_tractor_wait, 24);
  // A van's assignment restarts the wait.
  one->ai_flags |= AIF_TRACTOR_BUSY;
  one->ai_think(6);
  EXPECT_EQ(one->ai_tractor_wait, 0);
  EXPECT_FALSE(one->ai_flags & AIF_TRACTOR_BUSY);
  // The 25th cycle for the gun with two crew, which have enough hands to push it to a cell of zone
  // 1.
  two->ai_think(6);
  const ORDER_ENTRY push = last_order(two);
  EXPECT_EQ(push.code, ORDER_MOVE) << "two crew push it back";
  EXPECT_TRUE(ai_cell_in_zones(push.arg.x(), push.arg.y(), ZONE_PAIR{1, 1}));
  for (int cycle = 0; cycle < 25; ++cycle) one->ai_think(6);
  EXPECT_EQ(last_order(one).code, ORDER_UNLOAD) << "one crew gives it up";
}

TEST_F(CrewAiTest, BitTenAbandonsAGunOutsideItsZones) {
  group(kOther, 2, 1u << 10);
  ATG_UNIT* g = crewed(atg(kPlayer, 16, 6, 2), kGroup, kOther);
  // The same gun without bit 10 would wait 25 cycles first; here the first think in phase 6
  // already gives it up.
  g->ai_think(6);
  EXPECT_EQ(last_order(g).code, ORDER_UNLOAD);
}

TEST_F(CrewAiTest, AHuntingGunLeavesATargetTenCellsAwayEvenWithAnOwnGroupCrew) {
  group(kGroup, 3, 0);
  ATG_UNIT* g = crewed(atg(kPlayer, 6, 6, 2), kGroup, kGroup);
  ATG_UNIT* foe = crewed(atg(0, 16, 6, 0), kEnemyGroup, kEnemyGroup);
  // The target at (16, 6) is exactly 10 cells from the gun. In mode 2 a crew of the gun's own
  // group does not leave, so the order comes from hunting a target this far off.
  g->ai_target = foe;
  g->ai_think(6);
  EXPECT_EQ(last_order(g).code, ORDER_UNLOAD);
}

// The howitzer at cell (4, 15) with range 200 and dead zone 40 weighs the case's target
// against a standing one 160 pixels east (value 6553).
struct HowitzerCase {
  const char* what;
  int distance;        // pixels east of the howitzer
  bool moving;
  int shelled;         // AIF_SHELLED count
  int range;
  int picked;          // 1 the case's target, 2 the other, 0 none
};

// The values in the case names fit (range - distance) x 32768 / range: 104 x 32768 / 200 = 17039
// at 96 pixels and 40 x 32768 / 200 = 6553 at 160. Every two earlier picks halve a value, so a
// count of 2 leaves 8519, still above 6553, while a count of 4 leaves 4259 and the other target
// wins.
TEST_F(CrewAiTest, TheHowitzerPicksByRangeMotionAndEarlierPicks) {
  const HowitzerCase cases[] = {
      {"inside the dead zone", 32, false, 0, 200, 2},
      {"nearer is worth more (17039)", 96, false, 0, 200, 1},
      {"moving counts an eighth (2129)", 96, true, 0, 200, 2},
      {"shelled once: not yet halved", 96, false, 1, 200, 1},
      {"shelled twice: halved once (8519)", 96, false, 2, 200, 1},
      {"shelled four times: halved twice (4259)", 96, false, 4, 200, 2},
      {"shelled six times: an eighth", 96, false, 6, 200, 2},
      {"a maximum range of 0 picks nothing", 96, false, 0, 0, 0},
  };
  for (const HowitzerCase& c : cases) {
    gaub_desc_.weapon.range = {c.range, 0};
    GAUB_UNIT* h = crewed(gaub(kPlayer, 4, 15, 2), kGroup, kGroup);
    // A cell is 32 pixels wide, so 96 pixels put the target at x 7. The rival at x 9 is five cells
    // or 160 pixels away.
    GUNER_UNIT* t = soldier(0, 4 + c.distance / 32, 15);
    GUNER_UNIT* other = soldier(0, 9, 15);
    if (c.moving) t->flags |= UF_MOVING;
    t->ai_flags = uint32_t(c.shelled) << AIF_SHELLED_SHIFT;
    UNIT* pick = gaub_pick_fire_target(h, -1);
    EXPECT_EQ(pick, c.picked == 1 ? t : c.picked == 2 ? other : nullptr) << c.what;
    if (c.picked == 1) {
      EXPECT_EQ(last_order(h).code, ORDER_ATTACK_POINT) << c.what;
      // The order carries pixels, not a cell as the move and unload orders do.
      EXPECT_EQ(last_order(h).arg.x(), t->pixel_x()) << c.what;
      // Each pick adds one to the target's count, and that is what makes the following howitzers
      // look elsewhere.
      EXPECT_EQ((t->ai_flags & AIF_SHELLED_MASK) >> AIF_SHELLED_SHIFT, uint32_t(c.shelled + 1)) << c.what;
    }
    if (c.picked == 0) {
      EXPECT_EQ(queued(h), 0) << c.what;
    }
    // The units of one case would be candidates in the next, so all three are removed. The casts
    // give the list a single element type.
    for (UNIT* u : {static_cast<UNIT*>(h), static_cast<UNIT*>(t), static_cast<UNIT*>(other)}) delete_unit(u);
  }
}

TEST_F(CrewAiTest, ThePreferredZoneCountsFourTimesAndTheCountStopsAtSeven) {
  GAUB_UNIT* h = crewed(gaub(kPlayer, 4, 15, 2), kGroup, kGroup);
  GUNER_UNIT* near = soldier(0, 7, 15);      // 17039 outside the zones
  zone_rect(3, 8, 17, 9, 18);
  // The cell is 4 across and 2 down, which is 128 + 64 / 2 = 160 pixels and a value of 6553. In
  // the preferred zone that counts 26212 and beats 17039.
  GUNER_UNIT* far = soldier(0, 8, 17);       // 6553, in zone 3: 4 x its value wins
  EXPECT_EQ(gaub_pick_fire_target(h, -1), near);
  // The pick just made raised this count, so it is set back before the next comparison.
  near->ai_flags = 0;
  EXPECT_EQ(gaub_pick_fire_target(h, 3), far);
  far->ai_flags = 7u << AIF_SHELLED_SHIFT;
  near->ai_flags = 7u << AIF_SHELLED_SHIFT;
  // One of the two is picked and would go from 7 to 8, which the field cannot hold. The checks
  // look at both, so it does not matter which one was chosen.
  gaub_pick_fire_target(h, 3);
  EXPECT_EQ((near->ai_flags & AIF_SHELLED_MASK) >> AIF_SHELLED_SHIFT, 7u);
  EXPECT_EQ((far->ai_flags & AIF_SHELLED_MASK) >> AIF_SHELLED_SHIFT, 7u);
}

TEST_F(CrewAiTest, ThreeHowitzersSpreadOverThreeTargets) {
  GAUB_UNIT* h[3];
  for (int i = 0; i < 3; ++i) h[i] = crewed(gaub(kPlayer, 4, 10 + i, 2), kGroup, kGroup);
  GUNER_UNIT* t[3];
  for (int i = 0; i < 3; ++i) t[i] = soldier(0, 8, 10 + i);
  // Two picks on one target make it count half for the third howitzer.
  int picked[3] = {};
  for (GAUB_UNIT* g : h) {
    UNIT* p = gaub_pick_fire_target(g, -1);
    // The comparison is added as 0 or 1, so each pick raises the counter of the target it chose.
    for (int i = 0; i < 3; ++i) picked[i] += p == t[i];
  }
  // A sum of 3 shows that no howitzer came back without a target; the next line then asks for at
  // least two different ones.
  EXPECT_EQ(picked[0] + picked[1] + picked[2], 3);
  EXPECT_GE((picked[0] > 0) + (picked[1] > 0) + (picked[2] > 0), 2) << "not all on one target";
}

class PostAiTest : public soldier_test::SmallClassesTest {
 protected:
  void SetUp() override {
    SmallClassesTest::SetUp();
    // This fixture has another base than CrewAiTest and sets up no zones; a test that needs some
    // draws and removes them itself.
    for (int g = 0; g < MIS_GROUP_COUNT; ++g) g_mis_groups[g] = MIS_GROUP{};
    g_misc_desc.ai_soldwaittozonemove = {4, 4};
    random_set_states(99, 1);
  }
};

TEST_F(PostAiTest, AnEmplacementCrewKeepsATargetAtSevenCellsAndLeavesAtEight) {
  MIS_GROUP& g = g_mis_groups[kGroup];
  g.mode = 3;
  g.target_group[0] = g.target_group[1] = kEnemyGroup;
  for (const int distance : {7, 8}) {
    // Cell (5, 5) with the enemy 7 or 8 cells east along the same row. The group hunts in mode 3,
    // so the distance to the target is the only thing that changes between the rounds.
    MACHINE_UNIT* m = nest(kPlayer, 5, 5, 50);
    m->crew[0].snapshot.state[0] = kGroup;
    m->mis_group = kGroup;
    GUNER_UNIT* foe = soldier(0, 5 + distance, 5);
    foe->mis_group = kEnemyGroup;
    m->ai_target = foe;
    m->ai_think(0);
    const int n = unit_orders_waiting(&m->orders);
    EXPECT_EQ(n, distance == 8 ? 1 : 0) << distance;
    delete_unit(m);
    delete_unit(foe);
  }
}

TEST_F(PostAiTest, TheEmplacementsPickDelayCountsTicks) {
  MIS_GROUP& g = g_mis_groups[kGroup];
  g.mode = 3;
  g.target_group[0] = g.target_group[1] = kEnemyGroup;
  MACHINE_UNIT* m = nest(kPlayer, 5, 5, 50);
  m->crew[0].snapshot.state[0] = kGroup;
  m->ai_pick_delay = 3;
  // Three thinks in three different phases bring the delay from 3 to 0. A delay counted in one
  // phase only would have lost a single step at most.
  for (int phase = 0; phase < 3; ++phase) m->ai_think(phase);
  EXPECT_EQ(m->ai_pick_delay, 0) << "one step per tick whatever the phase";
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

// A house unit without a site: its think reads only its places, owner and attacker.
class HouseAiTest : public CrewAiTest {
 protected:
  HOUSE_UNIT* garrisoned(int x, int y, int occupants, uint8_t crew_group) {
    // Every call starts from a fresh house in the same member and returns the same address, so a
    // test can use one house at a time and an earlier pointer now shows the new one. The house is
    // not made by create_unit, so the tests never delete it.
    house_ = HOUSE_UNIT{};
    house_.site_index = 255;
    house_.owner = kPlayer;
    house_.action = ACTION_STAND;
    house_.cell_x = int16_t(x), house_.cell_y = int16_t(y);
    for (int p = 0; p < occupants; ++p) {
      // A place counts as occupied once it has a description; its first state byte is the
      // occupant's mission group.
      house_.places[p].description = &rifle_;
      house_.places[p].state[0] = crew_group;
    }
    return &house_;
  }
  // Fire from the attacker that nobody answers.
  void shot_at(HOUSE_UNIT* h, UNIT* attacker) {
    // The attacker is set as the house's retaliation target, but nothing is set on the attacker
    // itself, so its fire counts as unanswered.
    h->retaliation_target = attacker;
    h->retaliation_damage = 5;
    h->retaliation_age = 10;
  }
  HOUSE_UNIT house_{};
};

TEST_F(HouseAiTest, UnansweredFireEmptiesTheHouseAfterElevenCycles) {
  group(kGroup, 2, 0);
  GUNER_UNIT* foe = soldier(0, 9, 9);
  HOUSE_UNIT* h = garrisoned(6, 6, 2, kGroup);
  shot_at(h, foe);
  // Phase 1 adds 3 to the pressure and phase 3 compares it with 3 x 10. After ten cycles it is 30,
  // which is not above the limit; the eleventh makes it 33 and the occupants go.
  for (int cycle = 1; cycle <= 11; ++cycle) {
    h->ai_think(1);
    EXPECT_EQ(h->ai_pressure, 3 * cycle);
    h->ai_think(3);
    EXPECT_EQ(queued(h), cycle == 11 ? 1 : 0) << cycle << ": 33 > 30 leaves";
  }
  const ORDER_ENTRY out = last_order(h);
  EXPECT_EQ(out.code, ORDER_UNLOAD);
  EXPECT_LE(cell_distance(out.arg.x(), out.arg.y(), foe->cell_x, foe->cell_y), 11) << "toward the attacker";
  EXPECT_TRUE(g_mis_groups[kGroup].point_flag & 1) << "the group is under fire";
  delete_unit(foe);
}

TEST_F(HouseAiTest, ATargetLowersThePressureAndAnsweredFireDoesNotRaiseIt) {
  group(kGroup, 2, 0);
  GUNER_UNIT* foe = soldier(0, 9, 9);
  HOUSE_UNIT* h = garrisoned(6, 6, 1, kGroup);
  shot_at(h, foe);
  // The house is still under fire, yet a place with a target takes the pressure from 5 to 4
  // instead of raising it, and that target is added to the group's members.
  h->ai_pressure = 5;
  h->place_targets[0] = foe;
  h->ai_think(1);
  EXPECT_EQ(h->ai_pressure, 4);
  EXPECT_EQ(g_mis_groups[kGroup].member_count, 1u);
  h->place_targets[0] = nullptr;
  // The target is gone again, but the attacker is now being shot at itself. That is enough to let
  // the pressure fall from 4 to 3.
  foe->retaliation_target = h;   // somebody answers the attacker
  h->ai_think(1);
  EXPECT_EQ(h->ai_pressure, 3);
  delete_unit(foe);
}

TEST_F(HouseAiTest, TheWaitSaturatesThePressureAndNobodyLeaves) {
  group(kGroup, 2, 0);
  // The limit becomes 3 x 90 = 270, more than the highest pressure of 255. The pressure reaches
  // 255 after 85 cycles and has to stay there for the remaining 35; a wrap would start it again
  // from a small value.
  g_misc_desc.ai_domwaitunload = 90;
  GUNER_UNIT* foe = soldier(0, 9, 9);
  HOUSE_UNIT* h = garrisoned(6, 6, 1, kGroup);
  shot_at(h, foe);
  for (int cycle = 0; cycle < 120; ++cycle) h->ai_think(1), h->ai_think(3);
  EXPECT_EQ(h->ai_pressure, 255) << "held, not wrapped";
  EXPECT_EQ(queued(h), 0);
  delete_unit(foe);
}

TEST_F(HouseAiTest, HoldFireBitsAndTheNoHousesBit) {
  struct Case {
    uint32_t flags;
    bool shot;
    // Bits 20 and 21 behave alike in these cases: the house holds its fire until it is shot at.
    bool hold;
  } cases[] = {{1u << 21, false, true}, {1u << 21, true, false}, {1u << 20, false, true}, {1u << 20, true, false}};
  GUNER_UNIT* foe = soldier(0, 9, 9);
  for (const Case& c : cases) {
    // The flag that the group is under fire would survive from the round before, since group()
    // does not touch it, so it is cleared here.
    group(kGroup, 2, c.flags).point_flag = 0;
    HOUSE_UNIT* h = garrisoned(6, 6, 1, kGroup);
    if (c.shot) shot_at(h, foe);
    h->ai_think(3);
    EXPECT_EQ((h->flags & UF_HOLD_FIRE) != 0, c.hold) << c.flags << " " << c.shot;
  }
  // Bit 19 sends the occupants out although nobody shoots at them and the pressure is 0.
  group(kGroup, 2, 1u << 19);
  HOUSE_UNIT* h = garrisoned(6, 6, 1, kGroup);
  h->ai_think(9);
  EXPECT_EQ(last_order(h).code, ORDER_UNLOAD) << "no houses: out";
  delete_unit(foe);
}

TEST_F(HouseAiTest, WithoutAGroupTheHouseOnlyDecays) {
  // Bit 19 would empty the house if the group were read, so an empty queue shows that the think
  // ended before looking at it.
  group(kGroup, 2, 1u << 19);
  for (const int what : {0, 1, 2, 3}) {   // nobody's, empty, group 255, group 150
    HOUSE_UNIT* h = garrisoned(6, 6, what == 1 ? 0 : 1, what == 2 ? 255 : what == 3 ? 150 : kGroup);
    if (what == 0) h->owner = UNIT_OWNER_NOBODY;
    h->ai_pressure = 4;
    // A whole round of 16 phases takes off exactly one, from 4 to 3, so the decay belongs to a
    // single phase.
    for (int phase = 0; phase < 16; ++phase) h->ai_think(phase);
    EXPECT_EQ(h->ai_pressure, 3) << what;
    EXPECT_EQ(queued(h), 0) << what;
  }
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

// The seed whose next draw has bits 16 to 23 all 0: the 1-in-256 stop.
uint32_t seed_of_rare_draw() {
  for (uint32_t seed = 1;; ++seed) {
    // The generator is left wherever the search ended, so callers have to seed it again before
    // they rely on a draw.
    random_set_states(seed, 1);
    if ((random_sync_step() >> 16 & 0xFF) == 0) return seed;
  }
}

TEST_F(CrewAiTest, APushInTheZonesStopsForARecentAttackerTheRareDrawOrAClaim) {
  group(kGroup, 2, 0);
  const uint32_t rare = seed_of_rare_draw();
  random_set_states(4711, 1);
  // Checks the assumption behind the cases with this seed: its first draw must not be the rare
  // one, or a push would stop for the wrong reason.
  ASSERT_NE(random_sync_step() >> 16 & 0xFF, 0u);
  GUNER_UNIT* foe = soldier(0, 20, 6);
  struct Case {
    const char* what;
    uint32_t seed;
    uint8_t action;
    int attack_age;   // -1 none
    bool claimed;
    int phase;
    bool stops;
    // The number of draws shows the order of the tests. A recent attacker stops the push before
    // anything is drawn, while a claimed gun still costs its draw.
    int draws;
  } cases[] = {
      {"pushed, nothing in the way", 4711, ACTION_MOVE, -1, false, 7, false, 1},
      {"pushed, the rare draw", rare, ACTION_MOVE, -1, false, 7, true, 1},
      {"pushed, a soldier comes to man it", 4711, ACTION_MOVE, -1, true, 7, true, 1},
      {"pushed, attacked 10 ticks ago: no draw", 4711, ACTION_MOVE, 10, false, 7, true, 0},
      {"pushed, attacked 64 ticks ago is not recent", 4711, ACTION_MOVE, 64, false, 7, false, 1},
      {"standing: nothing to stop", rare, ACTION_STAND, 10, true, 7, false, 0},
      {"pushed, another phase", rare, ACTION_MOVE, 10, true, 5, false, 0},
  };
  for (const Case& c : cases) {
    ATG_UNIT* g = crewed(atg(kPlayer, 6, 6, 2), kGroup, kGroup);
    g->action = c.action;
    // This order stands for the rest of the push; an empty queue after the think means that the
    // push was stopped.
    unit_push_order_xy(&g->orders, ORDER_MOVE, 8, 8);
    if (c.attack_age >= 0) g->retaliation_target = foe, g->retaliation_age = uint8_t(c.attack_age);
    if (c.claimed) g->ai_flags |= AIF_CLAIMED;
    random_set_states(c.seed, 1);
    uint32_t expected = random_sync_state();
    // The comma takes one step and then reads the state, so the result is the state after the
    // expected number of draws.
    for (int i = 0; i < c.draws; ++i) expected = (random_sync_step(), random_sync_state());
    // Working out the expected state moved the generator, so it goes back to the seed before the
    // think.
    random_set_states(c.seed, 1);
    g->ai_think(c.phase);
    EXPECT_EQ(queued(g) == 0, c.stops) << c.what;
    EXPECT_EQ(random_sync_state(), expected) << c.what;
    EXPECT_FALSE(g->ai_flags & AIF_WAIT_TRACTOR) << c.what;
    delete_unit(g);
  }
  delete_unit(foe);
}

TEST_F(CrewAiTest, TheHowitzerStopsForAnAttackerOnlyWithItsGunLoaded) {
  group(kGroup, 2, 0);
  const uint32_t rare = seed_of_rare_draw();
  GUNER_UNIT* foe = soldier(0, 20, 6);
  struct Case {
    uint8_t action;
    int16_t reload;
    // A standing howitzer turns to its attacker only when the reload time is 0. The last case is
    // still reloading but on the move, so it is the rare draw that stops it.
    bool stops;
  } cases[] = {{ACTION_STAND, 0, true}, {ACTION_STAND, 5, false}, {ACTION_MOVE, 5, true}};
  for (const Case& c : cases) {
    GAUB_UNIT* h = crewed(gaub(kPlayer, 6, 6, 2), kGroup, kGroup);
    h->action = c.action;
    h->work_timer = c.reload;
    unit_push_order_xy(&h->orders, ORDER_MOVE, 8, 8);
    h->retaliation_target = foe, h->retaliation_age = 10;
    random_set_states(rare, 1);   // with the gun reloading, a push stops only by the draw
    h->ai_think(7);
    EXPECT_EQ(queued(h) == 0, c.stops) << int(c.action) << " reload " << c.reload;
    delete_unit(h);
  }
  delete_unit(foe);
}

// Guns towed by a real van.
class TowedGunAiTest : public CrewAiTest {
 protected:
  FURG_UNIT* towing(UNIT* g, int x, int y) {
    FURG_UNIT* v = tractor(kPlayer, x, y);
    v->mis_group = kGroup;
    // The link has to be set on both sides: the van knows its gun and the gun its tractor, since
    // the gun's think gives orders to the van through it.
    v->towed_gun = g;
    static_cast<GUN_UNIT*>(g)->tractor = v;
    // A trip to a cell outside both zones, so a case can tell whether the think cleared the van's
    // earlier orders.
    unit_push_order_xy(&v->orders, ORDER_MOVE, 30, 30);
    v->action = ACTION_MOVE;
    return v;
  }
  static void unhitch(FURG_UNIT* v) {
    // Both pointers are cleared before either unit is deleted, so neither is left pointing at a
    // unit that is gone.
    static_cast<GUN_UNIT*>(v->towed_gun)->tractor = nullptr;
    v->towed_gun = nullptr;
  }
};

TEST_F(TowedGunAiTest, ATowedGunHasItsTractorStopOrSetItDownInTheZones) {
  enum Setup { NO_FRIENDS, PLAIN, UNLOADING_IN, UNLOADING_OUT, NO_CELL, HOWITZER };
  struct Case {
    const char* what;
    Setup setup;
  } cases[] = {{"no friends in the zones: the tractor stops", NO_FRIENDS},
               {"driven to a zone cell", PLAIN},
               {"already setting it down in the zones", UNLOADING_IN},
               {"setting it down outside: sent again", UNLOADING_OUT},
               {"no walkable zone cell: set down where it is", NO_CELL},
               {"a howitzer alike", HOWITZER}};
  for (const Case& c : cases) {
    // Bit 8 asks for friends in the zones and none are counted, which makes the return condition
    // fail. The case without a cell uses zone 3 instead of zone 1.
    group(kOther, 2, c.setup == NO_FRIENDS ? 1u << 8 : 0u, c.setup == NO_CELL ? 3 : 1, c.setup == NO_CELL ? 3 : 1);
    // Zone 3 is a single cell that nobody can walk on, so the search for a cell to drive to must
    // come back empty.
    if (c.setup == NO_CELL) zone_rect(3, 28, 28, 28, 28), g_map.flags[map_cell_index(28, 28)] |= CELL_IMPASSABLE;
    UNIT* g = c.setup == HOWITZER ? static_cast<UNIT*>(crewed(gaub(kPlayer, 16, 16, 2), kGroup, kOther))
                                  : static_cast<UNIT*>(crewed(atg(kPlayer, 16, 16, 2), kGroup, kOther));
    // The flag and the wait are set beforehand so that the check after the think can see them
    // cleared.
    g->ai_flags = AIF_WAIT_TRACTOR;
    static_cast<GUN_UNIT*>(g)->ai_tractor_wait = 9;
    FURG_UNIT* v = towing(g, 17, 16);
    if (c.setup == UNLOADING_IN || c.setup == UNLOADING_OUT) {
      v->clear_orders();
      v->action = ACTION_UNLOAD;
      // Cell (8, 8) is in zone 1 and (18, 18) lies between the zones. Only the first is a goal
      // worth keeping.
      v->action_arg.set_xy(c.setup == UNLOADING_IN ? 8 : 18, c.setup == UNLOADING_IN ? 8 : 18);
    }
    g->ai_think(9);
    const ORDER_ENTRY e = last_order(v);
    switch (c.setup) {
      case NO_FRIENDS:
        EXPECT_EQ(queued(v), 0) << c.what;
        EXPECT_EQ(v->action, ACTION_STAND) << c.what;
        break;
      case UNLOADING_IN:
        EXPECT_EQ(queued(v), 0) << c.what;
        EXPECT_EQ(v->action, ACTION_UNLOAD) << c.what;
        break;
      case NO_CELL:
        ASSERT_EQ(queued(v), 1) << c.what;
        EXPECT_EQ(e.code, ORDER_UNLOAD) << c.what;
        // The order names the gun's own cell (16, 16), not the van's at (17, 16).
        EXPECT_EQ(e.arg.x(), 16) << c.what;
        EXPECT_EQ(e.arg.y(), 16) << c.what;
        break;
      default:
        ASSERT_EQ(queued(v), 1) << c.what << ": the earlier orders cleared";
        EXPECT_EQ(e.code, ORDER_UNLOAD) << c.what;
        EXPECT_TRUE(ai_cell_in_zones(e.arg.x(), e.arg.y(), ZONE_PAIR{1, 1})) << c.what;
        // A queued order is worth nothing if the van refuses it, so it is also put through the
        // van's own acceptance.
        EXPECT_EQ(unit_accept_order(v, &e), 1) << c.what << ": the van takes it";
        break;
    }
    const bool waiting_again = c.setup == UNLOADING_IN;
    if (!waiting_again) {
      // After an order to the tractor only the busy flag may remain of the two: the gun no longer
      // calls for a van, because it has one.
      EXPECT_EQ(g->ai_flags & (AIF_WAIT_TRACTOR | AIF_TRACTOR_BUSY), uint32_t(AIF_TRACTOR_BUSY)) << c.what;
      EXPECT_EQ(static_cast<GUN_UNIT*>(g)->ai_tractor_wait, 0) << c.what;
    }
    unhitch(v);
    delete_unit(v);
    delete_unit(g);
    // Cell (28, 28) loses its obstacle and its zone after every case, so the later cases see the
    // plain map again.
    g_map.flags[map_cell_index(28, 28)] &= ~(CELL_IMPASSABLE | CELL_ZONE_MASK);
  }
}

TEST_F(TowedGunAiTest, AHuntingGunHasItsTractorSetItDownWhereTheTractorStands) {
  group(kGroup, 3, 0);
  for (const bool unloading : {false, true}) {
    ATG_UNIT* g = crewed(atg(kPlayer, 16, 16, 2), kGroup, kGroup);
    FURG_UNIT* v = towing(g, 17, 16);
    if (unloading) {
      v->clear_orders();
      v->action = ACTION_UNLOAD;
      // A van that is already setting the gun down keeps its own goal. The x of 20 must survive,
      // and no second order may be queued.
      v->action_arg.set_xy(20, 20);
    }
    const uint32_t before = random_sync_state();
    g->ai_think(3);
    EXPECT_EQ(random_sync_state(), before) << "nothing else happens";
    if (unloading) {
      EXPECT_EQ(queued(v), 0);
      EXPECT_EQ(v->action_arg.x(), 20);
    } else {
      ASSERT_EQ(queued(v), 1);
      EXPECT_EQ(last_order(v).code, ORDER_UNLOAD);
      // Here the goal is the van's cell (17, 16), unlike the case without a zone cell above, where
      // it is the gun's.
      EXPECT_EQ(last_order(v).arg.x(), 17);
      EXPECT_EQ(last_order(v).arg.y(), 16);
    }
    EXPECT_EQ(queued(g), 0) << "the crew stays";
    unhitch(v);
    delete_unit(v);
    delete_unit(g);
  }
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

TEST_F(CrewAiTest, TheFirstEligibleHostOfTheSquareWinsAndOnlyABusySoldierClearsItsOrders) {
  group(kGroup, 2, 0);
  for (const bool busy : {false, true}) {
    GUNER_UNIT* s = ours(8, 8);
    ATG_UNIT* a = crewed(atg(kPlayer, 10, 8, 0), kGroup, kGroup);
    ATG_UNIT* b = crewed(atg(kPlayer, 8, 9, 0), kGroup, kGroup);
    UNIT* first = nullptr;
    // Works out the expected host from the same list the search uses. The gun at (8, 9) is nearer
    // than the one at (10, 8), but the place in the list decides, not the distance. Other units in
    // the square are passed over.
    for (UNIT* h = units_near_cell(s->cell_x, s->cell_y, 6); h && !first; h = h->collection_link)
      if (h == a || h == b) first = h;
    ASSERT_NE(first, nullptr);
    unit_push_order_xy(&s->orders, ORDER_MOVE, 9, 9);
    if (busy) s->action = ACTION_MOVE;
    s->ai_think(5);
    EXPECT_TRUE(entering(s, first)) << "the first in the square's order";
    EXPECT_TRUE(first->ai_flags & AIF_CLAIMED);
    EXPECT_FALSE((first == a ? b : a)->ai_flags & AIF_CLAIMED);
    // The busy soldier is left with the order to enter alone; the standing one has its old move
    // and the new order behind it.
    EXPECT_EQ(queued(s), busy ? 1 : 2) << (busy ? "a busy soldier drops its orders" : "a standing one keeps them");
    for (UNIT* u : {static_cast<UNIT*>(s), static_cast<UNIT*>(a), static_cast<UNIT*>(b)}) delete_unit(u);
  }
}

TEST_F(CrewAiTest, AHuntingSoldierNearItsTargetEntersOnlyHostsWithinNineCellsOfIt) {
  group(kGroup, 3, 0);
  struct Case {
    int gun_y;
    bool entered;
  } cases[] = {{8, true}, {4, false}};   // 6 and 10 cells from the target
  for (const Case& c : cases) {
    GUNER_UNIT* s = ours(6, 6);
    GUNER_UNIT* foe = soldier(0, 6, 14);
    foe->mis_group = kEnemyGroup;
    s->ai_target = foe;
    ATG_UNIT* g = crewed(atg(kPlayer, 6, c.gun_y, 0), kGroup, kGroup);
    s->ai_think(5);
    EXPECT_EQ(entering(s, g), c.entered) << "gun at y " << c.gun_y;
    for (UNIT* u : {static_cast<UNIT*>(s), static_cast<UNIT*>(foe), static_cast<UNIT*>(g)}) delete_unit(u);
  }
}

TEST_F(CrewAiTest, AHuntingSoldierOnItsWayInStillPicksATargetInPhaseThree) {
  group(kGroup, 3, 0);
  GUNER_UNIT* foe = soldier(0, 20, 20);
  foe->mis_group = kEnemyGroup;
  for (const uint8_t start_delay : {1, 2}) {
    GUNER_UNIT* s = ours(6, 6);
    ATG_UNIT* g = crewed(atg(kPlayer, 9, 6, 0), kGroup, kGroup);
    s->action = ACTION_ENTER;
    s->target = g;
    // Phase 3 picks a target at a delay of 1 and not at 2. In both rounds the soldier stays on its
    // way and its host stays claimed.
    s->ai_start_delay = start_delay;
    s->ai_think(3);
    EXPECT_EQ(s->action, ACTION_ENTER);
    EXPECT_TRUE(g->ai_flags & AIF_CLAIMED);
    EXPECT_EQ(s->ai_target, start_delay == 1 ? foe : nullptr) << "start delay " << int(start_delay);
    delete_unit(s);
    delete_unit(g);
  }
  delete_unit(foe);
}

TEST_F(CrewAiTest, AGunOutsideItsZonesWaitsWithoutCallingWhileTheReturnConditionFails) {
  group(kOther, 2, 1u << 8);   // return only with friends in the zones: there are none
  ATG_UNIT* g = crewed(atg(kPlayer, 16, 6, 2), kGroup, kOther);
  // Thirty cycles are more than the 25 after which a gun is pushed or given up, so the wait at 0
  // shows that it was never counted.
  for (int cycle = 0; cycle < 30; ++cycle) g->ai_think(6);
  EXPECT_EQ(queued(g), 0) << "neither pushed nor given up";
  EXPECT_FALSE(g->ai_flags & AIF_WAIT_TRACTOR) << "no van is called";
  EXPECT_EQ(g->ai_tractor_wait, 0);
  // Being pushed back, it stops once the condition fails.
  g->action = ACTION_MOVE;
  // The goal lies in zone 1, which makes this move a return; a failed condition then has to end
  // it.
  g->action_arg.set_xy(8, 8);
  unit_push_order_xy(&g->orders, ORDER_MOVE, 8, 8);
  g->ai_think(6);
  EXPECT_EQ(queued(g), 0);
  EXPECT_EQ(g->action, ACTION_STAND);
  // With friends there it pushes on.
  g_census_zone_counts[kPlayer][1] = 1;
  g->action = ACTION_MOVE;
  g->action_arg.set_xy(8, 8);
  unit_push_order_xy(&g->orders, ORDER_MOVE, 8, 8);
  g->ai_think(6);
  EXPECT_EQ(queued(g), 1);
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

TEST_F(PostAiTest, ALeavingEmplacementCrewDropsItsOrdersAndGetsOutBesideIt) {
  MIS_GROUP& g = g_mis_groups[kGroup];
  g.mode = 7;   // no emplacement mode: the crew leaves
  MACHINE_UNIT* m = nest(kPlayer, 8, 8, 50);
  m->crew[0].snapshot.state[0] = kGroup;
  unit_push_order_xy(&m->orders, ORDER_ATTACK_POINT, 300, 300);
  m->ai_think(0);
  ASSERT_EQ(unit_orders_waiting(&m->orders), 1);
  // Reads the head of the queue rather than its end: the crew can only get out first if the attack
  // order before it is gone.
  const ORDER_ENTRY& e = m->orders.entries[m->orders.head];
  EXPECT_EQ(e.code, ORDER_UNLOAD);
  EXPECT_LE(std::abs(e.arg.x() - 8), 1);
  EXPECT_LE(std::abs(e.arg.y() - 8), 1);
}

TEST_F(HouseAiTest, LeavingOccupantsKeepTheHousesOrdersAndGetOutWithinThree) {
  group(kGroup, 2, 1u << 19);
  HOUSE_UNIT* h = garrisoned(10, 10, 1, kGroup);
  unit_push_order_xy(&h->orders, ORDER_ATTACK_POINT, 300, 300);
  h->ai_think(9);
  // The attack order stays in front and the unloading is added behind it, unlike the emplacement
  // in the test above, which drops its orders.
  ASSERT_EQ(queued(h), 2) << "no clear_orders";
  const ORDER_ENTRY out = last_order(h);
  EXPECT_EQ(out.code, ORDER_UNLOAD);
  EXPECT_LE(std::abs(out.arg.x() - 10), 3);
  EXPECT_LE(std::abs(out.arg.y() - 10), 3);
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

TEST_F(HouseAiTest, UnderPressureTheOccupantsHeadForTheGroupElseTheAttackerElseStayBeside) {
  GUNER_UNIT* foe = soldier(0, 24, 8);
  struct Case {
    const char* what;
    bool members, attacker;
    int near_x, near_y, within;
  } cases[] = {{"the group's point", true, true, 20, 20, 7},
               {"the attacker", false, true, 24, 8, 7},
               {"beside the house", false, false, 6, 6, 3}};
  for (const Case& c : cases) {
    MIS_GROUP& g = group(kGroup, 2, 0);
    // Written in every round, since group() keeps the count of the round before.
    g.member_count = c.members ? 3 : 0;
    g.point_x = 20, g.point_y = 20;
    HOUSE_UNIT* h = garrisoned(6, 6, 1, kGroup);
    if (c.attacker) shot_at(h, foe);
    // Starts just above the limit, so the first think in phase 3 empties the house without the
    // eleven cycles of fire.
    h->ai_pressure = 31;   // above 3 x 10
    h->ai_think(3);
    ASSERT_EQ(queued(h), 1) << c.what;
    const ORDER_ENTRY out = last_order(h);
    EXPECT_EQ(out.code, ORDER_UNLOAD) << c.what;
    EXPECT_LE(std::abs(out.arg.x() - c.near_x), c.within) << c.what;
    EXPECT_LE(std::abs(out.arg.y() - c.near_y), c.within) << c.what;
  }
  delete_unit(foe);
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

TEST_F(CrewAiTest, AStoppedCommandCarIsEnteredAMovingOneNever) {
  // Declared outside the loop, so the description outlives both cars made from it.
  vehicle_test::VEHICLE_DESC_OF<JEEP_DESC> jeep_desc{"jeep", "jeep"};
  jeep_desc.stock = 4;
  group(kGroup, 2, 0);
  for (const bool moving : {false, true}) {
    GUNER_UNIT* s = ours(16, 16);   // outside the zones: only cars are looked for
    UNIT* car = create_unit(&jeep_desc, kPlayer);
    const PLACEMENT_RECORD r{kGroup, 0, 100, 0, {10, 50}, 17 * 32 + 15, 16 * 32 + 15, 0};
    car->place(&r);
    car->put_on_map();
    car->team_sight = 0x0F;
    if (moving) car->flags |= UF_MOVING;
    s->ai_think(5);
    EXPECT_EQ(entering(s, car), !moving) << (moving ? "moving" : "stopped");
    // A moving car must not be claimed either; otherwise it would be kept from others although
    // nobody is coming.
    EXPECT_EQ((car->ai_flags & AIF_CLAIMED) != 0, !moving);
    delete_unit(s);
    delete_unit(car);
  }
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

TEST_F(CrewAiTest, TheHowitzersBestValueMustExceedTen) {
  // A preference of -255 leaves 1/512 of each value: 25 at 160 pixels, 5 at 192.
  const int32_t type = rifle_.target_type;
  // The type is used as an index into the preferences, so a negative one must end the test here.
  ASSERT_GE(type, 0);
  gaub_desc_.attack_pref[type] = -255;
  for (const int cells : {5, 6}) {
    GAUB_UNIT* h = crewed(gaub(kPlayer, 4, 15, 2), kGroup, kGroup);
    GUNER_UNIT* t = soldier(0, 4 + cells, 15);
    // At five cells the reduced value is still above 10 and the target is taken. At six cells it
    // is not, so nothing is picked and no order is queued, though the enemy is in range.
    EXPECT_EQ(gaub_pick_fire_target(h, -1), cells == 5 ? t : nullptr) << cells * 32 << " pixels";
    EXPECT_EQ(queued(h), cells == 5 ? 1 : 0);
    delete_unit(h);
    delete_unit(t);
  }
  // Gives the description back its neutral preference once both distances have been tried.
  gaub_desc_.attack_pref[type] = 0;
}

}  // namespace
}  // namespace crew_ai_test

namespace crew_ai_test {
namespace {

TEST_F(PostAiTest, TheEmplacementCrewStaysOrLeavesByModeZoneAndBitSeven) {
  // Cell (6, 6) is inside this zone and (14, 6) outside.
  zone_rect(1, 4, 4, 9, 9);
  struct Case {
    const char* what;
    uint8_t mode;
    uint32_t flags;
    int x;               // the emplacement's cell (x, 6): 6 in zone 1, 14 outside
    // Only bit 7 makes this group matter: it sends out a crew that is not of the emplacement's own
    // group, while the same crew in its own emplacement stays.
    uint8_t post_group;  // the emplacement's own group; its crew is of kGroup
    bool leaves;
  } cases[] = {
      {"mode 2 in the zones", 2, 0, 6, kGroup, false},
      {"mode 2 outside", 2, 0, 14, kGroup, true},
      {"mode 4 stays anywhere", 4, 0, 14, kGroup, false},
      {"mode 5 is not the emplacement's", 5, 0, 6, kGroup, true},
      {"bit 7, a crew of another group", 2, 1u << 7, 6, kOther, true},
      {"bit 7, the emplacement's own crew", 2, 1u << 7, 6, kGroup, false},
  };
  for (const Case& c : cases) {
    MIS_GROUP& g = g_mis_groups[kGroup];
    // Clears what the round before left in the record, so each case depends on its own mode and
    // flags alone.
    g = MIS_GROUP{};
    g.mode = c.mode, g.flags = c.flags;
    g.zone[0] = g.zone[1] = 1;
    MACHINE_UNIT* m = nest(kPlayer, c.x, 6, 50);
    m->crew[0].snapshot.state[0] = kGroup;
    m->mis_group = c.post_group;
    m->ai_think(0);
    EXPECT_EQ(unit_orders_waiting(&m->orders), c.leaves ? 1 : 0) << c.what;
    if (c.leaves) {
      EXPECT_EQ(m->orders.entries[m->orders.head].code, ORDER_UNLOAD) << c.what;
    }
    delete_unit(m);
  }
  // The fixture does not remove zones, so the test takes its bits out of the map and has the zone
  // records computed again.
  for (uint32_t& f : g_map.flags) f &= ~CELL_ZONE_MASK;
  for (int z = 0; z < MAP_ZONE_RECORDS; ++z) compute_zone_extents(map_zone(uint32_t(z)));
}

}  // namespace
}  // namespace crew_ai_test
