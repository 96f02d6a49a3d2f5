// The thinks of the computer player's supply vans and engineer trucks, on the real classes:
// vans with real anti-tank guns that wait for a tractor, engineers with a damaged bridge
// and crossing sites of their work zone.
#include "ai_fixture.h"
#include "engine/maths/random.h"
#include "tests/units/classes/gun_fixture.h"
#include "tests/units/classes/truck_fixture.h"
#include "units/ai/van_engineer_links.h"
#include "units/classes/guns/gun_units.h"
#include "world/land/buildings/building_sites.h"
#include "world/players/players.h"

namespace ai_test {
namespace {

constexpr uint8_t kGroup = 1, kEnemyGroup = 3;

class VanEngineerAiTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    computer_on_two_zones(2024);
    rifle_.health = 20;
    // The gun's crew type is the same rifle description that gun() puts aboard.
    atg_desc_.crew = &rifle_;
    atg_desc_.weapon.shot = &shot_;
    atg_desc_.weapon.range = {200, 0};
    atg_desc_.weapon.ammo_per_shot = 1;
    // The tanks take repairs from an engineer's first counter.
    tank_desc_.refill_time[2] = 2 * 256;
    tank_desc_.refill_cost[2] = 1;
  }
  void TearDown() override {
    // Bridge records and the building map are globals. A record left in use would move the next
    // bridge() on from site 0, while a test reads record 0 directly.
    for (int site = 0; site < BRIDGE_SITES; ++site) *bridge_site_record(site) = BRIDGE_SITE{0, 0, 0, 0, 0, -1, 0};
    std::memset(g_map.buildings, 0, sizeof g_map.buildings);
    AiTest::TearDown();
  }
  FURG_UNIT* van(int x, int y, uint8_t g = kGroup) { return place_unit<FURG_UNIT>(&furg_desc_, 2, x, y, g); }
  GRUZ_UNIT* engineer(int x, int y, uint8_t g = kGroup) {
    GRUZ_UNIT* t = place_unit<GRUZ_UNIT>(&gruz_desc_, 2, x, y, g);
    // The truck's own scan wait is cleared here; it is a different counter from ai.ai_scan_delay,
    // which the tests set themselves.
    t->scan_delay = 0;
    return t;
  }
  // A two-crew anti-tank gun of the group that waits for a tractor (crew places n).
  ATG_UNIT* gun(int x, int y, uint8_t g = 5, int player = 2, int crew = 2) {
    auto* u = static_cast<ATG_UNIT*>(create_unit(&atg_desc_, player));
    // The record takes map pixels: a cell is 32 wide, so cell 14 becomes 14 * 32 + 15 = 463, about
    // its middle.
    const PLACEMENT_RECORD r{g, 0, 100, 0, {10, 10}, x * 32 + 15, y * 32 + 15, 0};
    u->place(&r);
    // Manned before it goes on the map, where an unmanned gun passes to nobody.
    for (int i = 0; i < crew; ++i) {
      const PERCENT_RECORD p{g, 100, 100, 0, 0};
      u->add_contained(&p, &rifle_);
    }
    u->put_on_map();
    u->team_sight = 0x0F;
    // The van's search passes over a gun without this flag, as the NO_WAIT case shows.
    u->ai_flags |= AIF_WAIT_TRACTOR;
    return u;
  }
  units_test::TEST_UNIT* target(int player, int x, int y, uint8_t g = kEnemyGroup) {
    return place_unit<units_test::TEST_UNIT>(&target_desc_, player, x, y, g);
  }
  // A bridge of the site table on the cell, damaged (state 3) when asked.
  static void bridge(int x, int y, bool damaged) {
    int site = 0;
    while (bridge_site_used(site)) ++site;
    *bridge_site_record(site) =
        BRIDGE_SITE{int16_t(x * 32), int16_t(y * 32), int16_t(damaged ? 0 : 1), uint8_t(damaged ? 3 : 1), 3, 0, 0};
    // The map stores the site number plus one, so that site 0 can be told from a cell without a
    // building.
    g_map.buildings[map_cell_index(x, y)] = uint8_t(site + 1);
  }

