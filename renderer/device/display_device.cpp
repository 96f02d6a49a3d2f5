// The renderer's device operations: the display for the launcher's window, the
// display mode, the one primary surface and its lock, and the screen clip.
#include "renderer/device/display_device.h"

#include "platform/display/display.h"
#include "renderer/device/draw_ops.h"
#include "renderer/device/pixel_format.h"

namespace {

// A busy or lost surface is retried, but only so often: on one thread a lock that
// keeps failing would otherwise never return.
constexpr int LOCK_ATTEMPTS = 64;

int min_int(int a, int b) { return a < b ? a : b; }

}  // namespace

void reset_screen_clip() {
  // The clip edges are inclusive, hence the minus one: a 1024x768 build gets 1023 and 767.
  g_draw.clip_left = 0;
  g_draw.clip_top = 0;
  g_draw.clip_right = SCREEN_WIDTH - 1;
  g_draw.clip_bottom = SCREEN_HEIGHT - 1;
  g_draw.ring_origin = 0;
  g_draw.ring_rows = SCREEN_HEIGHT;
  g_draw.width = SCREEN_WIDTH;
  g_draw.height = SCREEN_HEIGHT;
  g_draw.pitch = SCREEN_PITCH;
}

int open_display(plat_hwnd window, int exclusive) {
  // This must run before g_draw.exclusive changes, because close_display reads it to decide
  // whether the old display's mode is restored.
  close_display();
  plat_display* display = plat_display_create();
  if (!display) return 0;
  // Recorded before the cooperative level is set, so that after a failure close_display can still
  // release it.
  g_draw.display = display;
  uint32_t level = exclusive ? DISPLAY_COOP_EXCLUSIVE_FULLSCREEN : DISPLAY_COOP_NORMAL;
  if (plat_display_set_cooperative(display, window, level) != DISPLAY_OK) return 0;
  g_draw.window = window;
  g_draw.exclusive = exclusive;
  return 1;
}

void close_display() {
  // The primary goes before the display that created it, and the mode is restored while the
  // display object still exists. A second call finds both pointers null and does nothing.
  release_primary();
  if (!g_draw.display) return;
  if (g_draw.exclusive) plat_display_restore_mode(g_draw.display);
  plat_display_release(g_draw.display);
  g_draw.display = nullptr;
}

void drop_display() {
  release_primary();
  if (!g_draw.display) return;
  plat_display_release(g_draw.display);
  g_draw.display = nullptr;
}

int set_display_mode(int width, int height) {
  release_primary();
  if (!g_draw.display) return 0;
  // Only an exclusive display changes mode, to 16 bits per pixel; otherwise just the window is
  // resized.
  if (g_draw.exclusive && plat_display_set_mode(g_draw.display, width, height, 16) != DISPLAY_OK) return 0;
  plat_set_window_pos(g_draw.window, 0, 0, width, height, WINDOW_POS_NOMOVE | WINDOW_POS_NOZORDER);
  plat_surface* primary = nullptr;
  if (plat_display_create_primary(g_draw.display, &primary) != DISPLAY_OK) return 0;
  g_draw.primary = primary;
  uint32_t red = 0, green = 0, blue = 0;
  // The masks are read from each new primary, since colour conversion depends on the fields
  // derived from them.
  plat_surface_get_masks(primary, &red, &green, &blue);
  set_pixel_masks(red, green, blue);
  g_draw.op.reset_screen_clip();
  // The clip never reaches past the layers, whatever size the display has.
  g_draw.clip_left = 0;
  g_draw.clip_top = 0;
  // With 1024-wide layers, a width of 800 gives 799 and a width of 1280 gives 1023.
  g_draw.clip_right = min_int(width, SCREEN_WIDTH) - 1;
  g_draw.clip_bottom = min_int(height, SCREEN_HEIGHT) - 1;
  return 1;
}

void release_primary() {
  if (!g_draw.primary) return;
  plat_surface_release(g_draw.primary);
  g_draw.primary = nullptr;
  g_draw.locked_surface = nullptr;  // it pointed into the released surface
}

int lock_primary() {
  if (!g_draw.primary) return 0;
  for (int attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
    void* pixels = nullptr;
    int32_t pitch = 0;
    int32_t result = plat_surface_lock(g_draw.primary, &pixels, &pitch);
    if (result == DISPLAY_OK) {
      g_draw.locked_surface = pixels;
      g_draw.locked_pitch = pitch;
      return 1;
    }
    // A lost surface is restored and locked again, a busy one is simply tried again, and another
    // result ends the attempt at once.
    if (result == DISPLAY_SURFACE_LOST) {
      if (plat_surface_restore(g_draw.primary) != DISPLAY_OK) return 0;
    } else if (result != DISPLAY_SURFACE_BUSY) {
      return 0;
    }
  }
  return 0;
}

void unlock_primary() {
  if (g_draw.primary) plat_surface_unlock(g_draw.primary);
  g_draw.locked_surface = nullptr;
}

PrimaryLockScope::PrimaryLockScope() {
  // A scope inside another finds the surface locked and does not become owner, so the outer scope
  // alone unlocks.
  if (g_draw.locked_surface) {
    locked_ = true;
  } else {
    locked_ = owner_ = lock_primary() != 0;
  }
}

PrimaryLockScope::~PrimaryLockScope() {
  if (!owner_) return;
  // Only the last rectangle given to wrote_only counts, so it must cover everything written. This
  // branch bypasses unlock_primary and has to clear the locked pointer itself.
  if (has_rect_ && g_draw.primary) {
    plat_surface_unlock_rect(g_draw.primary, rect_[0], rect_[1], rect_[2], rect_[3]);
    g_draw.locked_surface = nullptr;
  } else {
    unlock_primary();
  }
}
