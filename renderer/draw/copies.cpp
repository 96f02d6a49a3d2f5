// Rectangle copies between the layers, memory images and the primary surface.
#include "renderer/draw/copies.h"

#include <cassert>
#include <cstring>

#include "renderer/device/display_device.h"
#include "renderer/draw/ring.h"

namespace {

// Copies rectangles row by row, with this helper moving each row and ignoring widths of zero or
// less. Layer rows come from ring_walk_rows as indices into the ring, while memory images advance
// by a pitch counted in pixels. Nothing is clipped: bounds are only asserted, so callers must pass
// rectangles that fit. The two present functions hold a PrimaryLockScope while they write.
void copy_pixels(uint16_t* to, const uint16_t* from, int w) {
  if (w > 0) std::memmove(to, from, size_t(w) * 2);
}

}  // namespace

uint16_t* primary_row(int y) {
  // locked_pitch is in bytes, so the offset is applied to a byte pointer before the cast. The
  // surface must be locked.
  return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(g_draw.locked_surface) + ptrdiff_t(y) * g_draw.locked_pitch);
}

void restore_from_back(int x, int y, int w, int h) {
  assert(rect_on_screen(x, y, w, h));
  ring_walk_rows(x, y, h, [&](int32_t index, int32_t) { copy_pixels(g_draw.frame + index, g_draw.background + index, w); });
}

void grab_rect(int x, int y, int w, int h, int dest_x, int dest_y, int dest_pitch, uint16_t* dest_base) {
  assert(rect_on_screen(x, y, w, h) && rect_in_image(dest_x, dest_y, w, h, dest_pitch));
  uint16_t* to = dest_base + ptrdiff_t(dest_y) * dest_pitch + dest_x;
  ring_walk_rows(x, y, h, [&](int32_t index, int32_t) {
    copy_pixels(to, g_draw.frame + index, w);
    // The destination advances once per visited row, independently of the ring index.
    to += dest_pitch;
  });
}

void copy_image_rect(int src_x, int src_y, int src_pitch, const uint16_t* src_base, int dest_x, int dest_y,
                     int dest_pitch, uint16_t* dest_base, int w, int h) {
  assert(rect_in_image(src_x, src_y, w, h, src_pitch) && rect_in_image(dest_x, dest_y, w, h, dest_pitch));
  const uint16_t* from = src_base + ptrdiff_t(src_y) * src_pitch + src_x;
  uint16_t* to = dest_base + ptrdiff_t(dest_y) * dest_pitch + dest_x;
  for (int r = 0; r < h; ++r, from += src_pitch, to += dest_pitch) copy_pixels(to, from, w);
}

void present_rect(int x, int y, int w, int h) {
  assert(rect_on_screen(x, y, w, h));
  PrimaryLockScope lock;
  if (!lock.locked()) return;
  lock.wrote_only(x, y, w, h);
  // The index already includes x and follows the ring, whereas the primary is addressed by plain
  // screen row, so x is added there.
  ring_walk_rows(x, y, h, [&](int32_t index, int32_t row) { copy_pixels(primary_row(row) + x, g_draw.frame + index, w); });
}

void present_image(int src_x, int src_y, int w, int h, int dest_x, int dest_y, int src_pitch,
                   const uint16_t* src_base) {
  assert(rect_in_image(src_x, src_y, w, h, src_pitch) && rect_on_screen(dest_x, dest_y, w, h));
  PrimaryLockScope lock;
  if (!lock.locked()) return;
  lock.wrote_only(dest_x, dest_y, w, h);
  const uint16_t* from = src_base + ptrdiff_t(src_y) * src_pitch + src_x;
  for (int r = 0; r < h; ++r, from += src_pitch) copy_pixels(primary_row(dest_y + r) + dest_x, from, w);
}
