// plan_path of the vehicles, the guns and the soldier: a mine under a vehicle or gun goes
// off, the mover follows the engine, and a vehicle's successful plan may puff exhaust.
#include "engine/maths/random.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "units/movement/movement_desc.h"
#include "units/pathfind/path_plan.h"
#include "units/unit.h"
#include "world/effects/effects.h"
#include "world/map/mines.h"

namespace {
constexpr int kTrackEngine = 0;   // "track": the tank mover; "whell": the truck mover

void exhaust(LARGE_UNIT* unit, const VEHICLE_DESC* d) {
  const int32_t px = unit->pixel_x(), py = unit->pixel_y();
  const ANIM_REF& smoke = d->move_smoke;
  if (ANIMAT_DESC* animation = smoke.animation) {
    const int variant = int((int64_t((random_local_step() >> 16) & 0x7FFF) * animation->file_count) >> 15);
    spawn_effect(animation, px + smoke.x, py + smoke.y, smoke.height + 6, variant, unit->facing, smoke.id, smoke.always);
  }
  const SOUND_REF& sound = d->move_smoke_sound;
  if (sound.scheme && (sound.flag || (unit->team_sight & g_game.local_side_bit)))
    sound_play_at(sound.scheme, px, py, sound.volume, sound.repeat_ms);
}
}  // namespace

int plan_vehicle_path(LARGE_UNIT* unit, int x, int y) {
  explode_mine(unit->cell_x, unit->cell_y, unit->id, unit->team_sight);
  const ENGINE_DESC* engine = engine_desc_of(unit);
  const bool tracked = engine && engine->track_type == kTrackEngine;
  const int r = tracked ? path_step_tank(unit, unit->cell_x, unit->cell_y, x, y)
                        : path_step_truck(unit, unit->cell_x, unit->cell_y, x, y);
  if (!r) return 0;
  // Drawn on every successful plan, puff or not.
  const uint32_t state = random_sync_step();
  const VEHICLE_DESC* vehicle = vehicle_desc_of(unit);
  if ((state & 0x70000u) == 0 && !path_ring_is_empty(&unit->path) && vehicle) exhaust(unit, vehicle);
  return r;
}

int plan_gun_path(LARGE_UNIT* unit, int x, int y) {
  explode_mine(unit->cell_x, unit->cell_y, unit->id, unit->team_sight);
  return path_step_truck(unit, unit->cell_x, unit->cell_y, x, y);
}

int plan_soldier_path(GUNER_UNIT* unit, int x, int y) { return path_step_soldier(unit, unit->cell_x, unit->cell_y, x, y); }

int MOVING_UNIT::plan_path(int32_t x, int32_t y) { return plan_vehicle_path(this, x, y); }
int GUN_UNIT::plan_path(int32_t x, int32_t y) { return plan_gun_path(this, x, y); }
int GUNER_UNIT::plan_path(int32_t x, int32_t y) { return plan_soldier_path(this, x, y); }
