// The transports: they circle their target point and drop paratroopers, one per reload,
// on free quarters of the map's inner area.
#include "engine/maths/random.h"
#include "game/census.h"
#include "units/air/wing_classes.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"

namespace {

// The support entry of the wing's kind: kinds 2 and 3 take entries 0 and 1.
const SUPPORT_SLOT* support_of(const WING* wing) {
  if (wing->owner < 0 || wing->owner >= PLAYER_RECORDS || wing->kind < PLANE_KIND_DROP) return nullptr;
  return &g_players[wing->owner].support[wing->kind - PLANE_KIND_DROP];
}

// An entry without a unit type, or a plane type without a paratrooper, carries nobody.
bool entry_carries(const PLANE* plane, const SUPPORT_SLOT* support, int i) {
  return plane->cargo[i] > 0 && support && support->units[i] && plane->desc->para;
}

uint16_t saturate_u16(int32_t v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); }

// One paratrooper of entry i at (px, py): 1 when it was made.
int drop_one(PLANE* plane, const SUPPORT_SLOT* support, int i, int32_t px, int32_t py) {
  UNIT* unit = create_unit(plane->desc->para, plane->wing->owner);
  if (!unit) return 0;
  const uint16_t experience = support->value > 32768 ? 32768 : support->value;
  PLACEMENT_RECORD record = {support->group, 0, 1, support->value, {0, 0}, px, py, 0};
  unit->place(&record);
  if (auto* para = dynamic_cast<PARA_UNIT*>(unit)) {
    para->fall_height = plane_trunc(double(plane->height));
    UNIT_DESC* lands_as = support->units[i];
    para->landing = UNIT_SNAPSHOT{lands_as, saturate_u16(lands_as->health),
                                  {saturate_u16(lands_as->ammo1), saturate_u16(lands_as->ammo2)}, experience,
                                  {unit->mis_group, 0}};
  }
  unit->put_on_map();
  return 1;
}

// One drop step: 1 while the plane stays, 0 when its cargo is done.
int drop_step(PLANE* plane) {
  if (plane->reload > 0) {
    --plane->reload;
    plane_speed_change(plane, -0.5f);
    return 1;
  }
  const SUPPORT_SLOT* support = support_of(plane->wing);
  for (int i = 0; i < 4; ++i) {
    if (!entry_carries(plane, support, i)) continue;
    const int r1 = random_sync() & 63;
    const int r2 = random_sync() & 63;
    const int32_t px = ((plane_trunc(double(plane->x)) + r1 - 31) & ~14) + 8;
    const int32_t py = ((plane_trunc(double(plane->y)) + r2 - 31) & ~14) + 8;
    const int32_t cx = px >> 5, cy = py >> 5;
    const int quarter = ((px >> 4) & 1) | (((py >> 4) & 1) << 1);
    if (cx < MAP_BORDER_RINGS || cy < MAP_BORDER_RINGS || cx >= g_map.width - MAP_BORDER_RINGS ||
        cy >= g_map.height - MAP_BORDER_RINGS || !cell_free_for_drop(cx, cy, 1 << quarter)) {
      plane_speed_change(plane, 0.1f);
      return 1;
    }
    if (!support->units[i]->load_graphics()) continue;
    if (!drop_one(plane, support, i, px, py)) {
      plane_speed_change(plane, 0.1f);   // the units limit: tried again next tick
      return 1;
    }
    const int32_t reload = plane->desc->para_reload;
    plane->reload = uint8_t(reload < 0 ? 0 : reload > 255 ? 255 : reload);
    --plane->cargo[i];
    plane_speed_change(plane, 0.1f);
    return 1;
  }
  return 0;
}

}  // namespace

void DROP_WING::form_up() {
  form_up_column(this);
  const SUPPORT_SLOT* support = support_of(this);
  for (PLANE* p = planes; p; p = p->next) {
    p->reload = 0;
    for (int i = 0; i < 4; ++i) p->cargo[i] = support ? support->counts[i] : 0;
  }
}

void DROP_WING::aim_at_waypoint(PLANE* plane) {
  const ROUTE_POINT& point = route[plane->leg];
  if (point.type != ROUTE_TARGET) {
    plane_aim_near(plane, point, 127);
    return;
  }
  plane->state = 0;
  plane->counter = 0;
  plane_aim_near(plane, point, 63);
}

int DROP_WING::keep_at_waypoint(PLANE* plane) {
  const ROUTE_POINT& point = route[plane->leg];
  if (point.type != ROUTE_TARGET) return plane_keep_at_waypoint(plane);
  if (plane->state == 0 && g_plane_aim_dist2 < 16384.0f) plane->state = 1;
  if (plane->state == 1 && g_plane_aim_dist2 < 1024.0f) {
    if (++plane->counter > 250) return 0;   // too many tries: on with the rest aboard
    plane_aim_near(plane, point, 127);
    plane->state = 2;
  }
  if (plane->state == 2 && g_plane_aim_dist2 > 4096.0f) plane->state = 1;
  if (plane->state == 0) return 1;
  return drop_step(plane);
}

void DROP_WING::census() {
  const SUPPORT_SLOT* support = support_of(this);
  if (!support) return;
  for (const PLANE* p = planes; p; p = p->next) {
    int aboard = 0;
    for (int i = 0; i < 4; ++i) aboard += entry_carries(p, support, i) ? p->cargo[i] : 0;
    if (aboard > 0) census_count_pending(owner, support->group, aboard);
  }
}
