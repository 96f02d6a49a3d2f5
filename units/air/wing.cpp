// The wing's life: creation by kind, the route, planes joining from the stock and
// leaving for good (home to the stock, or crashed).
#include <cstring>
#include <new>

#include "engine/module/memory.h"
#include "engine/sound/sound_channels.h"
#include "game/game_state.h"
#include "units/air/wing_classes.h"
#include "units/unit_table.h"
#include "world/descriptions/plane_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/players_services.h"

namespace {

// A command mode shows the planes: it hears of every change while it is current.
void tell_command_mode() {
  if (g_game.command_mode) command_mode_planes_changed(g_game.command_mode);
}

template <class T>
WING* make_wing() {
  // The object is built inside a mem_alloc block, so it must end with an explicit destructor call
  // and mem_free, as in wing_delete, not with delete.
  void* block = mem_alloc(sizeof(T), "wing");
  return block ? new (block) T() : nullptr;
}

// Eight steps around the compass; entry 8 is zero, so an approach outside 0 .. 7 starts at the
// map's centre.
constexpr int8_t APPROACH_DX[9] = {1, 1, 0, -1, -1, -1, 0, 1, 0};
constexpr int8_t APPROACH_DY[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};

}  // namespace

WING* g_wings = nullptr;

WING* wing_create(int kind) {
  WING* wing = nullptr;
  switch (kind) {
    case PLANE_KIND_BOMBER: wing = make_wing<BOMBER_WING>(); break;
    case PLANE_KIND_SPY: wing = make_wing<SPY_WING>(); break;
    case PLANE_KIND_DROP:
    case PLANE_KIND_DROP2: wing = make_wing<DROP_WING>(); break;
    default: return nullptr;
  }
  if (wing) wing->kind = uint8_t(kind);
  return wing;
}

// The owner stays unset here. It must be filled in before wing_add_plane, which indexes the
// players with it unchecked.
WING* wing_create_linked(int kind) {
  WING* wing = wing_create(kind);
  if (!wing) return nullptr;
  wing->owner = WING_OWNER_UNSET;
  wing->next = g_wings;
  g_wings = wing;
  return wing;
}

void wing_delete(WING* wing) {
  for (WING** link = &g_wings; *link; link = &(*link)->next) {
    if (*link == wing) {
      *link = wing->next;
      break;
    }
  }
  wing->~WING();
  mem_free(wing);
}

// The start lies the longer map side away from the centre. On a map of 100 by 60 cells, l is 3200
// and the centre (1600, 960), so approach 0 gives (4800, 960), 1600 pixels past the edge.
void wing_start_point(int approach, int32_t* x, int32_t* y) {
  const int d = approach >= 0 && approach < 8 ? approach : 8;
  const int32_t w = g_map.width, h = g_map.height;
  const int32_t l = 32 * (w > h ? w : h);
  *x = 16 * w + APPROACH_DX[d] * l;
  *y = 16 * h + APPROACH_DY[d] * l;
}

void wing_set_route(WING* wing, int n, const SUPPORT_POINT* points) {
  if (n > ROUTE_USER_POINTS) n = ROUTE_USER_POINTS;
  if (n < 0) n = 0;
  // Two entries frame the user's points, the start and an exit at the same place: two points give
  // a count of 4, with the exit at index 3.
  wing->route_count = uint8_t(n + 2);
  int32_t sx = 0, sy = 0;
  const int owner = wing->owner >= 0 && wing->owner < PLAYER_RECORDS ? wing->owner : PLAYER_NEUTRAL;
  wing_start_point(g_players[owner].home_direction, &sx, &sy);
  wing->route[0] = {ROUTE_START, int16_t(sx), int16_t(sy)};
  for (int i = 0; i < n; ++i)
    wing->route[1 + i] = {points[i].type, int16_t(points[i].x), int16_t(points[i].y)};
  wing->route[n + 1] = {ROUTE_WAYPOINT, int16_t(sx), int16_t(sy)};
}

int wing_add_plane(WING* wing) {
  PLANE_SLOT& slot = g_players[wing->owner].planes[wing->kind];
  PLANE_NODE** link = &slot.planes;
  while (*link && (*link)->countdown != 0) link = &(*link)->next;
  // A plane whose countdown still runs cannot join; with none at 0 nothing changes.
  if (!*link) return 0;
  uint8_t count = 0;
  for (const PLANE* p = wing->planes; p; p = p->next) ++count;
  // The node and the limit go only with a plane that was made: a type whose pictures
  // fail must not cost the player the plane.
  if (!load_plane(static_cast<PLANE_DESC*>(slot.plane), wing, count)) return 0;
  // link still addresses the pointer to the ready node, so the node is cut out without a second
  // walk.
  PLANE_NODE* node = *link;
  *link = node->next;
  mem_free(node);
  if (slot.limit > 0) --slot.limit;
  tell_command_mode();
  return 1;
}

PLANE* plane_init(PLANE* plane, PLANE_DESC* description, WING* wing, uint8_t slot) {
  plane->desc = description;
  plane->wing = wing;
  if (wing) {
    // New planes go to the head, so the list runs from the last joined to the first.
    plane->next = wing->planes;
    wing->planes = plane;
  }
  const int32_t health = description->health;
  // Health is kept in 16 bits: a type with 40000 starts at 32767, a negative one at 0 and not
  // flying.
  plane->health = int16_t(health < 0 ? 0 : health > 32767 ? 32767 : health);
  plane->flying = plane->health > 0;
  plane->slot = slot;
  plane->counter = 0;
  plane->state = 0;
  return plane;
}

void notify_plane_removed(PLANE* plane) {
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->on_plane_removed(plane);
  sound_detach_plane(plane);
}

void wing_remove_plane(WING* wing, PLANE* plane) {
  for (PLANE** link = &wing->planes; *link; link = &(*link)->next) {
    if (*link == plane) {
      *link = plane->next;
      break;
    }
  }
  // Height decides the fate: above 1 the plane went home and returns to the stock, otherwise it
  // crashed and is lost.
  if (plane->height > 1.0f && wing->owner >= 0 && wing->owner < PLAYER_RECORDS) {
    PLANE_SLOT& slot = g_players[wing->owner].planes[wing->kind];
    if (auto* node = static_cast<PLANE_NODE*>(mem_alloc(sizeof(PLANE_NODE), "plane"))) {
      node->slot_index = wing->kind;
      // The countdown has 16 bits, so 70000 ticks become 65535. With 0 the plane is ready at once.
      node->countdown = uint16_t(slot.return_ticks > 65535 ? 65535 : slot.return_ticks);
      node->next = slot.planes;
      slot.planes = node;
    }
    tell_command_mode();
  }
  // Units and sounds must let go of the plane while its memory still exists.
  notify_plane_removed(plane);
  mem_free(plane);
}
