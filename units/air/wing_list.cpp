// The wing list: launching a wing, the tick of every wing and of the returning planes,
// and what the game asks of all wings (counts, hits, release, census, drawing).
#include "engine/module/memory.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/air/wing_classes.h"
#include "units/unit_draw_seam.h"
#include "units/unit_shot_seam.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/players/players.h"
#include "world/players/players_services.h"

namespace {

void tell_command_mode() {
  if (g_game.command_mode) command_mode_planes_changed(g_game.command_mode);
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// Only the map position counts; the plane's height plays no part in the distance.
void plane_explosion_hit(PLANE* plane, const SHOT_RECORD* shot) {
  const int64_t dx = magnitude(plane_trunc(double(plane->x) - double(shot->target_x)));
  const int64_t dy = magnitude(plane_trunc(double(plane->y) - double(shot->target_y)));
  // The longer side plus half the shorter stands in for the root: 40 and 30 give 55, where the
  // true distance is 50.
  const int64_t d = (dx > dy ? dx : dy) + (dx > dy ? dy : dx) / 2;
  const int64_t range = shot_hit_type(shot->description).range;
  // As d is never negative, passing this test also means that range is above 0 and can divide
  // below.
  if (!(d < range)) return;
  const int64_t damage = shot->damage;
  // The loss falls evenly with distance: damage 100, range 80 and d = 20 give 100 - 25 = 75.
  const int64_t loss = damage - damage * d / range;
  const int16_t before = plane->health;
  const int64_t after = int64_t(before) - loss;
  // Health stays between 0 and its former value, so a negative loss cannot heal.
  plane->health = int16_t(after < 0 ? 0 : after > before ? before : after);
  // Only the step from above 0 to 0 reports the kill, so later hits on the falling plane do not
  // count again.
  if (before > 0 && plane->health == 0) {
    plane->flying = 0;
    if (g_game.game_mode) g_game.game_mode->plane_shot_down(plane->wing->owner, plane->desc, shot->owner);
  }
  plane->last_hit_tick = g_game.game_tick;
}

// Nothing returns to the stock and no unit is told, unlike in wing_remove_plane, so this suits
// only a full reset.
void free_wing_planes(WING* wing) {
  while (PLANE* p = wing->planes) {
    wing->planes = p->next;
    mem_free(p);
  }
}

}  // namespace

int reset_air_wings() {
  free_air_wings();
  return 1;
}

void free_air_wings() {
  while (WING* wing = g_wings) {
    g_wings = wing->next;
    free_wing_planes(wing);
    wing->~WING();
    mem_free(wing);
  }
}

WING* air_wing_launch(int player, int plane_kind, int wanted, int point_count, const SUPPORT_POINT* points) {
  // Scripts and commands carry any byte here.
  if (player < 0 || player >= PLAYER_NEUTRAL || plane_kind < 0 || plane_kind >= PLANE_KIND_COUNT) return nullptr;
  const PLANE_SLOT& slot = g_players[player].planes[plane_kind];
  int n = wanted;
  const int ready = count_ready_planes(&slot);
  if (n > ready) n = ready;
  // The smallest number wins: 5 wanted, 3 ready and a limit of 2 launch 2.
  if (n > slot.limit) n = slot.limit;
  if (!slot.plane || n <= 0 || point_count <= 0 || !points) return nullptr;
  WING* wing = wing_create_linked(plane_kind);
  if (!wing) return nullptr;
  // The order matters: the route reads the owner's home direction, wing_add_plane takes the
  // owner's stock, and forming up needs both route and planes.
  wing->owner = player;
  wing_set_route(wing, point_count, points);
  for (int i = 0; i < n; ++i) wing_add_plane(wing);
  wing->form_up();
  return wing;
}

void air_wings_tick() {
  WING* next = nullptr;
  for (WING* wing = g_wings; wing; wing = next) {
    // The successor is read first, because a wing whose tick returns 0 is freed below.
    next = wing->next;
    if (!wing->tick()) wing_delete(wing);
  }
  // The stock counts down after the wings, so a plane put back during their ticks loses its first
  // tick at once. The command mode hears only when a countdown reaches 0.
  for (PLAYER_RECORD& player : g_players)
    for (PLANE_SLOT& slot : player.planes)
      for (PLANE_NODE* node = slot.planes; node; node = node->next)
        if (node->countdown > 0 && --node->countdown == 0) tell_command_mode();
}

// Planes shot down but still in their wing's list are counted too.
int air_count_planes(int player, int plane_kind) {
  int n = 0;
  for (const WING* w = g_wings; w; w = w->next)
    if (w->owner == player && w->kind == plane_kind)
      for (const PLANE* p = w->planes; p; p = p->next) ++n;
  return n;
}

int air_explosion_hit(SHOT_RECORD* shot, int skip) {
  if (unit_shot_doubles().air_explosion_hit) return unit_shot_doubles().air_explosion_hit(shot, skip);
  if (skip || !shot->description) return 0;
  // Ownership is not tested: the shooter's own planes take damage as well.
  for (WING* w = g_wings; w; w = w->next)
    for (PLANE* p = w->planes; p; p = p->next) plane_explosion_hit(p, shot);
  return 0;
}

void air_wings_notify_side(int player) {
  for (WING* w = g_wings; w; w = w->next)
    if (w->owner == player) w->release();
}

int air_local_spy_active() {
  for (const WING* w = g_wings; w; w = w->next) {
    if (w->kind != PLANE_KIND_SPY || w->owner != int32_t(g_game.local_player)) continue;
    for (const PLANE* p = w->planes; p; p = p->next)
      if (p->health > 0 && p->state == 1) return 1;
  }
  return 0;
}

void air_wings_report_census() {
  for (WING* w = g_wings; w; w = w->next) w->census();
}

void air_wings_refresh() {
  // An installed double takes over the whole call; the wings are walked only without one.
  if (unit_draw_doubles().air_wings_refresh) return unit_draw_doubles().air_wings_refresh();
  for (WING* w = g_wings; w; w = w->next) w->refresh();
}

void air_wings_draw_marks() {
  if (unit_draw_doubles().air_wings_draw_marks) return unit_draw_doubles().air_wings_draw_marks();
  for (WING* w = g_wings; w; w = w->next) w->draw_shadows();
}

void air_wings_draw() {
  if (unit_draw_doubles().air_wings_draw) return unit_draw_doubles().air_wings_draw();
  for (WING* w = g_wings; w; w = w->next) w->draw();
}

void air_wings_draw_minimap() {
  for (WING* w = g_wings; w; w = w->next) w->draw_minimap();
}
