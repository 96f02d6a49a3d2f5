// Aim checks, the fire step and the burst timing.
#include "combat_fixture.h"

namespace combat_test {
namespace {

using WeaponAim = CombatTest;
using WeaponFire = CombatTest;

// A shooter at (80, 80), weapon 0: range 320, dead zone 40, one round a shot.
TEST_F(WeaponAim, FlagsOfEveryAimCheck) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 300, 80);
  CREW_RECORD crew = {};
  crew.snapshot.ammunition[0] = 3;
  crew.snapshot.experience = 0;
  struct Case {
    const char* name;
    int kind;            // 0 point, 1 air, 2 unit, 3 own ammunition
    int x, y;            // the point, or where the enemy stands
    int ammo, line, fog, enemy_seen, blocked, extra_range, extra_dead;
    uint8_t flags;
  };
  // As the rows show, 1 marks a target out of sight, 2 the dead zone, 4 a target out of reach or
  // behind a blocked line, 16 too little ammunition and 32 leave to fire. Limits are inclusive:
  // 400 - 80 = 320 still fires, 401 does not. The extras add to the weapon's own limits: 420 - 80
  // = 340 = 320 + 20 fires, while 130 - 80 = 50 falls inside 40 + 20. Bit 1 alone does not stop a
  // shot at a point, but an unseen unit also gets 4.
  const Case cases[] = {
      {"exactly at range", 0, 400, 80, 5, 0, 0, 1, 0, 0, 0, 32},
      {"one pixel beyond", 0, 401, 80, 5, 0, 0, 1, 0, 0, 0, 4},
      {"inside the dead zone", 0, 100, 80, 5, 0, 0, 1, 0, 0, 0, 2},
      {"too little ammunition", 0, 300, 80, 0, 0, 0, 1, 0, 0, 0, 16},
      {"a fogged point may be fired at", 0, 300, 80, 5, 0, 1, 1, 0, 0, 0, 1 | 32},
      {"an unseen unit may not", 2, 300, 80, 5, 0, 0, 0, 0, 0, 0, 1 | 4},
      {"a seen unit in range", 2, 300, 80, 5, 0, 0, 1, 0, 0, 0, 32},
      {"a blocked line for a shot that needs it", 2, 300, 80, 5, 1, 0, 1, 1, 0, 0, 4},
      {"a blocked line for a shot that does not", 2, 300, 80, 5, 0, 0, 1, 1, 0, 0, 32},
      {"a blocked line at a point", 0, 300, 80, 5, 1, 0, 1, 1, 0, 0, 4},
      {"air: no bit 0, no line test", 1, 300, 80, 5, 1, 1, 1, 1, 0, 0, 32},
      {"air beyond range", 1, 401, 80, 5, 0, 0, 1, 0, 0, 0, 4},
      {"own ammunition with the extra range", 3, 420, 80, 5, 0, 0, 1, 0, 20, 0, 32},
      {"own ammunition beyond the extra range", 3, 421, 80, 5, 0, 0, 1, 0, 20, 0, 4},
      {"own ammunition with the extra dead zone", 3, 130, 80, 5, 0, 0, 1, 0, 0, 20, 2},
      {"own ammunition: the crew's counter", 3, 300, 80, 0, 0, 0, 1, 0, 0, 0, 32},
      {"off the map, no line needed", 0, -40, 80, 5, 0, 0, 1, 0, 0, 0, 1 | 32},
      {"off the map, line needed", 0, -40, 80, 5, 1, 0, 1, 0, 0, 0, 1 | 4},
      {"far off the map", 0, 80, 5000, 5, 1, 0, 1, 0, 0, 0, 1 | 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fog and blocking bits set by one row would otherwise leak into the next.
    std::memset(g_map.fog, 0x0F, sizeof g_map.fog);
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    shot_.check_value = c.line;
    shooter->ammunition[0] = uint16_t(c.ammo);
    // 0x0E clears bit 0 only, so the cell stays visible to the other three bits. The test on x
    // keeps points left or right of the map from indexing outside the array.
    if (c.fog && c.x >= 0 && c.x < 1024) g_map.fog[map_cell_index(c.x >> 5, c.y >> 5)] = 0x0E;
    // Cell (5, 2) covers x 160 to 191 and y 64 to 95, so it lies on the straight line from the
    // shooter at x 80 to a target at x 300.
    if (c.blocked) g_map.flags[map_cell_index(5, 2)] |= 1u << 11;
    enemy->team_sight = c.enemy_seen ? 0x0F : 0x0E;
    as_shooter(shooter);
    const WEAPON_RECORD* w = &desc_.weapons[0];
    if (c.kind == 0) weapon_aim_at_point(0, 0, c.x, c.y, w);
    if (c.kind == 1) weapon_aim_at_air(0, 0, c.x, c.y, w);
    if (c.kind >= 2) {
      // The unit must leave its old cell before its coordinates change and join the new one
      // afterwards, or the cell lists would no longer match its position. Offsets count 1/256
      // pixel: x 300 becomes cell 9 and offset 12 x 256 = 3072.
      enemy->unlink_cell();
      enemy->cell_x = int16_t(c.x >> 5);
      enemy->offset_x = int16_t((c.x & 31) << 8);
      enemy->link_cell();
    }
    if (c.kind == 2) weapon_aim_at_unit(0, 0, enemy, w);
    if (c.kind == 3) weapon_aim_own_ammo(0, 80, 80, enemy, &crew, w, c.extra_range, c.extra_dead);
    EXPECT_EQ(int(g_current_shot.flags), int(c.flags));
    // The aim result is global and reused, so aiming at a point or at air has to clear the unit
    // left by an earlier row.
    EXPECT_EQ(g_current_shot.target, c.kind >= 2 ? enemy : nullptr);
  }
}

TEST_F(WeaponAim, RecordsDistanceDirectionAndTheScaledRange) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  desc_.weapons[0].range = {100, 200};   // 200 at experience 32768
  as_shooter(shooter);
  // The point lies straight down from the shooter, (0, +200), which makes the distance exactly 200
  // and the direction 8.
  weapon_aim_at_point(1, 16384, 80, 280, &desc_.weapons[0]);
  EXPECT_EQ(g_current_shot.distance, 200);
  EXPECT_EQ(g_current_shot.direction, 8);
  EXPECT_EQ(g_current_shot.weapon, 1);
  EXPECT_EQ(g_current_shot.experience, 16384);
  EXPECT_EQ(int(g_current_shot.flags), 32) << "range 100 + 200 x 16384 >> 15 = 200";
  // One step less experience rounds down: 200 x 16383 >> 15 = 99, so the range is 199 and the same
  // point is one pixel too far.
  weapon_aim_at_point(1, 16383, 80, 280, &desc_.weapons[0]);
  EXPECT_EQ(int(g_current_shot.flags), 4);
}

