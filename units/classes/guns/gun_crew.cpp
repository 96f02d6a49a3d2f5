// The crew of a gun: its places and offsets, soldiers entering, the release of a place,
// the unload action, the crew's life and animation, and the common tick of every gun.
#include "engine/maths/math.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/classes/guns/gun_units.h"
#include "units/combat/combat.h"
#include "units/unit_movement.h"
#include "units/unit_occupancy.h"
#include "units/unit_orders.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/weapon_record.h"
#include "world/map/map_state.h"

namespace {
// Crew soldiers are kept as two records inside the gun: take_aboard fills a record from a unit,
// and gun_release_crew turns one back into a unit on the map. The number of filled records steers
// a living gun: emptied of both it becomes nobody's, left with one it is immobile, and a second
// soldier makes it mobile again. gun_tick_common takes the gun's experience from its crew, then
// runs crew life, movement, limbering or reloading, the barrel and the animation. A towed gun
// stops after the experience step.
constexpr double kGunPi = 3.1415925;   // the crew's places on every machine

bool filled(const CREW_RECORD& c) { return c.snapshot.description != nullptr; }

// Inside the 4-cell border, by pixel coordinates.
bool exit_inside(int32_t x, int32_t y) {
  return x >= 128 && y >= 128 && (x >> 5) < g_map.width - MAP_BORDER_RINGS && (y >> 5) < g_map.height - MAP_BORDER_RINGS;
}

// Whether a soldier may stand at the point, with the gun's own footprint lifted.
bool exit_free(GUN_UNIT* gun, int32_t x, int32_t y) {
  const bool marked = gun->footprint.marked != 0;
  // The gun's own marks could block the cell under test. Only a footprint that was marked is
  // marked again, so an unmarked one stays off the map.
  if (marked) footprint_unmark(&gun->footprint);
  const bool free = cell_free_for(x >> 5, y >> 5, 1 << cell_quarter_of(x, y)) != 0;
  if (marked) footprint_mark(&gun->footprint);
  return free;
}

// What a place left empty means for a living gun: nobody's without crew, immobile with one.
void after_place_emptied(GUN_UNIT* gun) {
  if (gun->flags & UF_DEAD) return;
  const int n = gun_crew_count(gun);
  if (n == 0) {
    transfer_unit(gun, UNIT_OWNER_NOBODY);
    gun->flags &= uint16_t(~(UF_MOVING | UF_TURNING));
  } else if (n == 1) {
    gun->become_immobile();
  }
}

void report_lost(GUN_UNIT* gun, const CREW_RECORD& c) {
  if (g_game.game_mode) g_game.game_mode->unit_lost(gun, &c.snapshot);
}

int32_t crew_walk_speed(const CREW_RECORD& c) {
  const auto* d = dynamic_cast<const INFANTRY_DESC*>(c.snapshot.description);
  return d ? experience_scaled(d->move_speed, c.snapshot.experience) : 0;
}
}  // namespace

int gun_crew_count(const GUN_UNIT* gun) { return filled(gun->crew[0]) + filled(gun->crew[1]); }

namespace {
void crew_offset_of(const GUN_UNIT* gun, int i, int32_t* x, int32_t* y, int* heading) {
  double radius, angle;
  // A full turn is 32 facing steps. With facing 8, place 0 stands 20 pixels out at 25 steps and
  // looks to heading (8 - 14) >> 2 & 7 = 6, one of eight; place 1 stands 22 out at 23 steps with
  // the same heading.
  if (gun->limber >= 2) {
    radius = 20 + 2 * i;
    angle = (gun->facing + 17 - 2 * i) * kGunPi / 16;
    *heading = ((gun->facing - 14) >> 2) & 7;
  } else {
    // Here the crew follows the barrel, not the carriage: with barrel 8 the places sit at 27 and
    // 22 steps and look to headings 2 and 1.
    radius = 10 + 2 * i;
    angle = (gun->barrel_facing + 19 - 5 * i) * kGunPi / 16;
    *heading = ((gun->barrel_facing - 4 * i + 2) >> 2) & 7;
  }
  *x = int32_t(math_cos(angle) * radius);
  *y = int32_t(math_sin(angle) * radius);
}
}  // namespace

