// A fight of the demo mission's start units: the tank's shot reaches its enemy and takes
// the computed damage; a fight of the tanks through their own ticks and of the other armed
// units by a script, run on fresh loads, hashes alike whatever the local player, the
// local generator or the effect pool.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "units/classes/unit_classes.h"
#include "tests/demo/session_fixture.h"
#include "units/combat/combat.h"
#include "units/unit_services.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/players/fog.h"
#include "world/players/sides.h"

namespace {

using namespace session_fixture;

// The per-unit state a firing class would keep: scan timers, bursts and targets.
struct FIRER {
  std::array<uint16_t, 2> timers{};
  std::array<WEAPON_BURST, 2> bursts{};
  std::array<UNIT_ID, 2> targets{};
};

class DemoFight : public SessionTest {
 protected:
  void load() {
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    firers_.clear();
    fired_ = tank_fired_ = 0;
    // Every side's sight from the start, as the sight pass gives it over 64 ticks.
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->update_sight();
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->update_visibility();
  }

  // One world tick with the script run for every armed unit without a tick of its own
  // that fires, as the walk would; without units, only the shots and effects.
  void tick(bool fight, bool full_effects, bool units = true) {
    if (full_effects) g_effect_pool.free_head = EFFECT_NONE;
    age_fog();
    tick_effects();
    if (fight)
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit) fire_script(u);
    if (units) update_units();
    // A shot of this tick leaves its weapon's flash at its full count.
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (auto* t = dynamic_cast<TURRET_UNIT*>(u))
        for (uint8_t flash : t->flash_timers) tank_fired_ += flash == FLASH_TICKS;
    ++g_game.game_tick;
  }

  void fire_script(UNIT* u) {
    if (!u->is_alive() || u->owner > 1 || dynamic_cast<TURRET_UNIT*>(u)) return;
    FIRER& f = firers_[u->id];
    g_current_shot.shooter = u;
    g_current_shot.shooter_x = u->pixel_x();
    g_current_shot.shooter_y = u->pixel_y();
    for (int i = 0; i < 2; ++i) {
      const WEAPON_RECORD* w = unit_desc_weapon(u->description, i);
      if (!w || !w->shot) continue;
      if (f.timers[i]) --f.timers[i];
      UNIT* target = unit_by_id(f.targets[i]);
      weapon_choose_target(&f.timers[i], u, w, &target, 0);
      f.targets[i] = target ? target->id : 0;
      if (f.bursts[i].timer > 0) --f.bursts[i].timer;
      if (!target || f.bursts[i].timer > 0) continue;
      weapon_aim_at_unit(i, u->experience, target, w);
      if (g_current_shot.flags & SHOT_MAY_FIRE && weapon_fire(&f.bursts[i])) ++fired_;
    }
    g_current_shot.shooter = nullptr;
  }

  std::map<UNIT_ID, FIRER> firers_;
  int fired_ = 0;        // by the script
  int tank_fired_ = 0;   // by the tanks' own ticks
};

UNIT* unit_of(const char* type, int owner, UNIT* after = nullptr) {
  bool past = after == nullptr;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    if (!past) {
      past = u == after;
      continue;
    }
    if (u->owner == owner && u->is_alive() && !strcmp(u->description->name, type)) return u;
  }
  return nullptr;
}

TEST_F(DemoFight, TheTanksShotTakesTheComputedDamageAfterItsDelayAndFlight) {
  load();
  // The pair of opposing tanks nearest each other.
  UNIT* tank = nullptr;
  UNIT* enemy = nullptr;
  int32_t best = INT32_MAX;
  for (UNIT* a = unit_of("t34", 0); a; a = unit_of("t34", 0, a))
    for (UNIT* b = unit_of("t34", 1); b; b = unit_of("t34", 1, b)) {
      int32_t x, y;
      const int32_t d = b->distance_to(a->pixel_x(), a->pixel_y(), &x, &y);
      if (d < best) best = d, tank = a, enemy = b;
    }
  ASSERT_NE(tank, nullptr);
  const WEAPON_RECORD* gun = unit_desc_weapon(tank->description, 0);
  ASSERT_NE(gun, nullptr);
  g_current_shot.shooter = tank;
  g_current_shot.shooter_x = tank->pixel_x();
  g_current_shot.shooter_y = tank->pixel_y();
  weapon_aim_at_unit(0, tank->experience, enemy, gun);
  ASSERT_EQ(int(g_current_shot.flags), int(SHOT_MAY_FIRE)) << "the demo's opposing tanks see and reach each other";
  WEAPON_BURST burst{};
  const uint16_t ammo = tank->ammunition[0];
  SHOT_RECORD* shot = weapon_fire(&burst);
  g_current_shot.shooter = nullptr;
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(tank->ammunition[0], ammo - 1);
  EXPECT_GT(tank->experience, 0) << "shot1_expa";
  const int delay = shot->counter;
  EXPECT_EQ(delay, experience_scaled(gun->delay, 0));
  const uint16_t index = shot_index(shot);
  const int16_t health = enemy->health;
  auto flying = [index] {
    for (SHOT_RECORD* r = shot_at(g_shot_pool.flying_head); r; r = shot_at(r->next))
      if (shot_index(r) == index) return true;
    return false;
  };
  int expected = -1, ticks = 0;
  for (; ticks < 400; ++ticks) {
    const bool was_flying = flying();
    if (was_flying) {
      SHOT_RECORD copy = *shot;
      int explosion = 0;
      expected = enemy->take_hit(&copy, &explosion, 0);
    }
    tick(false, false, false);   // the other tanks would fire on their own
    if (was_flying && !flying()) break;
  }
  EXPECT_GT(ticks, delay) << "the shot waited out its delay, then flew";
  ASSERT_GT(expected, 0);
  EXPECT_EQ(health - enemy->health, expected);
  EXPECT_EQ(enemy->last_damage, tank->owner);
  EXPECT_EQ(enemy->retaliation_target, tank);
  EXPECT_EQ(reports(), 0u) << last_report();
  KorModule_Done();
}

TEST_F(DemoFight, AScriptedFightHashesAlikeOnEveryMachine) {
  struct RUN {
    const char* name;
    uint32_t local_player;
    uint32_t local_seed;
    bool full_effects;
  };
  const RUN runs[] = {
      {"first", 0, 1, false}, {"again", 0, 1, false}, {"another local player", 2, 1, false},
      {"another local seed", 0, 999, false}, {"a full effect pool", 0, 1, true},
  };
  uint64_t first = 0;
  int deaths = 0, shots_fired = 0, tank_shots = 0;
  for (const RUN& r : runs) {
    SCOPED_TRACE(r.name);
    load();
    g_game.local_player = r.local_player;
    g_game.local_side_bit = uint8_t(g_side_bits[r.local_player]);
    random_set_states(random_sync_state(), r.local_seed);
    int alive_before = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) alive_before += u->is_alive();
    for (int t = 0; t < 600; ++t) tick(true, r.full_effects);
    const uint64_t h = world_state_hash();
    if (!first) {
      first = h;
      int alive = 0;
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit) alive += u->is_alive();
      deaths = alive_before - alive;
      shots_fired = fired_ + tank_fired_;
      tank_shots = tank_fired_;
    }
    EXPECT_EQ(h, first);
    KorModule_Done();
  }
  EXPECT_GT(shots_fired, 10) << "the fight fired";
  EXPECT_GT(tank_shots, 0) << "the tanks fired through their own ticks";
  RecordProperty("deaths", deaths);
  RecordProperty("shots", shots_fired);
  RecordProperty("tank_shots", tank_shots);
}

}  // namespace