TEST_F(WeaponFire, SpendsTheUseammoCounterAndGainsExpa) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  desc_.weapons[1].experience = {30, 0};
  desc_.weapons[1].ammo_per_shot = 2;
  shooter->ammunition[1] = 5;
  as_shooter(shooter);
  weapon_aim_at_unit(1, 0, enemy, &desc_.weapons[1]);
  ASSERT_TRUE(g_current_shot.flags & SHOT_MAY_FIRE);
  // Only the burst state is passed in; the target comes from the aim just made, so aim and burst
  // must name the same weapon.
  SHOT_RECORD* shot = weapon_fire(&shooter->bursts[1]);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shooter->ammunition[1], 3);
  EXPECT_EQ(shooter->ammunition[0], 10) << "the other counter is untouched";
  EXPECT_EQ(shooter->experience, 30);
  // The shot keeps the target's id, not a pointer to it.
  EXPECT_EQ(shot->target, enemy->id);
  EXPECT_EQ(shot->damage, 50);
  EXPECT_EQ(shot->counter, 3) << "the weapon's delay";
  EXPECT_EQ(shot->shooter, shooter->id);
  EXPECT_EQ(shot->start_x, 80) << "the base muzzle is (0, 0)";
  EXPECT_EQ(shooter->bursts[1].timer, 20);
}

