// Aiming and firing: the aim checks that fill CURRENT_SHOT, the fire step, the timing
// step with bursts and sounds, the muzzle effect and the leaving of a waiting shot.
#include <cstdlib>

#include "engine/maths/random.h"
#include "engine/maths/math.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "units/combat/combat.h"
#include "units/movement/move_geometry.h"
#include "units/unit_services.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/players/line_of_fire.h"
#include "world/players/sides.h"

// Holds the aim that one call prepares and the next one fires. The shooter and its position must
// be set beforehand; an aim function then fills in target, distance, direction and flags, and
// weapon_fire or weapon_fire_own_ammo turns the result into a shot record, pays ammunition, grants
// experience and sets the burst timer. As there is a single shared record, another aim in between
// replaces the earlier one. weapon_aim_shot works on a shot already taken, and the last two
// functions look up a description's weapon records.
CURRENT_SHOT g_current_shot = {};

namespace {

uint8_t side_bits(int player) { return player >= 0 && player <= 12 ? g_side_bits[player] : 0; }

// The ammunition counter a shot spends: the crew record's or the shooter's.
uint16_t* ammo_counter(const WEAPON_RECORD* weapon) {
  // The mask keeps the index within the two counters.
  const int i = weapon->ammo_counter & 1;
  if (g_current_shot.crew) return &g_current_shot.crew->snapshot.ammunition[i];
  return g_current_shot.shooter ? &g_current_shot.shooter->ammunition[i] : nullptr;
}

// Steps 1 to 3 of every aim check.
void aim_begin(int weapon_index, int32_t experience, UNIT* target, const WEAPON_RECORD* weapon, CREW_RECORD* crew) {
  // Must run first: the later steps only add flags, so they need the 0 set here, and the
  // ammunition check reads record and crew.
  CURRENT_SHOT& s = g_current_shot;
  s.weapon = weapon_index;
  s.experience = experience;
  s.target = target;
  s.record = weapon;
  s.crew = crew;
  s.flags = 0;
}

void aim_direction() {
  CURRENT_SHOT& s = g_current_shot;
  // Needs the aim point in place, so the callers fill aim_x and aim_y before this.
  s.direction = vector_facing(s.aim_x - s.shooter_x, s.aim_y - s.shooter_y);
  const uint16_t* counter = ammo_counter(s.record);
  // Without a counter, that is with neither crew nor shooter, the shot counts as lacking
  // ammunition.
  if (!counter || int32_t(*counter) < s.record->ammo_per_shot) s.flags |= SHOT_NO_AMMO;
}

// Steps 5 to 7: dead zone, range, line of fire, may fire.
void aim_finish(int32_t range, int32_t dead_zone, bool test_line) {
  CURRENT_SHOT& s = g_current_shot;
  if (s.distance < dead_zone) s.flags |= SHOT_TOO_CLOSE;
  if (s.distance > range) s.flags |= SHOT_OUT_OF_REACH;
  // A blocked line is reported as out of reach. The trace is skipped when the target is out of
  // reach already.
  if (test_line && !(s.flags & SHOT_OUT_OF_REACH) &&
      !line_of_fire_clear(s.shooter_x, s.shooter_y, s.aim_x, s.aim_y))
    s.flags |= SHOT_OUT_OF_REACH;
  // SHOT_UNSEEN is not among the bars, so firing at an unseen point of the ground is allowed;
  // aim_unit adds SHOT_OUT_OF_REACH to stop it for units.
  if (!(s.flags & (SHOT_TOO_CLOSE | SHOT_OUT_OF_REACH | SHOT_NO_AMMO))) s.flags |= SHOT_MAY_FIRE;
}

int shooter_owner() {
  return g_current_shot.shooter ? g_current_shot.shooter->owner : UNIT_OWNER_NOBODY;
}

void aim_point(int weapon_index, int32_t experience, int x, int y, const WEAPON_RECORD* weapon, bool air) {
  aim_begin(weapon_index, experience, nullptr, weapon, nullptr);
  CURRENT_SHOT& s = g_current_shot;
  s.aim_x = x;
  s.aim_y = y;
  s.distance = math_octagonal(x - s.shooter_x, y - s.shooter_y);
  aim_direction();
  const int cx = x >> 5, cy = y >> 5;
  // The signs are tested on the pixels and the cell on the map before the fog is read, since the
  // index would otherwise leave the layer.
  const bool on_map = x >= 0 && y >= 0 && map_cell_on_map(cx, cy);
  // Air points skip both the fog and the line of fire.
  if (!air && !(on_map && (g_map.fog[map_cell_index(cx, cy)] & side_bits(shooter_owner()))))
    s.flags |= SHOT_UNSEEN;
  const bool test_line = !air && weapon_needs_line(weapon);
  // A point off the map is never reachable through a line of fire.
  if (test_line && !on_map) s.flags |= SHOT_OUT_OF_REACH;
  aim_finish(experience_scaled(weapon->range, experience), experience_scaled(weapon->dead_zone, experience),
             test_line);
}

void aim_unit(int weapon_index, int32_t experience, UNIT* target, const WEAPON_RECORD* weapon, CREW_RECORD* crew,
              int extra_range, int extra_dead_zone) {
  aim_begin(weapon_index, experience, target, weapon, crew);
  CURRENT_SHOT& s = g_current_shot;
  // Also writes the aim point, which need not be the target's centre, so it has to come before
  // aim_direction.
  s.distance = target->distance_to(s.shooter_x, s.shooter_y, &s.aim_x, &s.aim_y);
  aim_direction();
  int owner = shooter_owner();
  // Set before aim_finish, so an unseen unit costs no line trace and never gets SHOT_MAY_FIRE.
  if (!(target->team_sight & side_bits(owner))) s.flags |= SHOT_UNSEEN | SHOT_OUT_OF_REACH;
  // Summed in 64 bits and clamped below, so a large extra range cannot wrap to a negative one.
  const int64_t range = int64_t(experience_scaled(weapon->range, experience)) + extra_range;
  const int64_t dead = int64_t(experience_scaled(weapon->dead_zone, experience)) + extra_dead_zone;
  aim_finish(int32_t(range > INT32_MAX ? INT32_MAX : range < INT32_MIN ? INT32_MIN : range),
             int32_t(dead > INT32_MAX ? INT32_MAX : dead < INT32_MIN ? INT32_MIN : dead), weapon_needs_line(weapon));
}

int clamp_to(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void play_if_heard(const SOUND_REF& sound, uint8_t seen_by, int x, int y) {
  if (!sound.scheme) return;
  // A set flag lets the sound be heard regardless of sight; otherwise the local side must be among
  // those seeing the place.
  if (sound.flag || (seen_by & g_game.local_side_bit)) unit_sound_at(sound, x, y);
}

// Does not look at SHOT_MAY_FIRE; the caller decides on the flags. A null result means that
// nothing was spent and the burst did not advance.
SHOT_RECORD* fire(WEAPON_BURST* burst, bool own_ammo) {
  CURRENT_SHOT& s = g_current_shot;
  UNIT* shooter = s.shooter;
  const WEAPON_RECORD* weapon = s.record;
  if (!shooter || !weapon || !weapon->shot || (own_ammo && !s.crew)) return nullptr;
  // Kept from the aim, so the experience gained by this shot does not alter its own damage or
  // reload time.
  const int32_t experience = s.experience;
  SHOT_RECORD* shot = weapon->shot->take_record(clamp_to(experience_scaled(weapon->delay, experience), 0, 255));
  if (!shot) return nullptr;
  weapon->shot->start_shot(shot, shooter, s.weapon);
  // Written after start_shot, so these values are the ones that stand in the record.
  shot->damage = uint16_t(clamp_to(experience_scaled(weapon->damage, experience), 0, 65535));
  // Id 0 means no target; compute_hit_damage then treats nobody as directly aimed at.
  shot->target = s.target ? s.target->id : 0;
  uint16_t* counter = ammo_counter(weapon);
  if (counter && weapon->ammo_per_shot > 0)
    *counter = uint16_t(*counter > weapon->ammo_per_shot ? *counter - weapon->ammo_per_shot : 0);
  const int32_t gain = experience_scaled(weapon->experience, experience);
  if (own_ammo) {
    // The crew's experience is kept in its snapshot and needs the same limits of 0 to 32768 that
    // add_experience applies to a unit.
    const int64_t e = int64_t(s.crew->snapshot.experience) + gain;
    s.crew->snapshot.experience = uint16_t(e < 0 ? 0 : e > 32768 ? 32768 : e);
  } else {
    shooter->add_experience(gain);
  }
  weapon_fire_timing(burst, shooter->team_sight, shot->start_x, shot->start_y, s.direction, experience, weapon);
  return shot;
}

}  // namespace

void weapon_aim_at_point(int weapon_index, int32_t experience, int x, int y, const WEAPON_RECORD* weapon) {
  aim_point(weapon_index, experience, x, y, weapon, false);
}

void weapon_aim_at_air(int weapon_index, int32_t experience, int x, int y, const WEAPON_RECORD* weapon) {
  aim_point(weapon_index, experience, x, y, weapon, true);
}

void weapon_aim_at_unit(int weapon_index, int32_t experience, UNIT* target, const WEAPON_RECORD* weapon) {
  aim_unit(weapon_index, experience, target, weapon, nullptr, 0, 0);
}

void weapon_aim_own_ammo(int weapon_index, int shooter_x, int shooter_y, UNIT* target, CREW_RECORD* crew,
                         const WEAPON_RECORD* weapon, int extra_range, int extra_dead_zone) {
  // The crew aims from its own place; the unit's update goes on from the unit's position.
  const int32_t unit_x = g_current_shot.shooter_x, unit_y = g_current_shot.shooter_y;
  g_current_shot.shooter_x = shooter_x;
  g_current_shot.shooter_y = shooter_y;
  aim_unit(weapon_index, crew->snapshot.experience, target, weapon, crew, extra_range, extra_dead_zone);
  // Only the position is put back; distance, direction and flags remain those of the crew's place.
  g_current_shot.shooter_x = unit_x;
  g_current_shot.shooter_y = unit_y;
}

SHOT_RECORD* weapon_fire(WEAPON_BURST* burst) {
  // A crew left from an earlier aim would make ammo_counter charge the crew instead of the
  // shooter.
  g_current_shot.crew = nullptr;
  return fire(burst, false);
}

// Relies on the crew stored by weapon_aim_own_ammo and returns null without one.
SHOT_RECORD* weapon_fire_own_ammo(WEAPON_BURST* burst) { return fire(burst, true); }

void weapon_fire_timing(WEAPON_BURST* burst, uint8_t seen_by, int x, int y, int direction, int32_t experience,
                        const WEAPON_RECORD* weapon) {
  play_if_heard(weapon->fire_sound, seen_by, x, y);
  if (weapon->muzzle.animation) weapon_muzzle_effect(&weapon->muzzle, x + weapon->muzzle.x, y + weapon->muzzle.y, direction);
  const int32_t burst_shots = experience_scaled(weapon->burst_shots, experience);
  const int32_t reload = experience_scaled(weapon->reload_time, experience);
  // Whether the weapon fires bursts at all is the description's base value; experience
  // only lengthens a burst.
  if (weapon->burst_shots.base == 0) {
    burst->timer = int16_t(clamp_to(reload, INT16_MIN, INT16_MAX));
    return;
  }
  // A count of 0 marks the first shot of a burst.
  if (burst->shots == 0) play_if_heard(weapon->burst_start_sound, seen_by, x, y);
  burst->shots = uint8_t(burst->shots + 1);
  // With a scaled burst of 3, shots one and two wait reload_time and the third resets the count
  // and waits burst_reload_time. With a burst of 1 the start and end sounds both play on the same
  // shot.
  if (burst->shots == burst_shots) {
    burst->shots = 0;
    play_if_heard(weapon->burst_end_sound, seen_by, x, y);
    burst->timer = int16_t(clamp_to(experience_scaled(weapon->burst_reload_time, experience), INT16_MIN, INT16_MAX));
  } else {
    burst->timer = int16_t(clamp_to(reload, INT16_MIN, INT16_MAX));
  }
}

void weapon_muzzle_effect(const ANIM_REF* muzzle, int x, int y, int direction) {
  const int frames = muzzle->animation->file_count;
  // Picks a file from 0 to frames - 1: with 4 files a draw of 20000 gives 80000 >> 15 = 2. The
  // local generator is used, so this picture does not disturb the synchronised draws.
  const int variant = int((int64_t(random_local()) * frames) >> 15);
  spawn_effect(muzzle->animation, x, y, muzzle->height, variant, direction, muzzle->id, muzzle->always);
}

int weapon_aim_shot(UNIT* unit, SHOT_RECORD* shot, const WEAPON_RECORD* weapon, int argument) {
  // Aims again at where the target is now. If the id no longer finds a unit, the point already in
  // the record is kept.
  if (UNIT* target = unit_by_id(shot->target)) {
    int32_t x = 0, y = 0;
    target->distance_to(unit->pixel_x(), unit->pixel_y(), &x, &y);
    shot->target_x = uint16_t(x);
    shot->target_y = uint16_t(y);
  }
  const int32_t e = unit->experience;
  // Speed, accuracy and range follow the unit's experience at this moment, not that of the aim.
  shot->description->scatter_shot(shot, experience_scaled(weapon->speed, e), experience_scaled(weapon->accuracy, e),
                                  experience_scaled(weapon->range, e), argument);
  return 1;
}

// The class bits decide which type the description is cast to, so they must match its real type.
// Two of the classes have two weapons; the others answer index 0 alone.
const WEAPON_RECORD* unit_desc_weapon(const UNIT_DESC* desc, int i) {
  if (!desc || i < 0 || i > 1) return nullptr;
  const uint32_t bits = desc->flags;
  if (bits & ARMOUR_DESC_CLASS_BIT) return &static_cast<const ARMOUR_DESC*>(desc)->weapons[i];
  if (bits & GUNER_DESC_CLASS_BIT) return &static_cast<const GUNER_DESC*>(desc)->weapons[i];
  if (i != 0) return nullptr;
  if (bits & TOWGUN_DESC_CLASS_BIT) return &static_cast<const TOWGUN_DESC*>(desc)->weapon;
  if (bits & KATYA_DESC_CLASS_BIT) return &static_cast<const KATYA_DESC*>(desc)->weapon;
  if (bits & MACHINE_DESC_CLASS_BIT) return &static_cast<const MACHINE_DESC*>(desc)->weapon;
  return nullptr;
}

const WEAPON_RECORD* unit_desc_weapon_for_shot(const UNIT_DESC* desc, const SHOT_DESC* shot) {
  // The regular weapons are tried first, so an air weapon using the same shot description is found
  // only if neither of them does.
  for (int i = 0; i < 2; ++i)
    if (const WEAPON_RECORD* w = unit_desc_weapon(desc, i); w && w->shot == shot) return w;
  if (desc && (desc->flags & MZENIT_DESC_CLASS_BIT) && static_cast<const MZENIT_DESC*>(desc)->air_weapon.shot == shot)
    return &static_cast<const MZENIT_DESC*>(desc)->air_weapon;
  if (desc && (desc->flags & SZENIT_DESC_CLASS_BIT) && static_cast<const SZENIT_DESC*>(desc)->air_weapon.shot == shot)
    return &static_cast<const SZENIT_DESC*>(desc)->air_weapon;
  return nullptr;
}
