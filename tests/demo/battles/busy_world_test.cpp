// Both demo missions as a save should find them: every class on the map in a state worth
// writing (passengers aboard, a van beside a gun, an engineer truck by a crate, a manned
// emplacement), and the mission's early calls putting a wing of every kind in the air and
// paratroopers falling within the first few hundred ticks, without a command.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "game/game_state.h"
#include "tests/demo/battles/battle_fixture.h"
#include "tests/demo/session_fixture.h"
#include "units/air/air.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {

using namespace battle_fixture;
using namespace session_fixture;

// What the air holds on one tick.
struct AIR {
  int kinds[2] = {};   // bit k: a wing of kind k of player 0 (1) has a plane flying
  int falling = 0;     // paratroopers in the air
};

AIR air_now() {
  AIR a;
  for (WING* w = g_wings; w; w = w->next)
    for (PLANE* p = w->planes; p; p = p->next)
      if (p->flying && w->owner >= 0 && w->owner < 2) a.kinds[w->owner] |= 1 << w->kind;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) a.falling += dynamic_cast<PARA_UNIT*>(u) != nullptr;
  return a;
}

bool has(UNIT* u, uint32_t class_bit) { return u->is_alive() && (u->description->flags & class_bit); }

int cells_apart(const UNIT* a, const UNIT* b) {
  return std::max(std::abs(a->cell_x - b->cell_x), std::abs(a->cell_y - b->cell_y));
}

// The start states a save should meet, counted over the loaded mission.
struct START {
  std::set<std::string> classes;
  bool apc_loaded = false, car_loaded = false, van_by_gun = false, engineer_by_crate = false, post_manned = false;
};

START start_states() {
  START s;
  const struct {
    uint32_t bit;
    const char* name;
  } classes[] = {{TANK2_DESC_CLASS_BIT, "tank2"}, {SAMO_DESC_CLASS_BIT, "samo"}, {MZENIT_DESC_CLASS_BIT, "mzenit"},
                 {KATYA_DESC_CLASS_BIT, "katya"}, {JEEP_DESC_CLASS_BIT, "jeep"},   {APC_DESC_CLASS_BIT, "apc"},
                 {FURG_DESC_CLASS_BIT, "furg"},   {GRUZ_DESC_CLASS_BIT, "gruz"},   {MACHINE_DESC_CLASS_BIT, "machine"},
                 {HOUSE_DESC_CLASS_BIT, "house"}, {CRATE_DESC_CLASS_BIT, "crate"}, {ATG_DESC_CLASS_BIT, "atg"}};
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    for (const auto& c : classes)
      if (has(u, c.bit)) s.classes.insert(c.name);
    int capacity = 0;
    uint8_t* carried = nullptr;
    u->passenger_places(&capacity, &carried);
    const bool loaded = carried && *carried > 0;
    s.apc_loaded |= has(u, APC_DESC_CLASS_BIT) && loaded;
    s.car_loaded |= has(u, JEEP_DESC_CLASS_BIT) && loaded;
    if (auto* m = dynamic_cast<MACHINE_UNIT*>(u)) s.post_manned |= m->manned();
    for (UNIT* v = g_unit_table.first; v; v = v->next_unit) {
      if (cells_apart(u, v) > 3) continue;
      s.van_by_gun |= has(u, FURG_DESC_CLASS_BIT) && has(v, ATG_DESC_CLASS_BIT) && v->owner == u->owner;
      s.engineer_by_crate |= has(u, GRUZ_DESC_CLASS_BIT) && has(v, CRATE_DESC_CLASS_BIT);
    }
  }
  return s;
}

class DemoBusyWorld : public SessionTest, public ::testing::WithParamInterface<int> {
 protected:
  void load() {
    if (GetParam() == 256) {
      fs::remove_all(demo_.path() / "XCHNG" / "TOGAME");
      fs::create_directories(demo_.path() / "XCHNG" / "TOGAME");
      for (const auto& entry : fs::directory_iterator(demo_.path() / DEMO_MISSION_256))
        fs::copy_file(entry.path(), demo_.path() / "XCHNG" / "TOGAME" / entry.path().filename());
    }
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_EQ(g_map.width, GetParam());
  }
};

TEST_P(DemoBusyWorld, EveryClassStartsBusyAndTheEarlyCallsFillTheAir) {
  load();
  const START s = start_states();
  EXPECT_EQ(s.classes, (std::set<std::string>{"tank2", "samo", "mzenit", "katya", "jeep", "apc", "furg", "gruz",
                                              "machine", "house", "crate", "atg"}));
  EXPECT_TRUE(s.apc_loaded);
  EXPECT_TRUE(s.car_loaded);
  EXPECT_TRUE(s.van_by_gun);
  EXPECT_TRUE(s.engineer_by_crate);
  EXPECT_TRUE(s.post_manned);

  // Turn by turn (four ticks): when every kind of each player's early calls flies at once
  // (ours all four, the enemy's spotter and second transport), and when paratroopers fall.
  const int kTicks = GetParam() == 64 ? 1200 : 2000;
  int all_flying[2] = {-1, -1}, first_fall = -1, last_fall = -1;
  for (int t = 0; t < kTicks; ++t) {
    world_tick();
    if (t % 4 != 3) continue;
    const AIR a = air_now();
    for (int p = 0; p < 2; ++p)
      if (all_flying[p] < 0 && a.kinds[p] == (p == 0 ? 0xF : 0xA)) all_flying[p] = t / 4 + 1;
    if (a.falling) {
      if (first_fall < 0) first_fall = t / 4 + 1;
      last_fall = t / 4 + 1;
    }
  }
  std::printf("[ busy world %d ] every kind flying from turn %d (ours) and %d (the enemy's); paratroopers falling "
              "turns %d to %d\n", GetParam(), all_flying[0], all_flying[1], first_fall, last_fall);
  EXPECT_GT(all_flying[0], 0) << "our bomber, spotter and both transports in the air together";
  EXPECT_GT(all_flying[1], 0) << "the enemy's spotter and second transport in the air together";
  EXPECT_GT(first_fall, 0) << "paratroopers fell";
  KorModule_Done();
  EXPECT_EQ(reports(), 0u) << last_report();
}

INSTANTIATE_TEST_SUITE_P(BothMissions, DemoBusyWorld, ::testing::Values(64, 256));

}  // namespace