  truck_test::FURG_TEST_DESC furg_desc_{"van"};
  truck_test::GRUZ_TEST_DESC gruz_desc_{"engineer"};
  gun_test::ATG_TEST_DESC atg_desc_{"atg"};
  soldier_test::RIFLE_DESC rifle_{"rifle"};
  units_test::TEST_DESC target_desc_{"target"};
};

// --- Van ---

TEST_F(VanEngineerAiTest, AVanUnderFireWhileTowingDropsItsGunWhereTheGunStands) {
  group(kGroup, 7, 0, 1, 2);
  struct Case {
    int gun_x, gun_y;
    // The age tells how old the attack is: at 0 and 10 the van still reacts, at 64 it no longer
    // does.
    uint8_t age;
    bool drops;
    bool at_gun;
  } cases[] = {{14, 15, 10, true, true}, {3, 15, 10, true, false}, {14, 28, 0, true, false}, {14, 15, 64, false, false}};
  for (const Case& c : cases) {
    FURG_UNIT* v = van(14, 14);
    ATG_UNIT* towed = gun(14, 15);
    v->towed_gun = towed;
    // Only the gun's cell numbers change, which makes it look left behind while it is still
    // hooked. At (14, 15) it is beside the van and the unload goes to its cell; at (3, 15) or (14,
    // 28) it is too far off and the van unloads on its own cell.
    towed->cell_x = int16_t(c.gun_x), towed->cell_y = int16_t(c.gun_y);
    v->retaliation_target = target(0, 20, 14);
    v->retaliation_age = c.age;
    v->ai_think(8);
    ASSERT_EQ(queued(v), c.drops ? 1 : 0) << c.gun_x << "," << c.gun_y << " age " << int(c.age);
    if (c.drops) {
      const ORDER_ENTRY e = last_order(v);
      EXPECT_EQ(e.code, ORDER_UNLOAD);
      EXPECT_EQ(e.arg.x(), c.at_gun ? c.gun_x : 14);
      EXPECT_EQ(e.arg.y(), c.at_gun ? c.gun_y : 14);
    }
    EXPECT_EQ(v->ai.ai_scan_delay, 0) << "a towing van searches nothing";
    // The gun gets back the cell it was placed on before it is deleted.
    towed->cell_x = 14, towed->cell_y = 15;
    // The link is cut first, so that the van is not deleted with a gun still in tow.
    v->towed_gun = nullptr;
    delete_units();
  }
}

