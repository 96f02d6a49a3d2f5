// The renderer's one static record, its three layer buffers and the library's
// export that hands the record out.
#include "renderer/device/display_device.h"
#include "renderer/device/draw_ops.h"
#include "renderer/device/pixel_format.h"

DRAW_INTERFACE g_draw;
// Frame, background and depth layer, one after the other; each ring is followed by
// its spare row and 36 bytes that stay 0.
alignas(64) uint8_t g_layers[3 * LAYER_BYTES];

static_assert(LAYER_BYTES % 4 == 0, "each layer starts on a 4-byte boundary");

namespace {

void fill_device_slots(DRAW_OPERATIONS* op) {
  op->reset_screen_clip = reset_screen_clip;
  op->open_display = open_display;
  op->close_display = close_display;
  op->set_display_mode = set_display_mode;
  op->set_pixel_masks = set_pixel_masks;
  op->release_primary = release_primary;
  op->lock_primary = lock_primary;
  op->unlock_primary = unlock_primary;
  op->convert_pixels_keyed = convert_pixels_keyed;
  op->convert_pixels_strided = convert_pixels_strided;
  op->drop_display = drop_display;
}

}  // namespace

DRAW_INTERFACE* ZRDraw_Init() {
  g_draw.frame = reinterpret_cast<uint16_t*>(g_layers);
  g_draw.background = reinterpret_cast<uint16_t*>(g_layers + LAYER_BYTES);
  g_draw.depth = reinterpret_cast<uint16_t*>(g_layers + 2 * LAYER_BYTES);
  reset_screen_clip();
  draw_ops_fill(&g_draw.op);
  fill_device_slots(&g_draw.op);
  return &g_draw;
}
