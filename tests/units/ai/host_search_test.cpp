// The computer player's soldiers looking for a host to enter, over houses placed from the
// map and emplacements: which houses pass the house test, which modes and group bits look
// for houses at all, and which emplacements are entered.
#include <cstring>

#include "ai_zones.h"
#include "game/census.h"
#include "game/mission/mission_groups.h"
#include "units/ai/ai_common.h"
#include "units/ai/crew_ai.h"
#include "units/classes/house_fixture.h"
#include "units/unit_orders.h"
#include "world/map/zones.h"

namespace soldier_test {
using ai_test::clear_groups_and_counts;
using ai_test::clear_zones;
using ai_test::zone_rect;
namespace {

// Units given kOther stand for another group of the soldier's own side; kGroup is the group each
// searching soldier is put in.
constexpr uint8_t kGroup = 1, kOther = 2;
constexpr int kPlayer = 2;

class HostSearchTest : public House {
 protected:
  void SetUp() override {
    House::SetUp();
    clear_groups_and_counts();
    g_misc_desc.ai_soldwaitgoin = {4, 4};
    g_misc_desc.ai_soldwaitagoin = {1, 2};
    g_misc_desc.ai_soldwaitnzgoin = {4, 8};
    zone_rect(1, 6, 6, 16, 16);
  }
  // The zones painted in SetUp are wiped here so that they do not reach the next test.
  void TearDown() override {
    clear_zones();
    House::TearDown();
  }
  // A soldier of the group two cells south of the house's entry, its waits run out.
  GUNER_UNIT* seeker(HOUSE_UNIT* h, uint8_t g = kGroup) {
    int32_t ex = 0, ey = 0;
    h->cell_position(&ex, &ey);
    GUNER_UNIT* s = soldier(kPlayer, ex, ey + 2);
    s->mis_group = g;
    s->ai_state = 0;
    // All three waits are cleared because the mode test gives its soldier a single think and
    // expects the order from it.
    s->ai_enter_delay = s->ai_enter_near_delay = s->ai_enter_far_delay = 0;
    return s;
  }
  static bool entering(const GUNER_UNIT* s, const UNIT* host) {
    if (s->orders.head == s->orders.tail) return false;
    // The tail is the next free slot, so the newest order lies one before it. Adding
    // ORDER_RING_SIZE before the remainder keeps the index from going negative: with tail 0 it
    // gives ORDER_RING_SIZE - 1. An empty ring has already returned above.
    const ORDER_ENTRY& e = s->orders.entries[(s->orders.tail + ORDER_RING_SIZE - 1) % ORDER_RING_SIZE];
    return e.code == ORDER_ENTER && e.arg.unit() == host;
  }
};

TEST_F(HostSearchTest, TheHouseTest) {
  enum Setup { EMPTY, PRESSURE, DEAD, DAMAGED, HELD_OTHER_GROUP, HELD_OWN_GROUP, HELD_EMPTY, UNKNOWN_OTHER_GROUP, NO_PLACES };
  struct Case {
    const char* what;
    Setup setup;
    bool entered;
  } cases[] = {
      {"an empty house of nobody's", EMPTY, true},
      {"a house with pressure", PRESSURE, false},
      {"a dead house", DEAD, false},
      {"a house past its taking level", DAMAGED, false},
      {"held by the side, first occupant of another group", HELD_OTHER_GROUP, false},
      {"held by the side, first occupant of the soldier's group", HELD_OWN_GROUP, true},
      {"an empty house held by the side", HELD_EMPTY, true},
      {"not known as held, occupant of another group", UNKNOWN_OTHER_GROUP, true},
      {"a kind without places", NO_PLACES, false},
  };
  for (const Case& c : cases) {
    HOUSE_UNIT* h = house(c.setup == NO_PLACES ? 1 : c.setup == EMPTY ? 0 : 2);
    // Kept because the damaged case lowers the health, and the end of the loop puts it back.
    const int16_t health = h->health;
    switch (c.setup) {
      case PRESSURE: h->ai_pressure = 1; break;
      case DEAD: h->flags |= UF_DEAD; break;
      // The health goes down one point at a time until the game's own test refuses the house, so
      // the case sits exactly on the limit without repeating its number here. The loop stops at 1,
      // and the assertion after it catches a kind whose limit was not reached by then.
      case DAMAGED: {
        HOUSE_KIND_INFO info;
        ASSERT_TRUE(house_info(h, &info));
        while (h->health > 1 && !house_too_damaged(h, info)) --h->health;
        ASSERT_TRUE(house_too_damaged(h, info)) << c.what;
        break;
      }
      case HELD_OTHER_GROUP:
      case HELD_OWN_GROUP:
      case UNKNOWN_OTHER_GROUP:
        ASSERT_TRUE(garrison(h, kPlayer)) << c.what;
        // state[0] of an occupant's snapshot carries its group, so rewriting it decides whose
        // garrison this is. Places without a description are empty and stay as they are.
        for (UNIT_SNAPSHOT& p : h->places)
          if (p.description) p.state[0] = c.setup == HELD_OWN_GROUP ? kGroup : kOther;
        // Occupants of another group refuse the soldier only while the side's bit is set in
        // known_garrison. The unknown case has the same occupants as HELD_OTHER_GROUP with the bit
        // cleared, and is entered.
        if (c.setup != UNKNOWN_OTHER_GROUP) h->known_garrison |= g_side_bits[kPlayer];
        else h->known_garrison = 0;
        break;
      case HELD_EMPTY: h->known_garrison |= g_side_bits[kPlayer]; break;
      default: break;
    }
    GUNER_UNIT* s = seeker(h);
    // The search is called directly, without a think, so no group mode or bit takes part. The mask
    // admits houses only and the filter excludes nothing.
    const int found = soldier_enter_host_now(s, 0, HOST_FILTER{HOST_FILTER_NONE, ZONE_PAIR{}, 0}, 3, HOST_HOUSE);
    EXPECT_EQ(found, c.entered ? 1 : 0) << c.what;
    EXPECT_EQ(entering(s, h), c.entered) << c.what;
    // The claim must go with the order: a refused house stays unclaimed.
    EXPECT_EQ((h->ai_flags & AIF_CLAIMED) != 0, c.entered) << c.what;
    // Back as placed for the next case.
    h->ai_pressure = 0;
    // Drops the claim that an accepted case left on the house.
    h->ai_flags = 0;
    // The complement is computed as an int, so it is cast back to the width of the flags.
    h->flags &= uint16_t(~UF_DEAD);
    h->health = health;
    h->known_garrison = 0;
    delete_unit(s);
  }
}

TEST_F(HostSearchTest, ModesFiveAndSixAndBitNineteenNeverEnterHouses) {
  struct Case {
    uint8_t mode;
    uint32_t flags;
    bool entered;
  } cases[] = {{2, 0, true}, {3, 0, true}, {4, 0, true}, {5, 0, false}, {6, 0, false}, {2, 1u << 19, false}};
  for (const Case& c : cases) {
    MIS_GROUP& g = g_mis_groups[kGroup];
    // The whole group is reset first, so the flags of one case cannot leak into the next.
    g = MIS_GROUP{};
    g.mode = c.mode, g.flags = c.flags;
    g.zone[0] = g.zone[1] = 1;
    g.target_group[0] = g.target_group[1] = 99;
    HOUSE_UNIT* h = house(0);
    GUNER_UNIT* s = seeker(h);
    // Phase 5 is the one in which modes 2, 3 and 4 send the soldier in, so the refusals have to be
    // checked in the same phase.
    s->ai_think(5);
    EXPECT_EQ(entering(s, h), c.entered) << "mode " << int(c.mode) << " flags " << c.flags;
    h->ai_flags = 0;
    delete_unit(s);
  }
}

TEST_F(HostSearchTest, AnEmplacementIsEnteredEmptyAndLoadedByTheGroupRule) {
  struct Case {
    const char* what;
    uint8_t group;
    bool manned, loaded;
    // The manned and the unloaded gun are offered under both gun masks together, so the group rule
    // cannot be what refuses them.
    uint32_t mask;
    bool entered;
  } cases[] = {
      {"own group, empty, loaded", kGroup, false, true, HOST_GUN_OWN, true},
      {"own group, manned", kGroup, true, true, HOST_GUN_OWN | HOST_GUN_ANY, false},
      {"own group, no ammunition", kGroup, false, false, HOST_GUN_OWN | HOST_GUN_ANY, false},
      {"another group, own-group mask", kOther, false, true, HOST_GUN_OWN, false},
      {"another group, any-group mask", kOther, false, true, HOST_GUN_ANY, true},
      {"a house mask only", kGroup, false, true, HOST_HOUSE, false},
  };
  for (const Case& c : cases) {
    GUNER_UNIT* s = soldier(kPlayer, 8, 14);
    s->mis_group = kGroup;
    MACHINE_UNIT* m = nest(kPlayer, 9, 14, c.manned ? 50 : 0);
    m->mis_group = c.group;
    // Both counters are emptied, which leaves the gun no rounds in either.
    if (!c.loaded) m->ammunition[0] = m->ammunition[1] = 0;
    const int found = soldier_enter_host_now(s, 0, HOST_FILTER{HOST_FILTER_NONE, ZONE_PAIR{}, 0}, 3, c.mask);
    EXPECT_EQ(found, c.entered ? 1 : 0) << c.what;
    EXPECT_EQ(entering(s, m), c.entered) << c.what;
    // Both units go before the next case, otherwise a free gun from this one could be found
    // instead.
    delete_unit(s);
    delete_unit(m);
  }
}

}  // namespace
}  // namespace soldier_test