TEST_F(VanEngineerAiTest, TheGunSearchRatesDistanceAndBusyGunsAndFiltersTheOthers) {
  enum Setup { PLAIN, BUSY_TIE, TOO_FAR, HOOKED, NO_TRAILER, ENTERING, OTHER_OWNER, NO_WAIT, GROUPS_FAR, TOWING };
  struct Case {
    Setup setup;
    int winner;   // index of the gun that wins, -1 none
  } cases[] = {{PLAIN, 1},       {BUSY_TIE, 1}, {TOO_FAR, -1},    {HOOKED, -1},   {NO_TRAILER, -1},
               {ENTERING, -1},   {OTHER_OWNER, -1}, {NO_WAIT, -1}, {GROUPS_FAR, 0}, {TOWING, -1}};
  for (const Case& c : cases) {
    // Bit 5 needs groups to look for, here 6 and 7. The other cases leave the bit clear, and their
    // guns are of group 5.
    group(kGroup, 7, c.setup == GROUPS_FAR ? uint32_t(AIG_FETCH_TARGET_GROUPS) : 0u, 1, 2, 6, 7);
    // The type is shared by all vans of the test, so the trailer is set anew for each case.
    furg_desc_.trailer = c.setup == NO_TRAILER ? 0 : 1;
    FURG_UNIT* v = van(4, 4);
    std::vector<ATG_UNIT*> guns;
    switch (c.setup) {
      case PLAIN: guns = {gun(14, 4), gun(10, 4)}; break;   // the nearer of two free guns
      case BUSY_TIE:   // busy at 2 cells rates 22 like free at 10: the first found (the newer) wins
        guns = {gun(6, 4), gun(14, 4)};
        guns[0]->ai_flags |= AIF_TRACTOR_BUSY;
        break;
      // The gun is 23 cells away on both axes and fails on distance alone; the same cell wins in
      // GROUPS_FAR.
      case TOO_FAR: guns = {gun(27, 27)}; break;
      case HOOKED:   // another van tows it already
        guns = {gun(8, 4)};
        guns[0]->tractor = van(9, 6);
        break;
      case NO_TRAILER: guns = {gun(8, 4)}; break;
      case ENTERING:
        guns = {gun(8, 4)};
        guns[0]->action = ACTION_ENTER;
        break;
      case OTHER_OWNER: guns = {gun(8, 4, 5, 3)}; break;
      case NO_WAIT:
        guns = {gun(8, 4)};
        guns[0]->ai_flags = 0;
        break;
      // The gun of group 7 wins from 23 cells away although one of group 5 waits four cells from
      // the van. The bit therefore lifts the distance limit and also narrows the search to the
      // target groups.
      case GROUPS_FAR: guns = {gun(27, 27, 7), gun(8, 4, 5)}; break;   // bit 5: the target groups' guns, any distance
      case TOWING:   // the van of a mode-7 group that tows already looks for nothing
        guns = {gun(8, 4)};
        // This gun is left out of the list, so the checks below look only at the free one.
        v->towed_gun = gun(4, 5);
        break;
    }
    // The guns are set moving so that the stop ordered for the winner can be seen. An entering gun
    // keeps its action, since that is what its case is about.
    for (ATG_UNIT* g : guns)
      if (g->action != ACTION_ENTER) g->action = ACTION_MOVE;
    v->ai_think(8);
    if (c.winner < 0) {
      EXPECT_EQ(queued(v), 0) << int(c.setup);
      // A search that ends without an order must not leave a gun marked, or other vans would rate
      // it as taken.
      for (ATG_UNIT* g : guns) EXPECT_FALSE(g->ai_flags & AIF_TRACTOR_BUSY) << int(c.setup);
    } else {
      ASSERT_EQ(queued(v), 1) << int(c.setup);
      ATG_UNIT* w = guns[size_t(c.winner)];
      EXPECT_EQ(last_order(v).code, ORDER_SERVE);
      EXPECT_EQ(last_order(v).arg.unit(), w);
      // The mark makes the gun rate worse for the next van that searches, as in BUSY_TIE.
      EXPECT_TRUE(w->ai_flags & AIF_TRACTOR_BUSY);
      EXPECT_EQ(w->action, ACTION_STAND) << "a moving gun stops for its tractor";
      // The queued order is handed to the real class, because an order that the van refuses would
      // leave the gun marked and waiting.
      EXPECT_EQ(unit_accept_order(v, &v->orders.entries[v->orders.head]), 1) << "the real van takes the order";
    }
    // The links on both sides are cleared before the units are deleted, so that none is removed
    // while another still points to it.
    v->towed_gun = nullptr;
    for (ATG_UNIT* g : guns) g->tractor = nullptr;
    delete_units();
  }
  furg_desc_.trailer = 1;
}

TEST_F(VanEngineerAiTest, AVanWithPassengersDropsThemFirstInModeSeven) {
  group(kGroup, 7, 0, 1, 2);
  FURG_UNIT* v = van(14, 14);
  // A waiting gun two cells away would be fetched at once by an empty van, which makes the unload
  // a real choice.
  ATG_UNIT* g = gun(16, 14);
  v->passengers[0] = UNIT_SNAPSHOT{&rifle_, 20, {20, 30}, 0, {kGroup, 0}};
  // Slot and count are set together; the snapshot alone would not agree with the number aboard.
  v->passenger_count = 1;
  v->ai_think(8);
  ASSERT_EQ(queued(v), 1);
  const ORDER_ENTRY e = last_order(v);
  EXPECT_EQ(e.code, ORDER_UNLOAD);
  // The unload point may be moved from the van's cell, but by no more than three cells on each
  // axis.
  EXPECT_LE(std::abs(e.arg.x() - 14), 3);
  EXPECT_LE(std::abs(e.arg.y() - 14), 3);
  EXPECT_FALSE(g->ai_flags & AIF_TRACTOR_BUSY);
  EXPECT_EQ(v->ai.ai_scan_delay, 0) << "no search";
}

