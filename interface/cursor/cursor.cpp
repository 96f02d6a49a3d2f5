// The software cursor: animation, the row-by-row draw over its save-under, and its
// painting into the frame layer and window surfaces.
#include "interface/cursor/cursor.h"

#include <algorithm>
#include <cstring>

#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/animat_desc.h"

// Draws the mouse cursor in software and keeps the pixels it covers, so that the next draw can put
// them back. draw_mouse_cursor asks the windows for the wanted cursor, lets cursor_animate choose
// picture and position, and replaces the old cursor on the locked primary surface. The paint
// functions put the cursor into a frame or window surface instead and refresh the same save-under
// from it. They all share g_cursor, where the saved box says which screen pixels save_under holds.
// cursor_restore_surface undoes cursor_paint_surface and relies on that box being unchanged in
// between.
CURSOR_STATE g_cursor;

namespace {

constexpr int32_t FRAME_DEPTH = 0x300;   // in front of everything the map view draws

struct BOX {
  int32_t left, top, width, height;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Sizes are held at 0, so boxes that do not meet give an empty one. {0, 0, 10, 10} and {8, 4, 10,
// 10} give {8, 4, 2, 6}.
BOX intersect(const BOX& a, const BOX& b) {
  const int32_t l = std::max(a.left, b.left), t = std::max(a.top, b.top);
  const int32_t r = std::min(a.left + a.width, b.left + b.width), d = std::min(a.top + a.height, b.top + b.height);
  return BOX{l, t, std::max(r - l, 0), std::max(d - t, 0)};
}

BOX saved_box() { return BOX{g_cursor.saved_left, g_cursor.saved_top, g_cursor.saved_width, g_cursor.saved_height}; }

// The rectangle's right and bottom are inclusive, hence the + 1; 0, 0, -1, -1 becomes an empty
// box.
BOX rect_box(const int32_t rect[4]) { return BOX{rect[0], rect[1], rect[2] - rect[0] + 1, rect[3] - rect[1] + 1}; }

// The animation file the request shows; an unbound kind falls back to kind 0.
const ANI_FILE* requested_file() {
  const CURSOR_REQUEST& r = g_cursor.request;
  // A kind out of range takes the same fallback as an unbound one, and is checked before it serves
  // as an index.
  DESC* desc = r.kind >= 0 && r.kind < CURSOR_KINDS ? g_cursor.animations[r.kind] : nullptr;
  if (!desc) desc = g_cursor.animations[CURSOR_INTERFACE];
  const ANIMAT_DESC* animation = dynamic_cast<const ANIMAT_DESC*>(desc);
  // The cast gives null for a missing description and for one of another type. The variant is held
  // below both the file count and the array's size, so a larger count cannot lead past files.
  if (!animation || r.variant < 0 || r.variant >= std::min(animation->file_count, ANIMAT_FILES_MAX)) return nullptr;
  return animation->files[r.variant];
}

// The frame of the file for the clock and the request's direction, or null.
const RLE_SPRITE* requested_frame(const ANI_FILE* file, uint32_t now) {
  // The surfaces' blit reads a plain 256-colour palette: formats 0 and 1 carry one.
  if (!file || !file->frames || !file->palette || file->format > 1 || file->ticks_per_loop <= 0 || file->speed <= 0)
    return nullptr;
  const int64_t age = int64_t((now / CURSOR_FRAME_MS) % uint32_t(file->ticks_per_loop));
  // Speed is in 1024ths of a frame per clock step, and each direction has its own group of frames.
  // Age 5 at speed 512 gives frame 2; with 8 frames per group, direction 3 makes it 26.
  const int64_t frame = ((age * file->speed) >> 10) + int64_t(file->frames_per_group) * g_cursor.request.direction;
  // The direction is not checked before this, so a bad one is caught here.
  if (frame < 0 || frame >= file->frame_count) return nullptr;
  return file->frames[frame];
}

uint16_t* primary_row(int32_t y) {
  DRAW_INTERFACE* draw = g_draw_interface;
  // The pitch counts bytes, so the row is found on a byte pointer before the cast to pixels.
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(draw->locked_surface) + ptrdiff_t(y) * draw->locked_pitch);
}

// The new picture's box at the cursor position, cut to 64 x 64 and to the screen.
BOX new_box() {
  if (!g_cursor.picture) return BOX{0, 0, 0, 0};
  int32_t rect[4];
  cursor_rect(rect);
  BOX box = rect_box(rect);
  // Rows of the save-under and the composition are CURSOR_SIZE pixels apart, so a wider box would
  // run into the next row. The cut comes before the screen's: a picture 80 wide at -20 keeps
  // columns 0 to 43.
  box.width = std::min(box.width, CURSOR_SIZE);
  box.height = std::min(box.height, CURSOR_SIZE);
  return intersect(box, BOX{0, 0, g_window_manager.screen_width, g_window_manager.screen_height});
}

}  // namespace

void cursor_reset() {
  // This clears the animation bindings too, so the kinds must be bound again. The saved box
  // becomes empty, and the next draw restores nothing.
  std::memset(static_cast<void*>(&g_cursor), 0, sizeof g_cursor);
}

void cursor_set(int32_t kind, int32_t variant, int32_t direction) { g_cursor.request = CURSOR_REQUEST{kind, variant, direction}; }

void cursor_position(int32_t* x, int32_t* y) {
  *x = g_cursor.x;
  *y = g_cursor.y;
}

int cursor_rect(int32_t rect[4]) {
  const RLE_SPRITE* p = g_cursor.picture;
  if (!p) {
    rect_set(rect, 0, 0, -1, -1);
    return 0;
  }
  // The box spans the whole width: width word + 1 columns.
  const int32_t left = g_cursor.x + p->dx, top = g_cursor.y + p->dy;
  // width_m1 is already one less than the width, while height is the full count and needs the - 1.
  rect_set(rect, left, top, left + p->width_m1, top + p->height - 1);
  return 1;
}

int cursor_animate() {
  const ANI_FILE* file = requested_file();
  const RLE_SPRITE* picture = requested_frame(file, net_clock());
  const bool changed = picture != g_cursor.picture;
  g_cursor.picture = picture;
  g_cursor.palette = picture ? static_cast<const uint16_t*>(file->palette) : nullptr;
  g_cursor.draw_routine = picture ? file->draw_routine : nullptr;
  // A move counts as a change even when the picture stays the same, since the cursor must then be
  // drawn elsewhere.
  if (g_pointer_x != g_cursor.x || g_pointer_y != g_cursor.y) {
    g_cursor.x = g_pointer_x;
    g_cursor.y = g_pointer_y;
    return 1;
  }
  return changed;
}

void draw_mouse_cursor() {
  DRAW_INTERFACE* draw = g_draw_interface;
  CURSOR_REQUEST request;
  // The position is still the one from the last animation step; cursor_animate takes over the
  // pointer's new place afterwards.
  windows_cursor(g_cursor.x, g_cursor.y, &request);
  cursor_set(request.kind, request.variant, request.direction);
  if (!cursor_animate() || !draw || !draw->locked_surface) return;
  const BOX saved = saved_box(), fresh = new_box();
  // The rows run over both boxes, an empty one taking the other's bounds. Old rows 100 to 131 and
  // new rows 110 to 141 give 100 to 141.
  const int32_t first = std::min(saved.empty() ? fresh.top : saved.top, fresh.empty() ? saved.top : fresh.top);
  const int32_t last = std::max(saved.empty() ? fresh.top - 1 : saved.top + saved.height - 1,
                                fresh.empty() ? saved.top + saved.height - 1 : fresh.top + fresh.height - 1);
  // The scratch row lies just behind the CURSOR_SIZE composition rows, so the composition buffer
  // must have room for one row more.
  uint16_t* scratch = g_cursor.composition + CURSOR_SIZE * CURSOR_SIZE;
  // The clip leaves just the scratch row open, so each blit of the whole picture yields a single
  // row.
  const BLIT_TARGET row_target{g_cursor.composition, CURSOR_SIZE, 0, CURSOR_SIZE, std::max(fresh.width - 1, 0), CURSOR_SIZE};
  for (int32_t y = first; y <= last; ++y) {
    uint16_t* screen = primary_row(y);
    // The old cursor leaves the row before the row is copied below; otherwise its pixels would end
    // up in the new save-under.
    if (!saved.empty() && y >= saved.top && y < saved.top + saved.height)
      std::memcpy(screen + saved.left, g_cursor.save_under + (y - saved.top) * CURSOR_SIZE, size_t(saved.width) * 2);
    if (fresh.empty() || y < fresh.top || y >= fresh.top + fresh.height) continue;
    const int32_t r = y - fresh.top;
    uint16_t* composed = g_cursor.composition + r * CURSOR_SIZE;
    // The composed row stays free of the cursor, as it becomes the save-under; the picture is
    // drawn on the scratch copy.
    std::memcpy(composed, screen + fresh.left, size_t(fresh.width) * 2);
    std::memcpy(scratch, composed, size_t(fresh.width) * 2);
    // Row r of the picture lands on the scratch row.
    draw->op.blit_sprite_to(g_cursor.x - fresh.left, g_cursor.y - fresh.top + CURSOR_SIZE - r, g_cursor.picture,
                            g_cursor.palette, &row_target);
    // The finished row reaches the screen in one copy, so the blending happens off screen.
    std::memcpy(screen + fresh.left, scratch, size_t(fresh.width) * 2);
  }
  g_cursor.saved_left = fresh.left;
  g_cursor.saved_top = fresh.top;
  g_cursor.saved_width = fresh.width;
  g_cursor.saved_height = fresh.height;
  // Copied after the loop, because the loop still reads the old save-under for rows further down.
  std::memcpy(g_cursor.save_under, g_cursor.composition, sizeof g_cursor.save_under);
}

void cursor_paint_frame(const int32_t rect[4]) {
  DRAW_INTERFACE* draw = g_draw_interface;
  const BOX part = intersect(rect_box(rect), saved_box());
  if (part.empty() || !g_cursor.picture || !draw) return;
  // The frame's pixels are taken before the cursor is drawn into it, so that the save-under holds
  // the new background without the cursor. This happens even when there is no draw routine.
  draw->op.grab_rect(part.left, part.top, part.width, part.height, part.left - g_cursor.saved_left,
                     part.top - g_cursor.saved_top, CURSOR_SIZE, g_cursor.save_under);
  if (!g_cursor.draw_routine) return;
  // The draw routine gets no clip of its own, so the interface's clip is narrowed to the part for
  // the call and put back afterwards for later drawing.
  const int32_t clip[4] = {draw->clip_left, draw->clip_top, draw->clip_right, draw->clip_bottom};
  draw->clip_left = part.left;
  draw->clip_top = part.top;
  draw->clip_right = part.left + part.width - 1;
  draw->clip_bottom = part.top + part.height - 1;
  g_cursor.draw_routine(g_cursor.x, g_cursor.y, FRAME_DEPTH, g_cursor.palette, g_cursor.picture);
  draw->clip_left = clip[0];
  draw->clip_top = clip[1];
  draw->clip_right = clip[2];
  draw->clip_bottom = clip[3];
}

namespace {
// The part under the cursor of a screen rectangle that the caller presents from the
// surface (so it lies inside the surface).
BOX surface_part(const int32_t rect[4]) { return intersect(rect_box(rect), saved_box()); }
}  // namespace

void cursor_paint_surface(const int32_t rect[4], const BLIT_TARGET* surface, int32_t surface_left,
                          int32_t surface_top) {
  DRAW_INTERFACE* draw = g_draw_interface;
  const BOX part = surface_part(rect);
  if (part.empty() || !g_cursor.picture || !draw) return;
  // Saves the surface's clean pixels at their place in the save-under. With part.left 300,
  // surface_left 256 and saved_left 290, surface column 44 goes to save-under column 10.
  draw->op.copy_image_rect(part.left - surface_left, part.top - surface_top, surface->pitch, surface->base,
                           part.left - g_cursor.saved_left, part.top - g_cursor.saved_top, CURSOR_SIZE,
                           g_cursor.save_under, part.width, part.height);
  // Clipped to what is presented, so nothing of the cursor stays in the surface.
  const BLIT_TARGET target{surface->base, surface->pitch, part.left - surface_left, part.top - surface_top,
                           part.left - surface_left + part.width - 1, part.top - surface_top + part.height - 1};
  draw->op.blit_sprite_to(g_cursor.x - surface_left, g_cursor.y - surface_top, g_cursor.picture, g_cursor.palette,
                          &target);
}

// Must get the same rectangle and origin as the paint call, before draw_mouse_cursor moves the
// saved box; otherwise the pixels would go back to the wrong place.
void cursor_restore_surface(const int32_t rect[4], const BLIT_TARGET* surface, int32_t surface_left,
                            int32_t surface_top) {
  DRAW_INTERFACE* draw = g_draw_interface;
  const BOX part = surface_part(rect);
  if (part.empty() || !g_cursor.picture || !draw) return;
  draw->op.copy_image_rect(part.left - g_cursor.saved_left, part.top - g_cursor.saved_top, CURSOR_SIZE,
                           g_cursor.save_under, part.left - surface_left, part.top - surface_top, surface->pitch,
                           surface->base, part.width, part.height);
}
