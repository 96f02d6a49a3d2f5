// Units that fire: an armour-family description with two weapon blocks whose units run the
// test's hook in their tick, a shot description of hit type 0, the shot pools, a fogless
// map for the sides in play, and the positioned sounds caught.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <vector>

#include "engine/maths/random.h"
#include "engine/net/net_driver.h"
#include "engine/sound/sound_bank.h"
#include "units/combat/combat.h"
#include "units/combat/unit_alerts.h"
#include "units/units_fixture.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"

namespace combat_test {

using units_test::UnitsTest;

// A firing unit: two burst states and two scan timers, and the test's hook in its tick.
struct FIRE_UNIT : UNIT {
  WEAPON_BURST bursts[2] = {};
  uint16_t timers[2] = {};
  std::function<void(FIRE_UNIT*)> on_tick;
  void tick_alive() override {
    UNIT::tick_alive();
    if (on_tick) on_tick(this);
  }
  // A waiting shot of one of its description's weapons leaves re-aimed and scattered.
  int weapon_for_target(SHOT_RECORD* shot) override {
    const WEAPON_RECORD* weapon = unit_desc_weapon_for_shot(description, shot->description);
    return weapon ? weapon_aim_shot(this, shot, weapon, 0) : 0;
  }
};

// A large firing unit (facing, directional armour).
struct FIRE_TANK : LARGE_UNIT {
  std::function<void(FIRE_TANK*)> on_tick;
  void tick_alive() override {
    tick_common();
    if (on_tick) on_tick(this);
  }
};

class FIRE_DESC : public ARMOUR_DESC {
 public:
  explicit FIRE_DESC(const char* name, bool large = false) : ARMOUR_DESC(name), large_(large) {
    health = 100;
    ammo1 = 10;
    ammo2 = 5;
    scan_delay = 10;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override {
    if (large_) {
      void* block = mem_alloc(sizeof(FIRE_TANK), "unit.%s", display_name);
      return block ? new (block) FIRE_TANK() : nullptr;
    }
    void* block = mem_alloc(sizeof(FIRE_UNIT), "unit.%s", display_name);
    return block ? new (block) FIRE_UNIT() : nullptr;
  }
  int load_graphics() override { return 1; }

 private:
  bool large_;
};

inline std::vector<SOUND_SCHEME*>* g_sounds_heard = nullptr;

class CombatTest : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    random_set_states(1, 1);
    ASSERT_EQ(alloc_effect_pools(), 1);
    g_name_tables = NAME_TABLES{};
    HIT_TYPE& h = g_name_tables.hit_types[0];
    h.range = 64;
    h.falloff_step = 8;
    h.mode = HIT_MODE_ALL;
    h.value = 0;
    g_name_tables.hit_type_count = 1;
    shot_.hit_type = 0;
    WEAPON_RECORD& w = desc_.weapons[0];
    w.shot = &shot_;
    w.range = {320, 0};
    w.dead_zone = {40, 0};
    w.damage = {50, 0};
    w.delay = {3, 0};
    w.speed = {16, 0};
    w.ammo_counter = 0;
    w.ammo_per_shot = 1;
    w.reload_time = {20, 0};
    desc_.weapons[1] = w;
    desc_.weapons[1].ammo_counter = 1;
    // Every side sees everything unless a test fogs it.
    std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    g_game.local_player = 0;
    g_game.local_side_bit = 1;
    net_set_clock(alert_clock);
    forget_alerts();
    heard_.clear();
    g_sounds_heard = &heard_;
    g_unit_sound_seam = [](const SOUND_REF* s, int, int) { SOUND_SCHEME* scheme = s->scheme;
      g_sounds_heard->push_back(scheme);
    };
  }
  void TearDown() override {
    net_set_clock(nullptr);
    g_unit_sound_seam = nullptr;
    g_sounds_heard = nullptr;
    g_current_shot = CURRENT_SHOT{};
    UnitsTest::TearDown();
    free_effect_pools();
  }

  // The under-attack alert stamps the 8 x 8-cell area of the hit cell and its neighbours
  // with the clock: a stamp tells that it was called for that area.
  static constexpr uint32_t ALERT_CLOCK = 0x5A5A0000u;
  static uint32_t alert_clock() { return ALERT_CLOCK; }
  static void forget_alerts() { std::memset(g_map.area_alert_times, 0, sizeof g_map.area_alert_times); }
  static bool alerted_at(int cell_x, int cell_y) {
    return g_map.area_alert_times[(cell_x >> 3) + 32 * (cell_y >> 3)] == ALERT_CLOCK;
  }
  static bool alerted() {
    for (uint32_t t : g_map.area_alert_times)
      if (t == ALERT_CLOCK) return true;
    return false;
  }

  // A placed unit of the description at a pixel point, seen by every side.
  template <class T = FIRE_UNIT>
  T* unit_at(FIRE_DESC* desc, int player, int x, int y, int direction = 0) {
    UNIT* u = create_unit(desc, player);
    if (!u) return nullptr;
    PLACEMENT_RECORD r{0, 0, uint16_t(desc->health), 0, {uint16_t(desc->ammo1), uint16_t(desc->ammo2)}, x, y,
                       direction};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return static_cast<T*>(u);
  }
  FIRE_UNIT* shooter_at(int player, int x, int y) { return unit_at(&desc_, player, x, y); }

  // Makes the unit the one being updated, as the walk does before its tick.
  static void as_shooter(UNIT* u) {
    g_current_shot.shooter = u;
    g_current_shot.shooter_x = u->pixel_x();
    g_current_shot.shooter_y = u->pixel_y();
  }

  static int shots_waiting() {
    int n = 0;
    for (SHOT_RECORD* r = shot_at(g_shot_pool.waiting_head); r; r = shot_at(r->next)) ++n;
    return n;
  }

  FIRE_DESC desc_{"firer"};
  SHOT_DESC shot_{"testshot"};
  std::vector<SOUND_SCHEME*> heard_;
};

}  // namespace combat_test