TEST_F(VanEngineerAiTest, AVanInModeEightGoesBackToItsZonesWithAMove) {
  group(kGroup, 8, 0, 1, 2);
  FURG_UNIT* v = van(14, 14);
  // Cell (14, 14) lies in neither zone, which is why phase 6 has something to do.
  v->ai_think(6);
  ASSERT_EQ(queued(v), 1);
  EXPECT_EQ(last_order(v).code, ORDER_MOVE) << "the van never asks for an attack-move";
  // Either zone of the pair will do for a van, whereas an engineer goes back to the first one.
  EXPECT_TRUE(ai_cell_in_zones(last_order(v).arg.x(), last_order(v).arg.y(), ZONE_PAIR{1, 2}));
}

TEST_F(VanEngineerAiTest, AVanInModeEightDropsItsPassengersAndWandersInItsZones) {
  struct Case {
    const char* what;
    uint32_t flags;
    bool passenger;
    // Each job belongs to one phase: unloading to 5, the return to the zones to 6, wandering to 7.
    // The last case has both a passenger and the wander bit and still gets no order in phase 6.
    int phase;
    uint8_t order;   // 0 none
  } cases[] = {{"passengers out in phase 5", 0, true, 5, ORDER_UNLOAD},
               {"nobody aboard", 0, false, 5, 0},
               {"a wander in phase 7 with bit 0", AIG_WANDER, false, 7, ORDER_MOVE},
               {"no wander without bit 0", 0, false, 7, 0},
               {"in the zones phase 6 does nothing", AIG_WANDER, true, 6, 0}};
  for (const Case& c : cases) {
    group(kGroup, 8, c.flags, 1, 2);
    FURG_UNIT* v = van(8, 8);
    // The comma keeps both assignments under the if, so a van without a passenger keeps a count of
    // zero.
    if (c.passenger) v->passengers[0] = UNIT_SNAPSHOT{&rifle_, 20, {20, 30}, 0, {kGroup, 0}}, v->passenger_count = 1;
    v->ai_think(c.phase);
    ASSERT_EQ(queued(v), c.order ? 1 : 0) << c.what;
    if (c.order) {
      const ORDER_ENTRY e = last_order(v);
      EXPECT_EQ(e.code, c.order) << c.what;
      // An unload has to stay near the van, while a wander may end anywhere in either zone.
      if (c.order == ORDER_UNLOAD) {
        EXPECT_LE(std::abs(e.arg.x() - 8), 3) << c.what;
        EXPECT_LE(std::abs(e.arg.y() - 8), 3) << c.what;
      } else {
        EXPECT_TRUE(ai_cell_in_zones(e.arg.x(), e.arg.y(), ZONE_PAIR{1, 2})) << c.what;
      }
    }
    delete_units();
  }
}

TEST_F(VanEngineerAiTest, AnEscortingVanPicksATowedGunOfTheTargetGroupsFirst) {
  // Both target groups are the same one, and its members here belong to the van's own side, so the
  // van has units to escort.
  group(kGroup, 7, AIG_ESCORT, 1, 2, kEnemyGroup, kEnemyGroup);
  FURG_UNIT* v = van(8, 8);
  target(2, 20, 20);
  ATG_UNIT* towgun = gun(22, 22, kEnemyGroup);
  // Without the waiting flag the fetch search ignores this gun, so the van can come to it only
  // through the escort.
  towgun->ai_flags = 0;
  // Members are created before and after the gun, so neither the oldest nor the newest unit of the
  // group is the right answer.
  target(2, 21, 20);
  // Phase 8 only chooses the target; the drive towards it is ordered in phase 6.
  v->ai_think(8);
  EXPECT_EQ(v->ai_target, towgun);
  v->ai_think(6);
  ASSERT_EQ(queued(v), 1) << "far: it drives to the target";
  EXPECT_EQ(last_order(v).code, ORDER_MOVE);
}

TEST_F(VanEngineerAiTest, AnImmobileOrBusyVanThinksNothing) {
  group(kGroup, 8, 0, 1, 2);
  for (const uint8_t action : {ACTION_SERVE, ACTION_PICK_UP, ACTION_UNLOAD, ACTION_STAND}) {
    FURG_UNIT* v = van(14, 14);
    v->action = action;
    // Only the standing van is made immobile, so each of the four passes has a single reason to
    // stay idle.
    v->immobile = action == ACTION_STAND;
    // The same van in the same mode, cell and phase gets a move when it is free, so an empty queue
    // here comes from its state.
    v->ai_think(6);
    EXPECT_EQ(queued(v), 0) << int(action);
    delete_units();
  }
}

