// The planes on screen: screen areas, shadows, pictures with their health and fuel bars,
// and the minimap's marks. Common to every wing class.
#include "controls/field/field_view.h"
#include "engine/maths/dirty_grid.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/resources/user_palette.h"
#include "controls/panel/minimap.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "units/air/wing_classes.h"
#include "units/air/wing_display.h"
#include "units/display/screen_record.h"
#include "world/descriptions/plane_desc.h"

namespace {

constexpr int SHADOW_DEPTH_FLAG = 4;
constexpr int BAR_WIDTH = 48;
constexpr uint32_t RECENT_HIT_TICKS = 150;
// Entries of the user palette; the back of the health bar and the filled part of the fuel bar
// share entry 1.
constexpr int BAR_BACK = 1, BAR_HEALTH = 2, BAR_FUEL_BACK = 3, BAR_FUEL = 1;

DIRTY_GRID* grid() { return &g_window_manager.screen_grid; }

const RLE_SPRITE* sprite(const PLANE* p, int index) { return p->desc->sprites[index]; }

void mark_sprite(const RLE_SPRITE* picture, int x, int y, uint8_t bits) {
  if (picture) dirty_grid_mark_sprite(grid(), x, y, picture, bits);
}

void fill(int x, int y, int w, int entry) { g_draw_interface->op.fill_rect(x, y, w, 2, user_palette_colour(entry)); }

}  // namespace

// The factor is a little under 64 / (2 pi), so a heading just below a full turn gives 63, and pi
// gives 31.
int plane_picture_direction(float heading) { return plane_trunc(double(heading) * 10.153597) & 63; }

// The map is seen isometrically. With the camera at 0, a plane at (1000, 600) and height 192 has
// its ground point at (400, 800), its picture at (400, 608) and its shadow at (592, 896).
PLANE_SCREEN plane_screen(const PLANE* p) {
  const int32_t x = plane_trunc(double(p->x)), y = plane_trunc(double(p->y));
  const int32_t h = plane_trunc(double(p->height));
  PLANE_SCREEN s;
  s.x = x - y - g_field_view.camera_x;
  s.ground_y = ((x + y) >> 1) - g_field_view.camera_y;
  s.y = s.ground_y - h;
  s.shadow_x = s.x + h;
  s.shadow_y = s.ground_y + (h >> 1);
  s.dir = plane_picture_direction(p->heading);
  return s;
}

int plane_health_bar_shows(const PLANE* p) {
  return p->health != 0 && (p->health < 50 || g_game.game_tick - p->last_hit_tick < RECENT_HIT_TICKS);
}

// The areas follow the positions used by draw_shadows and draw; move a picture or bar there and it
// must move here too.
void WING::refresh() {
  constexpr uint8_t bits = DIRTY_RESTORE | DIRTY_PRESENT | DIRTY_REPEAT;
  for (const PLANE* p = planes; p; p = p->next) {
    const PLANE_SCREEN s = plane_screen(p);
    mark_sprite(sprite(p, 64 + s.dir), s.shadow_x, s.shadow_y, bits);
    mark_sprite(sprite(p, s.dir), s.x, s.y, bits);
    // The corners are inclusive: 48 columns and the 2 rows that fill paints.
    if (plane_health_bar_shows(p)) dirty_grid_mark(grid(), s.x - 24, s.y + 15, s.x + 23, s.y + 16, bits);
    if (p->counter != 0 && p->health != 0) dirty_grid_mark(grid(), s.x - 24, s.y + 11, s.x + 23, s.y + 12, bits);
  }
}

void WING::draw_shadows() {
  if (!g_draw_interface) return;
  for (const PLANE* p = planes; p; p = p->next) {
    const PLANE_SCREEN s = plane_screen(p);
    // The shadow pictures follow the 64 body pictures, in the same order of directions.
    const RLE_SPRITE* picture = sprite(p, 64 + s.dir);
    if (!picture) continue;
    g_draw_interface->op.blit_shadow(s.shadow_x, s.shadow_y, SHADOW_DEPTH_FLAG, picture);
    mark_sprite(picture, s.shadow_x, s.shadow_y, DIRTY_SHADOW);
  }
}

void WING::draw() {
  if (!g_draw_interface) return;
  for (const PLANE* p = planes; p; p = p->next) {
    const PLANE_SCREEN s = plane_screen(p);
    if (const RLE_SPRITE* picture = sprite(p, s.dir)) {
      // Depth is taken from the ground row, not the raised picture row, so the plane sorts by the
      // ground under it.
      g_draw_interface->op.blit_sprite_blend_depth(s.x, s.y, s.ground_y, p->desc->colours,
                                                   picture);
      mark_sprite(picture, s.x, s.y, DIRTY_DRAWN);
    }
    if (plane_health_bar_shows(p)) {
      // A type health below 1 counts as 1: the bar divides by it.
      const int64_t most = p->desc->health < 1 ? 1 : p->desc->health;
      // With 30 of 200 points the width is 48 * 30 / 200 = 7. It is held to 1 .. 48, so a plane
      // nearly down still shows a sliver.
      const int64_t w = int64_t(BAR_WIDTH) * p->health / most;
      fill(s.x - 24, s.y + 15, BAR_WIDTH, BAR_BACK);
      fill(s.x - 24, s.y + 15, int(w < 1 ? 1 : w > BAR_WIDTH ? BAR_WIDTH : w), BAR_HEALTH);
      dirty_grid_mark(grid(), s.x - 24, s.y + 15, s.x + 23, s.y + 16, DIRTY_DRAWN);
    }
    // counter is the divisor below, so a plane with 0 there gets no fuel bar.
    if (kind == PLANE_KIND_SPY && p->counter != 0 && p->health != 0) {
      const int64_t w0 = int64_t(BAR_WIDTH) * p->point_fuel / p->counter;
      const int w = int(w0 < 1 ? 1 : w0 > BAR_WIDTH ? BAR_WIDTH : w0);
      fill(s.x - 24, s.y + 11, BAR_WIDTH, BAR_FUEL_BACK);
      // The fuel part is anchored on the right: a width of 12 covers x + 12 to x + 23, and it
      // shrinks towards that end.
      fill(s.x + 24 - w, s.y + 11, w, BAR_FUEL);
      dirty_grid_mark(grid(), s.x - 24, s.y + 11, s.x + 23, s.y + 12, DIRTY_DRAWN);
    }
  }
}

void WING::draw_minimap() {
  const int s = minimap_scale_shift();
  // An owner outside 0 .. 12 takes the colour of entry 12.
  const uint32_t colour = user_palette_colour(USER_PALETTE_PLAYER_FIRST + (owner >= 0 && owner < 13 ? owner : 12));
  for (const PLANE* p = planes; p; p = p->next) {
    // Shifting by 5 turns pixels into cells of 32, and s scales further: x = 3200 gives 100 at s =
    // 0 and 50 at s = 1.
    const int32_t mx = plane_trunc(double(p->x)) >> (5 + s), my = plane_trunc(double(p->y)) >> (5 + s);
    const int32_t x = minimap_origin_x() + mx - my, y = minimap_origin_y() + ((mx + my) >> 1);
    // The mark is a cross of 5 by 5 pixels centred on the plane.
    minimap_hline(x - 2, y, 5, colour);
    minimap_vline(x, y - 2, 5, colour);
  }
}
