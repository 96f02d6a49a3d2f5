// The base overlay: painting into the frame layer over cells about to be copied and
// into panels where they redraw; pictures, moves and marks.
#include "interface/overlays/overlay.h"

#include "engine/module/module_globals.h"
#include "interface/panels/panel.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"

namespace {

// Keeps an overlay's bounds in step with its picture and paints it on two paths: into the frame
// layer for cells the screen grid wants copied, and into a panel's own surface when that panel
// redraws. The bounds are the picture's box widened to whole cells, or empty without a picture,
// and they steer marking, scanning and clipping alike. Whatever changes a shown overlay therefore
// has to mark the old bounds before the change and the new ones after it.
void picture_rect(OVERLAY* o) {
  const RLE_SPRITE* p = static_cast<const RLE_SPRITE*>(o->picture);
  int32_t r[4] = {0, 0, -1, -1};
  if (p) {
    const int32_t l = o->x + p->dx, t = o->y + p->dy;
    rect_align_cells(r, l, t, l + p->width_m1, t + p->height - 1);
  }
  o->left = r[0];
  o->top = r[1];
  o->right = r[2];
  o->bottom = r[3];
}

}  // namespace

void OVERLAY::tick(int) {}

void OVERLAY::draw_screen() {
  DRAW_INTERFACE* draw = g_draw_interface;
  if (!picture || !draw) return;
  DIRTY_GRID* grid = &g_window_manager.screen_grid;
  DIRTY_SCAN_PAIR scan = screen_copy_scan(left >> 4, top >> 3, (right >> 4) + 1, (bottom >> 3) + 1);
  // The clip rectangle is shared by all drawing, so it is saved here and put back after the loop.
  const int32_t clip[4] = {draw->clip_left, draw->clip_top, draw->clip_right, draw->clip_bottom};
  for (int more = dirty_grid_first_either(grid, &scan); more; more = dirty_grid_next_either(grid, &scan)) {
    // Fog goes on before the overlay is painted, so it does not darken the overlay itself.
    if (scan.found == SCREEN_FOGGED) draw->op.apply_fog(scan.x1, scan.y1, scan.x2, scan.y2);
    // Clipping to the found rectangle lets paint_screen draw the whole picture each time while
    // only the cells being copied change.
    draw->clip_left = scan.x1;
    draw->clip_top = scan.y1;
    draw->clip_right = scan.x2;
    draw->clip_bottom = scan.y2;
    paint_screen();
    dirty_grid_mark(grid, scan.x1, scan.y1, scan.x2, scan.y2, SCREEN_SCRATCH);
  }
  draw->clip_left = clip[0];
  draw->clip_top = clip[1];
  draw->clip_right = clip[2];
  draw->clip_bottom = clip[3];
  const int32_t rect[4] = {left, top, right, bottom};
  // Painted cells carry only the scratch mark during the scan; they get the dirty_flags() bits
  // once it has ended, so the scan never meets them.
  dirty_grid_modify(grid, rect, SCREEN_SCRATCH, 0x7F, uint8_t(dirty_flags()));
}

void OVERLAY::draw_window(WINDOW* window) {
  PANEL* panel = static_cast<PANEL*>(window);
  // Screen bounds become panel coordinates: left 120 on a panel at 100 gives 20. An empty overlap
  // skips the painting.
  const PANEL_CLIP_SCOPE clip(panel, left - panel->left, top - panel->top, right - panel->left, bottom - panel->top);
  if (!clip.empty()) paint_window(window);
}

void OVERLAY::invalidate() {
  const int32_t rect[4] = {left, top, right, bottom};
  screen_invalidate_rect(SCREEN_FOGGED | SCREEN_RESTORE, rect);
  windows_invalidate_rect(WINDOW_REDRAW, rect, z);
}

void OVERLAY::on_shown() { invalidate(); }
void OVERLAY::on_hidden() { invalidate(); }
int OVERLAY::dirty_flags() { return SCREEN_PLAIN | SCREEN_DRAWN; }

void OVERLAY::paint_screen() {
  if (picture && g_draw_interface)
    g_draw_interface->op.blit_sprite(x, y, palette, static_cast<const RLE_SPRITE*>(picture));
}

void OVERLAY::paint_window(WINDOW* window) {
  PANEL* panel = static_cast<PANEL*>(window);
  if (picture && g_draw_interface && !panel_clip_empty(panel))
    g_draw_interface->op.blit_sprite_to(x - panel->left, y - panel->top, static_cast<const RLE_SPRITE*>(picture),
                                        palette, &panel->target);
}

// Marks nothing for redraw, so it suits an overlay about to be shown; overlay_swap_picture is the
// one for an overlay on screen.
void overlay_set_picture(OVERLAY* overlay, int32_t x, int32_t y, const RLE_SPRITE* picture, const uint16_t* palette) {
  overlay->picture = picture;
  overlay->palette = palette;
  overlay->x = x;
  overlay->y = y;
  picture_rect(overlay);
}

void overlay_swap_picture(OVERLAY* overlay, const RLE_SPRITE* picture, const uint16_t* palette) {
  // Marks the old picture's area while the bounds still describe it; without this, parts outside
  // the new picture would stay on screen.
  overlay->invalidate();
  overlay->picture = picture;
  overlay->palette = palette;
  picture_rect(overlay);
  overlay->invalidate();
}

void overlay_move(OVERLAY* overlay, int32_t dx, int32_t dy) {
  overlay->invalidate();
  overlay->x += dx;
  overlay->y += dy;
  // The bounds move by the same amount and are not aligned again: left 16 moved by 5 is 21.
  // draw_screen's shifts still take in each cell touched.
  overlay->left += dx;
  overlay->right += dx;
  overlay->top += dy;
  overlay->bottom += dy;
  overlay->invalidate();
}