// --- Engineer truck ---

TEST_F(VanEngineerAiTest, TheEngineerHoldsFireOnEveryCallAndKeepsOrStopsItsWorkByTheBits) {
  // Each kind of work is protected by its own bit: the bridge bit does not save a building job,
  // nor the build bit a repair. Serving a unit goes on whatever the bits are.
  struct Case {
    uint8_t action;
    uint32_t flags;
    bool stops;
  } cases[] = {{ACTION_SERVE_UNIT, 0, false},
               {ACTION_SERVE_UNIT, AIG_REPAIR_BRIDGES | AIG_BUILD, false},
               {ACTION_REPAIR_BRIDGE, 0, true},
               {ACTION_REPAIR_BRIDGE, AIG_REPAIR_BRIDGES, false},
               {ACTION_REPAIR_BRIDGE, AIG_BUILD, true},
               {ACTION_BUILD, 0, true},
               {ACTION_BUILD, AIG_BUILD, false},
               {ACTION_BUILD, AIG_REPAIR_BRIDGES, true}};
  for (const Case& c : cases) {
    group(kGroup, 0, c.flags, 1, 2);
    GRUZ_UNIT* t = engineer(8, 8);
    // The flag is cleared first, so that only the think can have set it again.
    t->flags &= uint16_t(~UF_HOLD_FIRE);
    t->action = c.action;
    // A stop empties the queue, so this waiting move shows whether the work was broken off.
    unit_push_order_xy(&t->orders, ORDER_MOVE, 9, 9);
    t->ai_think(3);
    EXPECT_TRUE(t->flags & UF_HOLD_FIRE);
    EXPECT_EQ(queued(t), c.stops ? 0 : 1) << int(c.action) << " flags " << c.flags;
    delete_units();
  }
}

TEST_F(VanEngineerAiTest, AnEngineerAwayFromHomeRepairsTheBridgeUnderItAndGoesHome) {
  group(kGroup, 9, AIG_REPAIR_BRIDGES, 1, 2);
  GRUZ_UNIT* t = engineer(20, 20);   // in its work zone
  bridge(20, 20, false);
  // Several cycles are run so that a repair that merely comes late would show up too.
  for (int cycle = 0; cycle < 3; ++cycle) t->ai_think(7);
  EXPECT_EQ(queued(t), 0) << "a sound bridge";
  // State 3 is the damaged state that bridge() writes; nothing else about the bridge changes
  // between the two checks.
  bridge_site_record(0)->state = 3;
  t->ai_think(7);
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).code, ORDER_REPAIR_BRIDGE);
  ASSERT_EQ(unit_accept_order(t, &t->orders.entries[t->orders.head]), 1);
  EXPECT_EQ(t->action, ACTION_REPAIR_BRIDGE);

  // The accepted repair is dropped, so that the second half starts with a free truck and an empty
  // queue.
  t->clear_orders();
  group(kGroup, 9, 0, 1, 2);
  t->ai_think(7);
  EXPECT_EQ(queued(t), 0) << "without bit 3 it leaves bridges alone";
  // Phase 7 looks after the bridge under the truck and phase 6 sends it home, so the two are
  // checked one after the other.
  t->ai_think(6);
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).code, ORDER_MOVE);
  EXPECT_EQ(cell_zone(last_order(t).arg.x(), last_order(t).arg.y()), 1) << "home is the first zone";
}

