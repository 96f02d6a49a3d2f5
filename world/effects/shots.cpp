// The flight of a shot: taking a record, waiting, launching, scattering, stepping, the
// impact, and the drawing of the pixel and rocket kinds.
#include <cfloat>
#include <cstdlib>

#include "engine/maths/dirty_grid.h"
#include "engine/maths/math.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/unit_services.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/effects/explosions.h"
#include "world/map/map_state.h"

extern DRAW_INTERFACE* g_draw_interface;

namespace {

constexpr uint8_t SHOT_MARK_BITS = 0x58;
constexpr int IMPACT_REACH = 2;   // cells around the aim cell whose units an area hit reaches


// Bits 16 to 23 of a synchronised draw.
int sync_byte() { return int((random_sync_step() >> 16) & 0xFF); }

// The explosion a shot sets off for a type, null for none.
EXPL_DESC* explosion_for(const SHOT_DESC* desc, int type) {
  return type >= 0 && type < SHOT_EXPLOSION_TYPES ? desc->explosions[type] : nullptr;
}
int default_answer_for(const SHOT_DESC* desc, int type) {
  const EXPL_DESC* e = explosion_for(desc, type);
  return e ? e->default_answer : 0;
}

// The local side sees the cell of the shot's current position.
bool position_seen(const SHOT_RECORD* record, int* x, int* y) {
  shot_position(record, x, y);
  const int cx = *x >> 5, cy = *y >> 5;
  return map_cell_on_map(cx, cy) && (g_map.fog[map_cell_index(cx, cy)] & g_game.local_side_bit);
}

void screen_point(int x, int y, int* sx, int* sy) {
  *sx = x - y - g_field_view.camera_x;
  *sy = ((x + y) >> 1) - g_field_view.camera_y;
}

// Arc height at step of steps: peak x steps / div_peak - u^2 x peak x mul / steps, with u the
// distance from the middle step; divisions truncate toward zero.
int arc(int32_t peak, int step, int steps, bool rocket) {
  if (!peak) return 0;
  const int64_t n = steps > 0 ? steps : 1;
  const int64_t u = step - (n >> 1);
  const int64_t h = rocket ? int64_t(peak) * n - u * u * peak * 4 / n : ((int64_t(peak) * n) >> 1) - u * u * peak * 2 / n;
  return h > INT32_MAX ? INT32_MAX : h < INT32_MIN ? INT32_MIN : int(h);
}

void mark_dot(int sx, int sy, uint8_t bits = SHOT_MARK_BITS) {
  dirty_grid_mark(&g_window_manager.screen_grid, sx - 1, sy - 1, sx + 1, sy + 1, bits);
}

// Pixel shots: the dot's point on the screen, false when it is not to be drawn.
bool pixel_point(const SHOT_RECORD* record, int32_t peak, int* sx, int* sy) {
  int x, y;
  if (!position_seen(record, &x, &y)) return false;
  screen_point(x, y, sx, sy);
  if (!(*sx > -2 && *sx <= g_field_view.view_width && *sy > -2 && *sy <= g_field_view.view_height)) return false;
  *sy -= arc(peak, record->step, record->steps, false) >> 1;
  return true;
}

// Rockets: the body's frame, its ground point on the screen and the arc's lift; false when
// it is not to be drawn.
bool rocket_point(const SHOT_RECORD* record, const ANI_FILE* file, int32_t peak, const RLE_SPRITE** frame, int* sx,
                  int* sy, int* lift) {
  int x, y;
  if (!file || !position_seen(record, &x, &y)) return false;
  *frame = ani_frame(file, record->direction, record->counter);
  if (!*frame) return false;
  screen_point(x, y, sx, sy);
  *lift = arc(peak, record->step, record->steps, true);
  return true;
}

// A rocket's trail point in half steps: A (half 0) at step, B (half 1) half a step on,
// with the arc height of that point.
void trail_point(const SHOT_RECORD* record, int32_t peak, int half, int* x, int* y, int* h) {
  const int64_t total = 2 * int64_t(record->steps > 0 ? record->steps : 1), at = 2 * int64_t(record->step) + half;
  *x = int(record->start_x + (int64_t(record->target_x) - record->start_x) * at / total);
  *y = int(record->start_y + (int64_t(record->target_y) - record->start_y) * at / total);
  int64_t height = 0;
  if (peak) {
    const int64_t u = at - total / 2;
    height = int64_t(peak) * total / 2 - u * u * peak * 2 / total;
  }
  *h = height > INT32_MAX ? INT32_MAX : height < INT32_MIN ? INT32_MIN : int(height);
}

}  // namespace

