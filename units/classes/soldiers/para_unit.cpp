// The paratrooper: a soldier under its canopy, dropped by a transport wing. Nobody can
// pick, target or hurt it; it falls, touches down, folds its canopy and turns into the
// unit of its landing snapshot on its own point.
#include <cassert>

#include "engine/maths/random.h"
#include "game/census.h"
#include "units/classes/unit_classes.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"

namespace {

const PARA_DESC* para_desc(const UNIT* u) {
  if (!u->description || !(u->description->flags & PARA_DESC_CLASS_BIT)) return nullptr;
  return dynamic_cast<const PARA_DESC*>(u->description);
}

// The falling soldier's animation step: the art description's anispeed entry of the
// landing type's paraani set, its base's low byte.
uint8_t animation_step(const PARA_UNIT* p) {
  const PARA_DESC* d = para_desc(p);
  const SOLDIER_DESC* art = d && d->crew ? dynamic_cast<const SOLDIER_DESC*>(d->crew) : nullptr;
  if (!art || !p->landing.description) return 0;
  const int set = p->landing.description->para_animation;
  assert(set >= 0 && set < PARA_ANIMATIONS);   // the description refuses any other
  if (set < 0 || set >= PARA_ANIMATIONS) return 0;
  return uint8_t(art->speed_pair(set).base & 0xFF);
}

// A fall speed below one 1/256 pixel per tick would never reach the ground.
uint32_t fall_step(const PARA_DESC* d) { return d && d->fall_speed > 1 ? uint32_t(d->fall_speed) : 1u; }

}  // namespace

int PARA_UNIT::is_shown() { return 0; }
int PARA_UNIT::is_pickable() { return 0; }
int PARA_UNIT::is_visible_to(int) { return 0; }
int PARA_UNIT::is_attackable_by(int) { return 0; }
int PARA_UNIT::is_seen_by(int) { return 0; }
int PARA_UNIT::order_move(const ORDER_ENTRY*) { return 0; }
int PARA_UNIT::change_health(int32_t, int, int) { return 0; }
int PARA_UNIT::supply_needs(UNIT*, int32_t* need) {
  *need = 0;
  return 0;
}

// Counted under the group of the unit it carries.
void PARA_UNIT::report_census() {
  const int zone = unit_cell_zone(this);
  census_count_unit(owner, landing.state[0], zone < 0 ? 0 : zone);
}

int PARA_UNIT::place(const PLACEMENT_RECORD* record) {
  SMALL_UNIT::place(record);
  fall_height = 0;
  landing = UNIT_SNAPSHOT{};
  canopy_frame = 0;
  canopy_delay = 0;
  facing = uint8_t((random_sync_step() >> 16) & 7);
  anim_phase = 0;
  return 1;
}

void PARA_UNIT::put_on_map() {
  // The wing gives the height in pixels; the fall runs in 1/256 pixel. A height from the
  // wing's floats is held to 65535 pixels, and one that came out negative is the ground.
  const uint32_t pixels = fall_height > 0x7FFFFFFFu ? 0 : fall_height > 0xFFFFu ? 0xFFFFu : fall_height;
  fall_height = pixels << 8;
  SMALL_UNIT::put_on_map();
}

void PARA_UNIT::tick_alive() {
  tick_common();
  const PARA_DESC* d = para_desc(this);
  // The canopy frame is a byte: a pack of more pictures folds at picture 255.
  const int frames = !d || d->pictures.frames < 0 ? 0 : d->pictures.frames > 255 ? 255 : d->pictures.frames;
  if (canopy_delay > 0) {
    --canopy_delay;
  } else {
    canopy_delay = uint8_t(d ? d->frame_delay : 0);
    if (canopy_frame < frames && (fall_height == 0 || canopy_frame < (d ? d->animation_centre : 0))) ++canopy_frame;
  }
  anim_phase = uint8_t(anim_phase + animation_step(this));
  if (fall_height > 0) {
    const uint32_t step = fall_step(d);
    fall_height = fall_height > step ? fall_height - step : 0;
    return;
  }
  if (canopy_frame < frames) return;
  if (UNIT* unit = landing.description ? create_unit(landing.description, owner) : nullptr) {
    unit_place_from_snapshot(&landing, pixel_x(), pixel_y(), (facing * 4 + 2) & 31, unit);
    unit->put_on_map();
  }
  delete_unit(this);
}

// Killed outright (an area kill of its cell): nothing lands and it does not keep its
// number to the mission's end.
void PARA_UNIT::tick_dead() { delete_unit(this); }