TEST_F(VanEngineerAiTest, AnEngineerGivesUpAMoveThatLeadsNowhereUseful) {
  group(kGroup, 9, AIG_RETURN_WITH_FRIENDS, 1, 2);
  g_census_zone_counts[2][1] = 1;
  struct Case {
    int dest_x, dest_y;
    // The truck starts outside both zones. It gives up a move into the work zone or to a cell of
    // neither zone, and keeps one that leads to its home zone.
    bool gives_up;
  } cases[] = {{20, 20, true}, {14, 14, true}, {8, 8, false}};
  for (const Case& c : cases) {
    GRUZ_UNIT* t = engineer(15, 15);
    // The move is written straight into the action and its argument, so the think finds a truck
    // already under way with nothing queued.
    t->action = ACTION_MOVE;
    t->action_arg.set_xy(int16_t(c.dest_x), int16_t(c.dest_y));
    t->ai_think(6);
    EXPECT_EQ(t->action == ACTION_STAND, c.gives_up) << c.dest_x;
    delete_units();
  }
}

TEST_F(VanEngineerAiTest, AtHomeTheEngineerSendsItselfToTheFirstDamagedBridgeOfItsWorkZone) {
  g_mission_points[0] = {8, 8};     // home zone: not a work point
  g_mission_points[1] = {19, 19};   // work zone, a sound bridge
  g_mission_points[2] = {21, 21};   // work zone, a damaged bridge
  // The bridge at home is damaged too, so only its zone can rule it out; the sound one is ruled
  // out by its state.
  bridge(8, 8, true);
  bridge(19, 19, false);
  bridge(21, 21, true);
  group(kGroup, 9, AIG_REPAIR_BRIDGES, 1, 2);
  GRUZ_UNIT* t = engineer(8, 9);
  // A wait of 1 runs out in this think, so the search takes place.
  t->ai.ai_scan_delay = 1;
  t->ai_think(6);
  ASSERT_EQ(queued(t), 1);
  // From home the truck is only sent to the bridge. The repair is ordered once it stands there, in
  // a phase 7 think.
  EXPECT_EQ(last_order(t).code, ORDER_MOVE);
  EXPECT_EQ(last_order(t).arg.x(), 21);
  EXPECT_EQ(last_order(t).arg.y(), 21);
}

TEST_F(VanEngineerAiTest, AtHomeTheEngineerDrawsOnlyAtCrossingsAndOrdersAPontoonOnTheCoin) {
  g_mission_points[0] = {8, 8};     // home zone: not a work point
  g_mission_points[1] = {19, 19};   // work zone, no crossing
  g_mission_points[2] = {20, 20};   // work zone, a crossing site
  g_mission_points[3] = {21, 21};   // work zone, a crossing site
  // Bit 16 marks a crossing. The home point gets it as well, so that only its zone excludes it,
  // and point 1 stays without it.
  for (int i : {0, 2, 3}) g_map.flags[map_cell_index(g_mission_points[i].x, g_mission_points[i].y)] |= 1u << 16;
  // The pontoon costs 5, so a stock of 5 in ammunition[1] is just enough and 4 is not.
  gruz_desc_.build_cost[2] = 5;
  struct Case {
    uint32_t flags;
    uint16_t stock;
    uint8_t scan_delay;
    bool works;
  } cases[] = {{AIG_BUILD, 5, 1, true},          {AIG_BUILD, 4, 1, false}, {AIG_BUILD, 5, 2, false},
               {AIG_REPAIR_BRIDGES, 0, 1, false}, {0, 5, 1, false}};
  int orders = 0;
  for (uint32_t seed : {2024u, 7u, 99u, 12345u, 31337u, 4711u}) {
    for (const Case& c : cases) {
      random_set_states(seed, 1);
      group(kGroup, 9, c.flags, 1, 2);
      GRUZ_UNIT* t = engineer(8, 9);
      t->ai.ai_scan_delay = c.scan_delay;
      t->ammunition[1] = c.stock;
      // The coin of each crossing point in turn: bit 16 clear sends the truck there.
      int draws = 0, site = -1;
      // The test plays the expected coins on the real generator first, notes where it ends and
      // then winds it back for the think. An extra or a missing draw would show as a different
      // state.
      const uint32_t start = random_sync_state();
      // Where a condition fails, no draw at all is expected, not just no order.
      if (c.works)
        for (int i : {2, 3}) {
          ++draws;
          // The shift is done before the mask, so this reads bit 16 alone. A clear bit ends the
          // loop, and the coin of the second crossing is then not drawn.
          if (!(random_sync_step() >> 16 & 1)) {
            site = i;
            break;
          }
        }
      const uint32_t expected = random_sync_state();
      random_set_states(start, 1);
      t->ai_think(6);
      EXPECT_EQ(random_sync_state(), expected) << "seed " << seed << " flags " << c.flags << " stock " << c.stock;
      ASSERT_EQ(queued(t), site < 0 ? 0 : 1) << "seed " << seed << " flags " << c.flags << " draws " << draws;
      if (site >= 0) {
        ++orders;
        const ORDER_ENTRY e = last_order(t);
        // The 2 is the same index that the build cost above was set for.
        EXPECT_EQ(e.code, ORDER_BUILD + 2);
        // The order carries map pixels, and a shift by 5 divides by the 32 pixels of a cell: 640
        // to 671 all give cell 20.
        EXPECT_EQ(e.arg.x() >> 5, g_mission_points[site].x);
        EXPECT_EQ(e.arg.y() >> 5, g_mission_points[site].y);
      }
      delete_units();
    }
  }
  // Only one case per seed can give an order, so six is the most possible. A count from 1 to 5
  // proves that both outcomes of the coins were met.
  EXPECT_GT(orders, 0);
  EXPECT_LT(orders, 6) << "some seeds pass both coins by";
}