void gun_crew_offset(const GUN_UNIT* gun, int place, int32_t* x, int32_t* y, int* heading) {
  // Remembered by all it depends on (towed or not, the facing that mode turns the crew
  // with, the place): each costs two trigonometric calls, and the ticks and every drawn
  // frame ask for both places of every gun.
  struct OFFSET {
    int32_t x, y;
    int heading;
    bool known;
  };
  // Entries are never cleared, so crew_offset_of may depend on nothing but these three indices;
  // reading another gun field there would return stale offsets.
  static OFFSET known[2][256][2];
  const int i = place & 1, towed = gun->limber >= 2;
  OFFSET& o = known[towed][towed ? gun->facing : gun->barrel_facing][i];
  if (!o.known) {
    crew_offset_of(gun, i, &o.x, &o.y, &o.heading);
    o.known = true;
  }
  *x = o.x;
  *y = o.y;
  *heading = o.heading;
}

// Returns null both for an empty place and for a soldier who cannot come out. In the second case
// the record is untouched, so a caller that must tell them apart checks the place first.
UNIT* gun_release_crew(GUN_UNIT* gun, int place) {
  CREW_RECORD& c = gun->crew[place & 1];
  if (!filled(c)) return nullptr;
  int32_t ox = 0, oy = 0;
  int heading = 0;
  gun_crew_offset(gun, place, &ox, &oy, &heading);
  int32_t x = gun->pixel_x() + ox, y = gun->pixel_y() + oy;
  if (!exit_inside(x, y) || !exit_free(gun, x, y)) {
    // The gun's own position is the fallback, tested only against the border and not for free
    // ground.
    x = gun->pixel_x();
    y = gun->pixel_y();
    if (!exit_inside(x, y)) return nullptr;
  }
  // No free unit number fails as a blocked exit does: the soldier stays.
  UNIT* soldier = create_unit(c.snapshot.description, gun->owner);
  if (!soldier) return nullptr;
  unit_place_from_snapshot(&c.snapshot, x, y, heading * 4, soldier);
  soldier->last_damage = gun->last_damage;
  soldier->last_hit_tick = gun->last_hit_tick;
  soldier->ai_target = gun->ai_target;
  soldier->put_on_map();
  // The record must be empty before the crew is counted again. The soldier was created with
  // gun->owner, so the last one out keeps his side although a living gun then passes to nobody.
  crew_record_clear(&c);
  after_place_emptied(gun);
  return soldier;
}

int GUN_UNIT::accepts_unit(UNIT* other) {
  if (tractor || !other || !description->may_take(other->description)) return 0;
  if (gun_crew_count(this) >= GUN_CREW_PLACES) return 0;
  return owner == UNIT_OWNER_NOBODY || owner == other->owner;
}

int GUN_UNIT::ready_to_board(UNIT*, int) { return !(flags & (UF_DEAD | UF_MOVING)); }

int GUN_UNIT::take_aboard(UNIT* other) {
  const int before = gun_crew_count(this);
  if (before >= GUN_CREW_PLACES) return 0;
  CREW_RECORD& c = filled(crew[0]) ? crew[1] : crew[0];
  crew_record_from_unit(&c, other);
  // The count was taken before the record was filled: one means this soldier completes the crew,
  // none means he brings the gun over to his side.
  if (before == 1) {
    unit_clear_destination(this);
    become_mobile();
  } else {
    ai_target = other->ai_target;
    transfer_unit(this, other->owner);
  }
  return 1;
}

int GUN_UNIT::can_enter(UNIT* other) {
  if ((flags & UF_DEAD) || tractor || gun_crew_count(this) == 0 || !other) return 0;
  return (other->class_bits() & FURG_DESC_CLASS_BIT) != 0;
}

int GUN_UNIT::order_unload(const ORDER_ENTRY* entry) {
  if (entry->arg.x() == cell_x && entry->arg.y() == cell_y) return 0;
  action = ACTION_UNLOAD;
  action_arg.set_xy(entry->arg.x(), entry->arg.y());
  return 1;
}

int GUN_UNIT::act_unload() {
  if (flags & UF_MOVING) return 0;
  const int16_t x = action_arg.x(), y = action_arg.y();
  for (int i = 0; i < GUN_CREW_PLACES; ++i)
    if (UNIT* s = gun_release_crew(this, i)) unit_push_order_xy(&s->orders, ORDER_ADVANCE, x, y);
  return 1;
}