SHOT_RECORD* SHOT_DESC::take_record(int wait) {
  SHOT_RECORD* record = shot_at(g_shot_pool.free_head);
  if (!record) return nullptr;
  const uint16_t index = g_shot_pool.free_head;
  g_shot_pool.free_head = record->next;
  record->next = g_shot_pool.waiting_head;
  g_shot_pool.waiting_head = index;
  record->counter = uint8_t(wait);
  record->description = this;
  return record;
}

int SHOT_DESC::wait_step(SHOT_RECORD* record) {
  if (record->counter == 0) return 0;
  --record->counter;
  return 1;
}

int SHOT_DESC::launch(SHOT_RECORD* record) {
  if (record->shooter == 0) return 0;
  if (record->shooter == SHOT_NO_SHOOTER) {
    record->shooter = 0;
    return launch_unowned(record);
  }
  UNIT* shooter = unit_by_id(record->shooter);
  return shooter ? weapon_for_target(shooter, record) : 0;
}

int SHOT_DESC::launch_unowned(SHOT_RECORD*) { return 1; }

void SHOT_DESC::start_shot(SHOT_RECORD* record, UNIT* shooter, int weapon) {
  int ox = 0, oy = 0;
  weapon_origin(shooter, weapon, &ox, &oy);
  record->start_x = uint16_t(g_current_shot.shooter_x + (ox >> 1) + oy);
  record->start_y = uint16_t(g_current_shot.shooter_y - (ox >> 1) + oy);
  record->shooter = shooter->id;
  record->target_x = uint16_t(g_current_shot.aim_x);
  record->target_y = uint16_t(g_current_shot.aim_y);
  record->owner = shooter->owner;
  record->spare = 0;
}

// The scatter is synchronised: every step must round to double on every machine.
static_assert(FLT_EVAL_METHOD == 0, "synchronised doubles need SSE-like arithmetic");

void SHOT_DESC::scatter_shot(SHOT_RECORD* record, int speed, int accuracy, int range, int first_step) {
  const int distance = math_octagonal(record->target_x - record->start_x, record->target_y - record->start_y);
  const int64_t radius = range != 0 ? int64_t(distance) * accuracy / range + (accuracy >> 3) : accuracy;
  const double angle = random_sync() * MATH_PI / 16384;
  const int64_t r = (int64_t(random_sync()) * radius) >> 15;
  record->target_x = uint16_t(record->target_x + int64_t(math_sin(angle) * double(r)));
  record->target_y = uint16_t(record->target_y + int64_t(math_cos(angle) * double(r)));
  // A speed below 1 counts as 1 (the steps divide by it).
  int64_t steps = distance / (speed < 1 ? 1 : speed) + int64_t(first_step);
  if (steps > SHOT_STEPS_MAX) steps = SHOT_STEPS_MAX;
  if (steps < int64_t(first_step) + 1) steps = int64_t(first_step) + 1;
  record->steps = uint8_t(steps);
  record->step = uint8_t(first_step);
  const double a = math_atan2(double(record->target_y - record->start_y), double(record->target_x - record->start_x));
  record->direction = uint8_t(int((a + 2 * MATH_PI) / (2 * MATH_PI) * 32 + 0.5) & 31);
}

int SHOT_DESC::fly_step(SHOT_RECORD* record) {
  ++record->step;
  return record->step < record->steps;
}