TEST_F(WeaponFire, TheCrewRecordPaysAndLearnsCappedAt32768) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  desc_.weapons[0].experience = {500, 0};
  CREW_RECORD crew = {};
  crew.snapshot.ammunition[0] = 4;
  crew.snapshot.experience = 32600;
  as_shooter(shooter);
  // The crew record is handed over at the aim, and the fire call that follows charges it without
  // being given it again.
  weapon_aim_own_ammo(0, 80, 80, enemy, &crew, &desc_.weapons[0], 0, 0);
  ASSERT_NE(weapon_fire_own_ammo(&shooter->bursts[0]), nullptr);
  EXPECT_EQ(crew.snapshot.ammunition[0], 3);
  // 32600 + 500 = 33100 would pass full experience, so the sum stops at 32768.
  EXPECT_EQ(crew.snapshot.experience, 32768);
  EXPECT_EQ(shooter->ammunition[0], 10);
  EXPECT_EQ(shooter->experience, 0);
}

TEST_F(WeaponFire, AnEmptyPoolAnswersNullAndSpendsNothing) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  desc_.weapons[0].experience = {30, 0};
  // With no free record the shot cannot be made. The timer must stay 0 as well, so that a refused
  // shot costs no reload.
  g_shot_pool.free_head = SHOT_NONE;
  as_shooter(shooter);
  weapon_aim_at_unit(0, 0, enemy, &desc_.weapons[0]);
  EXPECT_EQ(weapon_fire(&shooter->bursts[0]), nullptr);
  EXPECT_EQ(shooter->ammunition[0], 10);
  EXPECT_EQ(shooter->experience, 0);
  EXPECT_EQ(shooter->bursts[0].timer, 0);
}

// burstshots 3: reload, reload, burst reload with the start and end sounds; the fourth
// shot opens a new burst. The class fires from its tick whenever its timer has run out.
TEST_F(WeaponFire, BurstsOfThreeInTheUnitsOwnTick) {
  SOUND_SCHEME fire{}, start{}, end{};
  WEAPON_RECORD& w = desc_.weapons[0];
  w.burst_shots = {3, 0};
  w.reload_time = {2, 0};
  w.burst_reload_time = {9, 0};
  w.fire_sound.scheme = &fire;
  w.burst_start_sound.scheme = &start;
  w.burst_end_sound.scheme = &end;
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  std::vector<int> timers;
  // The lambda holds the locals by reference, so it may run only while this test body is active.
  shooter->on_tick = [&](FIRE_UNIT* self) {
    if (self->bursts[0].timer > 0) {
      --self->bursts[0].timer;
      return;
    }
    weapon_aim_at_unit(0, 0, enemy, &w);
    // The timer is read after firing, so each entry is the reload which that shot has just set.
    if (g_current_shot.flags & SHOT_MAY_FIRE && weapon_fire(&self->bursts[0])) timers.push_back(self->bursts[0].timer);
  };
  // Shots fall at ticks 0, 3, 6 and 16: a timer of n takes n ticks to run down and the next tick
  // fires. The limit of 20 ends the loop if firing stalls.
  for (int t = 0; t < 20 && timers.size() < 4; ++t) {
    g_game.game_tick = uint32_t(t);
    update_units();
  }
  EXPECT_EQ(timers, (std::vector<int>{2, 2, 9, 2}));
  // A shot's own sound comes before the burst sound, at the start and at the end alike.
  EXPECT_EQ(heard_, (std::vector<SOUND_SCHEME*>{&fire, &start, &fire, &fire, &end, &fire, &start}));
}

// Bursts are a property of the description's base value: a weapon whose bursts come only
// with experience still fires single shots at full reload.
TEST_F(WeaponFire, BurstsOnlyFromTheBaseValue) {
  SOUND_SCHEME fire{}, start{}, end{};
  WEAPON_RECORD& w = desc_.weapons[0];
  w.burst_shots = {0, 3};
  w.reload_time = {2, 0};
  w.burst_reload_time = {9, 0};
  w.fire_sound.scheme = &fire;
  w.burst_start_sound.scheme = &start;
  w.burst_end_sound.scheme = &end;
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  for (int shot = 0; shot < 4; ++shot) {
    as_shooter(shooter);
    // At experience 32768 the pair {0, 3} scales to 3, so a burst count taken from the scaled
    // value would show up here as a reload of 9 on the third shot.
    weapon_aim_at_unit(0, 32768, enemy, &w);
    // No ticks pass between these shots, so the timer is still 2 when the next one is fired:
    // waiting for it is the caller's task, not the fire step's.
    ASSERT_NE(weapon_fire(&shooter->bursts[0]), nullptr);
    EXPECT_EQ(shooter->bursts[0].timer, 2) << shot;
    EXPECT_EQ(shooter->bursts[0].shots, 0) << shot;
  }
  EXPECT_EQ(heard_, (std::vector<SOUND_SCHEME*>(4, &fire)));
}

