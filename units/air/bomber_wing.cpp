// The bombers: abreast across the approach, a run over each target point, one bomb every
// reload.
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "units/air/wing_classes.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/land/land_descdata.h"

namespace {

constexpr uint16_t NO_SHOOTER = 65535;

uint8_t saturate_u8(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The release animation starts a local share of its run in, so that the bombs of one
// wing do not all show the same frame.
void release_animation(const ANIM_REF& ref, int x, int y, int facing) {
  EFFECT* effect = spawn_effect(ref.animation, x + ref.x, y + ref.y, ref.height, 0, facing, ref.id, ref.always);
  if (!effect) return;
  const ANI_FILE* file = effect_file(effect);
  const int64_t length = file ? file->ticks_per_loop : 0;
  // A draw scaled to the loop length: 16384 with 40 ticks gives a delay of 20. Without a file the
  // length is 0 and the start stays as it was.
  const int64_t delay = (int64_t(random_local()) * length) >> 15;
  effect->start_tick = uint16_t(effect->start_tick - uint16_t(delay));
}

// Runs once per tick of the bombing run. A reload of 3 makes three calls wait, so a bomb falls on
// every fourth.
void release_bombs(PLANE* plane) {
  plane_reveal(plane);
  if (plane->reload > 0) {
    --plane->reload;
    return;
  }
  const WEAPON_RECORD& weapon = plane->desc->weapon;
  if (!weapon.shot) return;
  SHOT_RECORD* shot = weapon.shot->take_record(0);
  if (!shot) return;   // the pool is full: the bomb waits for the next tick
  // The shot starts at the ground position less the height on both axes: (1000, 800) at height 192
  // gives (808, 608). Its target lies shot_ahead pixels along the heading from the ground
  // position.
  const int32_t sx = plane_trunc(double(plane->x - plane->height));
  const int32_t sy = plane_trunc(double(plane->y - plane->height));
  const float ahead = plane->desc->shot_ahead;
  shot->shooter = NO_SHOOTER;
  shot->target = 0;
  shot->owner = uint8_t(plane->wing->owner);
  shot->start_x = uint16_t(sx);
  shot->start_y = uint16_t(sy);
  shot->target_x = uint16_t(plane_trunc(double(plane->x + ahead * float(math_cos(double(plane->heading))))));
  shot->target_y = uint16_t(plane_trunc(double(plane->y + ahead * float(math_sin(double(plane->heading))))));
  shot->damage = uint16_t(weapon.damage.base < 0 ? 0 : weapon.damage.base > 65535 ? 65535 : weapon.damage.base);
  plane->reload = saturate_u8(weapon.reload_time.base);
  weapon.shot->scatter_shot(shot, weapon.speed.base, weapon.accuracy.base, 0, 1);
  play_sound_ref_at(&weapon.fire_sound, sx, sy);
  if (weapon.muzzle.animation) release_animation(weapon.muzzle, sx, sy, plane_facing(plane->heading));
}

}  // namespace

void BOMBER_WING::form_up() {
  form_up_circle(this);
  for (PLANE* p = planes; p; p = p->next) p->reload = 0;
}

// A target entry needs a leg of at least 1, because the approach is measured from the entry before
// it. WING::tick raises the leg before calling this.
void BOMBER_WING::aim_at_waypoint(PLANE* plane) {
  const ROUTE_POINT& point = route[plane->leg];
  if (point.type != ROUTE_TARGET) {
    plane_aim_near(plane, point, 127);
    return;
  }
  // Line abreast across the approach from the previous entry.
  const ROUTE_POINT& from = route[plane->leg - 1];
  const float a = float(math_atan2(double(point.y - from.y), double(point.x - from.x)));
  const int32_t slot = plane->slot;
  // Slots 0 to 4 get 0, -48, 48, -96 and 96 pixels.
  const float o = (slot & 1) == 0 ? 48.0f * float(slot / 2) : -48.0f * float((slot + 1) / 2);
  const int r = plane_double_draw() & 31;
  const float sa = float(math_sin(double(a))), ca = float(math_cos(double(a)));
  // (-sa, ca) is the unit vector across the approach, so o shifts the aim sideways. The jitter of
  // -15 to 16 is the same on both axes.
  plane_set_aim(plane, float(point.x) - o * sa + float(r - 15), float(point.y) + o * ca + float(r - 15));
  plane->state = 0;
}

int BOMBER_WING::keep_at_waypoint(PLANE* plane) {
  if (route[plane->leg].type != ROUTE_TARGET) return plane_keep_at_waypoint(plane);
  const PLANE_DESC* d = plane->desc;
  if (plane->state == 0) {
    const float reach = float(d->weapon.dead_zone.base) + d->shot_ahead;
    if (g_plane_aim_dist2 < reach * reach) {
      // The run is a time at full speed, not a distance: range 300, dead zone 20 and speed 4 give
      // 80 ticks, although the plane slows down meanwhile.
      const double run = double(float(int64_t(d->weapon.range.base) + d->weapon.dead_zone.base) / d->speed);
      const int32_t ticks = plane_trunc(run);
      plane->counter = uint32_t(ticks < 0 ? 0 : ticks);
      plane->state = 1;
    } else if (plane->speed < d->speed) {
      plane->speed += 0.1f;
    }
    return 1;
  }
  // The run ends by its count, whatever the distance to the aim; the 0 makes the tick move on to
  // the next entry.
  if (plane->counter == 0) return 0;
  --plane->counter;
  release_bombs(plane);
  if (plane->speed > d->fire_speed) plane->speed -= 0.1f;
  return 1;
}