TEST_F(VanEngineerAiTest, AtHomeTheEngineerWandersWithBitZeroOnly) {
  for (const uint32_t flags : {uint32_t(AIG_WANDER), 0u}) {
    group(kGroup, 9, flags, 1, 2);
    GRUZ_UNIT* t = engineer(8, 8);
    t->ai_think(7);
    ASSERT_EQ(queued(t), flags ? 1 : 0) << flags;
    if (flags) {
      EXPECT_EQ(last_order(t).code, ORDER_MOVE);
      // Zone 2 belongs to the group as well, but it is the work zone, and a wander must not lead
      // there.
      EXPECT_EQ(cell_zone(last_order(t).arg.x(), last_order(t).arg.y()), 1) << "within its home";
      EXPECT_GE(t->ai.ai_wander_delay, 180) << "the wait refilled";
      EXPECT_LT(t->ai.ai_wander_delay, 180 + 250) << "minimum 180, spread 250";
    }
    delete_units();
  }
}

TEST_F(VanEngineerAiTest, TheEngineerServesTheNeediestUnitAndOnlyInTheZonesWithBitSix) {
  group(kGroup, 9, 0, 1, 2);
  GRUZ_UNIT* t = engineer(8, 8);
  t->action_arg.set_xy(8, 8);
  TANK_UNIT* inside = tank(2, 10, 9);
  TANK_UNIT* outside = tank(2, 13, 8);   // east of zone 1
  // The lower health marks the greater need, and it is given to the tank outside the zone so that
  // the two rules pull apart.
  inside->health = 80, outside->health = 20;
  t->ai.ai_scan_delay = 0;
  t->ai_think(3);
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).code, ORDER_SERVE_UNIT);
  EXPECT_EQ(last_order(t).arg.unit(), outside) << "the neediest";

  delete_units();
  // The same scene is built again with only the bit changed, so the different choice comes from
  // the bit.
  group(kGroup, 9, AIG_ESCORT, 1, 2);
  t = engineer(8, 8);
  inside = tank(2, 10, 9);
  outside = tank(2, 13, 8);
  inside->health = 80, outside->health = 20;
  t->ai.ai_scan_delay = 0;
  t->ai_think(3);
  ASSERT_EQ(queued(t), 1);
  EXPECT_EQ(last_order(t).arg.unit(), inside) << "bit 6: only units in its zones";

  // A busy truck drops what it was doing; a standing one keeps its queue.
  for (const bool busy : {false, true}) {
    delete_units();
    group(kGroup, 9, 0, 1, 2);
    t = engineer(8, 8);
    TANK_UNIT* k = tank(2, 10, 9);
    k->health = 50;
    unit_push_order_xy(&t->orders, ORDER_MOVE, 9, 9);
    if (busy) t->action = ACTION_MOVE;
    t->ai_think(3);
    EXPECT_EQ(queued(t), busy ? 1 : 2) << (busy ? "busy" : "standing");
    EXPECT_EQ(last_order(t).code, ORDER_SERVE_UNIT);
  }
}

}  // namespace
}  // namespace ai_test