// A crew aims from its own place; the rest of the unit's update sees the unit's position.
TEST_F(WeaponAim, TheCrewsAimLeavesTheShooterPosition) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  CREW_RECORD crew = {};
  crew.snapshot.ammunition[0] = 3;
  as_shooter(shooter);
  weapon_aim_own_ammo(0, 100, 120, enemy, &crew, &desc_.weapons[0], 0, 0);
  // The offset is (100, -40), and distance is the longer side plus half the shorter, 120, not the
  // true length of about 108.
  EXPECT_EQ(g_current_shot.distance, 100 + 40 / 2) << "aimed from the crew's place";
  EXPECT_EQ(g_current_shot.shooter_x, 80);
  EXPECT_EQ(g_current_shot.shooter_y, 80);
}

TEST_F(WeaponFire, SoundsOnlyWhenAudible) {
  SOUND_SCHEME fire{};
  desc_.weapons[0].fire_sound.scheme = &fire;
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  // Bit 0 of the sight mask makes the shooter audible; a nonzero sound flag does so without it.
  for (const auto& [seen, always, heard] : {std::tuple{0x02, 0, 0}, {0x01, 0, 1}, {0x02, 1, 1}}) {
    heard_.clear();
    desc_.weapons[0].fire_sound.flag = uint8_t(always);
    shooter->team_sight = uint8_t(seen);
    as_shooter(shooter);
    weapon_aim_at_unit(0, 0, enemy, &desc_.weapons[0]);
    ASSERT_NE(weapon_fire(&shooter->bursts[0]), nullptr);
    EXPECT_EQ(heard_.size(), size_t(heard)) << seen << " " << always;
  }
}

TEST_F(WeaponFire, ALeavingShotIsReAimedAtItsTargetAndScattered) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* enemy = shooter_at(2, 200, 80);
  as_shooter(shooter);
  weapon_aim_at_unit(0, 0, enemy, &desc_.weapons[0]);
  SHOT_RECORD* shot = weapon_fire(&shooter->bursts[0]);
  ASSERT_NE(shot, nullptr);
  enemy->unlink_cell();
  // From x 200, which is cell 6 and offset 8, the unit moves to offset 24 and stays in the same
  // cell.
  enemy->offset_x = int16_t(enemy->offset_x + 16 * 256);   // moved 16 pixels on
  enemy->link_cell();
  EXPECT_EQ(weapon_for_target(shooter, shot), 1);
  EXPECT_EQ(shot->target_x, 216) << "accuracy 0 does not scatter";
  // The step count follows the new distance: 216 - 80 = 136, and 136 / 16 drops the half to give
  // 8.
  EXPECT_EQ(shot->steps, 136 / 16);
  SHOT_DESC other("other");
  shot->description = &other;
  EXPECT_EQ(weapon_for_target(shooter, shot), 0) << "no weapon of the unit makes such shots";
}

TEST_F(WeaponFire, ScaledPairsStayInTheI32Range) {
  // The full sum would be twice INT32_MAX, so the result is clamped instead of wrapping round; the
  // next line checks the same at the lower end.
  EXPECT_EQ(experience_scaled({INT32_MAX, INT32_MAX}, 32768), INT32_MAX);
  EXPECT_EQ(experience_scaled({INT32_MIN, INT32_MIN}, 32768), INT32_MIN);
  EXPECT_EQ(experience_scaled({100, 200}, 16384), 200);
  // A negative second value lowers the base: 100 + (-200 x 16384 >> 15) = 100 - 100.
  EXPECT_EQ(experience_scaled({100, -200}, 16384), 0);
}

}  // namespace
}  // namespace combat_test