void SHOT_DESC::impact(SHOT_RECORD* record) {
  const int cx = record->target_x >> 5, cy = record->target_y >> 5;
  if (!map_cell_on_map(cx, cy)) return;
  int type = sync_byte() < ground_chance ? map_impact_type(cx, cy, record) : -1;
  const int mode = shot_hit_type(this).mode;
  if (mode == HIT_MODE_AIR) {
    air_explosion_hit(record, default_answer_for(this, type));
  } else if (mode == HIT_MODE_ONE) {
    if (UNIT* target = unit_by_id(record->target)) {
      const int answer = hit_by_shot(target, record, default_answer_for(this, type));
      if (answer > type) type = answer;
    }
  } else {
    for (int y = cy - IMPACT_REACH; y <= cy + IMPACT_REACH; ++y) {
      for (int x = cx - IMPACT_REACH; x <= cx + IMPACT_REACH; ++x) {
        if (!map_cell_on_map(x, y)) continue;
        UNIT* next = nullptr;
        for (UNIT* u = unit_by_id(g_map.unit_ids[map_cell_index(x, y)]); u; u = next) {
          next = u->next_on_cell;
          const int answer = hit_by_shot(u, record, default_answer_for(this, type));
          if (answer > type) type = answer;
        }
      }
    }
  }
  if (EXPL_DESC* explosion = explosion_for(this, type))
    explode_at(explosion, record->target_x, record->target_y, 0, record->direction, record->owner);
}

void SHOT_DESC::mark_area(SHOT_RECORD*) {}
void SHOT_DESC::draw(SHOT_RECORD*) {}

void SHOT_PIXEL_DESC::mark_area(SHOT_RECORD* record) {
  int sx, sy;
  if (pixel_point(record, arc_height, &sx, &sy)) mark_dot(sx, sy);
}

void SHOT_PIXEL_DESC::draw(SHOT_RECORD* record) {
  int sx, sy;
  if (!pixel_point(record, arc_height, &sx, &sy)) return;
  if (g_draw_interface) g_draw_interface->op.fill_rect(sx - 1, sy - 1, 3, 3, 0);
  // The dot is drawn over the frame layer: marked drawn as well, so that the restore its
  // repeat asks for in the next frame takes it away (a cell not marked drawn is taken to
  // hold the background and is never restored, which left every dot on the screen).
  mark_dot(sx, sy, SHOT_MARK_BITS | SCREEN_DRAWN);
}

int SHOT_ROCKET_DESC::fly_step(SHOT_RECORD* record) {
  if (const ANI_FILE* file = body_file())
    record->counter = uint8_t(file->ticks_per_loop > 0 ? (record->counter + 1) % file->ticks_per_loop : 0);
  for (int i = 0; i < trail_count; ++i) {
    const ANIM_REF& trail = trails[i];
    if (!trail.animation || trail.animation->file_count <= 0) continue;
    for (int half = 0; half < (doubling[i] ? 2 : 1); ++half) {
      int x, y, h;
      trail_point(record, arc_height, half, &x, &y, &h);
      const int variant = (random_local() * trail.animation->file_count) >> 15;
      spawn_effect(trail.animation, x + trail.x, y + trail.y, h + trail.height, variant, record->direction, trail.id,
                   trail.always);
    }
  }
  return SHOT_DESC::fly_step(record);
}

void SHOT_ROCKET_DESC::mark_area(SHOT_RECORD* record) {
  const RLE_SPRITE* frame;
  int sx, sy, h;
  if (!rocket_point(record, body_file(), arc_height, &frame, &sx, &sy, &h)) return;
  dirty_grid_mark_sprite(&g_window_manager.screen_grid, sx, sy - h, frame, SHOT_MARK_BITS);
}

void SHOT_ROCKET_DESC::draw(SHOT_RECORD* record) {
  const ANI_FILE* file = body_file();
  const RLE_SPRITE* frame;
  int sx, sy, h;
  if (!rocket_point(record, file, arc_height, &frame, &sx, &sy, &h)) return;
  ani_draw(file, sx, sy - h, sy + depth_offset, frame);
  dirty_grid_mark_sprite(&g_window_manager.screen_grid, sx, sy - h, frame, uint8_t(file->dirty_bits));
}