void GUN_UNIT::gun_crew_animate() {
  const int32_t reload = experience_scaled(gun_weapon(this)->reload_time, experience);
  for (int i = 0; i < GUN_CREW_PLACES; ++i) {
    CREW_RECORD& c = crew[i];
    if (!filled(c)) continue;
    if (limber >= 2) {
      c.extra[0] = 4;
      if (g_move_result == MOVE_GOING) c.extra[1] = uint8_t(c.extra[1] + (crew_walk_speed(c) >> 4));
    } else if (work_timer < reload / 4) {
      c.extra[0] = 0;
      c.extra[1] = 0;
    } else {
      c.extra[0] = uint8_t(2 + i);
      c.extra[1] = uint8_t(c.extra[1] + (i == 0 ? 9 : 7));
    }
  }
}

namespace {
void crew_life(GUN_UNIT* gun) {
  for (int i = 0; i < GUN_CREW_PLACES; ++i) {
    CREW_RECORD& c = gun->crew[i];
    if (!filled(c)) continue;
    const int32_t maximum = c.snapshot.description->health;
    // Below a quarter of full health a soldier bleeds: with a maximum of 100 he loses a point per
    // slow phase from 24 down, while 25 holds.
    if (gun_slow_phase(gun) && c.snapshot.health > 0 && int32_t(c.snapshot.health) < maximum / 4)
      --c.snapshot.health;
    if (c.snapshot.health != 0) continue;
    if (UNIT* s = gun_release_crew(gun, i)) {
      kill_unit(s, 0, UNIT_OWNER_NOBODY);
    } else {
      // Nobody could come out: the soldier is lost with its record.
      report_lost(gun, c);
      crew_record_clear(&c);
      after_place_emptied(gun);
    }
  }
}

// The body runs once per filled place, so two soldiers work the timer twice as fast. In a burst
// with reload 100 the timer falls from 0 to -100, then one more step resets it and takes one off
// burst_left: 101 steps, or 51 ticks with two soldiers.
void reload_tick(GUN_UNIT* gun) {
  const int64_t reload = experience_scaled(gun_weapon(gun)->reload_time, gun->experience);
  for (const CREW_RECORD& c : gun->crew) {
    if (!filled(c)) continue;
    if (gun->burst_left == 0) {
      if (gun->work_timer > 0) --gun->work_timer;
    } else if (gun->work_timer > -reload && gun->work_timer > INT16_MIN) {
      --gun->work_timer;
    } else {
      gun->work_timer = 0;
      --gun->burst_left;
    }
  }
}
}  // namespace

void gun_tick_common(GUN_UNIT* gun) {
  vehicle_tick_common(gun, false);
  const int n = gun_crew_count(gun);
  if (n == 2) gun->experience = uint16_t((gun->crew[0].snapshot.experience + gun->crew[1].snapshot.experience) >> 1);
  else if (n == 1) gun->experience = (filled(gun->crew[0]) ? gun->crew[0] : gun->crew[1]).snapshot.experience;
  else gun->experience = 0;
  if (gun->tractor) {
    gun->flags &= uint16_t(~UF_SELECTED);
    return;
  }
  crew_life(gun);
  gun->move_tick();
  if (gun->flags & UF_MOVING) {
    // limber climbs while the gun moves and must fall back to 0 before reload_tick runs again, so
    // even a short move delays reloading.
    if (gun->limber < GUN_LIMBERED) ++gun->limber;
    gun->wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
  } else if (gun->limber > 0) {
    --gun->limber;
    gun->wanted_barrel = BARREL_FOLLOWS_CARRIAGE;
  } else {
    reload_tick(gun);
  }
  if (gun->fire_anim) --gun->fire_anim;
  if (gun->barrel_delay) --gun->barrel_delay;
  else gun->gun_barrel_step();
  gun->gun_crew_animate();
}

void gun_recover(GUN_UNIT* gun) {
  if (!gun_slow_phase(gun)) return;
  for (CREW_RECORD& c : gun->crew) {
    if (!filled(c)) continue;
    const int32_t maximum = c.snapshot.description->health, h = c.snapshot.health;
    // With a maximum of 100 this heals from 25 up to 75. The range below belongs to crew_life, so
    // the two never work against each other.
    if (h >= maximum / 4 && h < maximum - maximum / 4) ++c.snapshot.health;
  }
  const int32_t maximum = gun->description->health;
  if (gun->health >= maximum / 4 && gun->health < maximum - maximum / 4)
    damage_unit(gun, 1, 0, UNIT_OWNER_NOBODY);
}

void gun_wear(GUN_UNIT* gun) {
  if (gun_slow_phase(gun) && gun->health > 0 && gun->health < gun->description->health / 4)
    damage_unit(gun, -1, 0, UNIT_OWNER_NOBODY);
}
