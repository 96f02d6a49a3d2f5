// The display over SDL: display mode and cooperative level of the launcher's window,
// one persistent 16-bit primary surface, its upload and present, vertical-blank
// waits and PNG capture.
#include "platform/display/display.h"

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/display/window_internal.h"
#include "platform/display/display_test_seam.h"

namespace {

constexpr uint32_t MASK565_RED = 0xF800, MASK565_GREEN = 0x07E0, MASK565_BLUE = 0x001F;
constexpr uint32_t MASK555_RED = 0x7C00, MASK555_GREEN = 0x03E0, MASK555_BLUE = 0x001F;
constexpr int DEFAULT_REFRESH_HZ = 60;
constexpr int MAX_SURFACE_SIDE = 16384;

// The screen's mode belongs to the screen, not to one display object: a display
// released without restoring (a renderer switch) leaves it set for the next one.
struct ScreenMode {
  int active;
  int width, height;
};
ScreenMode g_screen_mode = {0, 0, 0};

}  // namespace

struct plat_display {
  plat_hwnd window = nullptr;
  SDL_Window* sdl_window = nullptr;
  uint32_t level = 0;
  SDL_Renderer* renderer = nullptr;
  bool owns_renderer = false;
  int refresh_hz = DEFAULT_REFRESH_HZ;
  plat_surface* primary = nullptr;
};

struct plat_surface {
  plat_display* display = nullptr;     // null once the display was released first
  std::vector<uint16_t> pixels;        // persists between locks
  int width = 0, height = 0;
  int32_t pitch = 0;                   // bytes
  uint32_t red = 0, green = 0, blue = 0;
  bool locked = false;
  bool lost = false;                   // test hook: locks report a lost surface
  bool restore_fails = false;          // test hook: restores fail
  SDL_Texture* texture = nullptr;
  std::vector<uint16_t> staging;       // 565 copy of a 555 buffer for the upload
  bool dirty = false;                  // uploaded but not presented yet
  bool uploaded_once = false;          // the texture holds the whole buffer as of an upload
  bool presented_once = false;
  uint32_t last_present_ms = 0;
};

namespace {

bool is_exclusive(const plat_display* display) { return display->level == DISPLAY_COOP_EXCLUSIVE_FULLSCREEN; }

// Refresh rate of the window's screen; the 60 Hz default when unknown or headless.
int screen_refresh_hz(SDL_Window* window) {
  if (plat_headless() || !window) return DEFAULT_REFRESH_HZ;
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return DEFAULT_REFRESH_HZ;
  if (mode.refresh_rate < 24 || mode.refresh_rate > 500) return DEFAULT_REFRESH_HZ;
  return mode.refresh_rate;
}

// Size of the window's screen in its current mode.
bool screen_size(SDL_Window* window, int* width, int* height) {
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}

bool pixel_format_555() {
  const char* format = std::getenv("TOLVAR_PIXEL_FORMAT");
  return format && std::strcmp(format, "555") == 0;
}

// Creates the SDL renderer for the window when one can be had; without one the
// surface still works and nothing is shown.
void ensure_renderer(plat_display* display) {
  if (display->renderer || !display->sdl_window) return;
  if (SDL_Renderer* existing = SDL_GetRenderer(display->sdl_window)) {
    display->renderer = existing;
    display->owns_renderer = false;
    return;
  }
  SDL_Renderer* renderer = nullptr;
  if (!plat_headless()) renderer = SDL_CreateRenderer(display->sdl_window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(display->sdl_window, -1, SDL_RENDERER_SOFTWARE);
  display->renderer = renderer;
  display->owns_renderer = renderer != nullptr;
}

void create_texture(plat_surface* surface) {
  SDL_Renderer* renderer = surface->display ? surface->display->renderer : nullptr;
  if (!renderer) return;
  surface->texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                       surface->width, surface->height);
  if (surface->texture) SDL_RenderSetLogicalSize(renderer, surface->width, surface->height);
}

// One 555 pixel in 565: green gains a low bit copied from its top.
uint16_t rgb555_to_565(uint16_t p) {
  uint16_t red = (p >> 10) & 0x1F, green = (p >> 5) & 0x1F, blue = p & 0x1F;
  uint16_t green6 = (uint16_t)((green << 1) | (green >> 4));
  return (uint16_t)((red << 11) | (green6 << 5) | blue);
}

// Uploads a rectangle of the buffer (the whole of it while the texture has never had
// one), in 565 whatever the buffer's format.
void upload(plat_surface* surface, SDL_Rect area) {
  if (!surface->texture) return;
  if (!surface->uploaded_once) area = SDL_Rect{0, 0, surface->width, surface->height};
  const size_t row_pixels = size_t(surface->pitch) / 2;
  const size_t first = size_t(area.y) * row_pixels + size_t(area.x);
  const uint16_t* source = surface->pixels.data() + first;
  if (surface->red == MASK555_RED) {
    surface->staging.resize(surface->pixels.size());
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x) {
        const size_t at = first + size_t(y) * row_pixels + size_t(x);
        surface->staging[at] = rgb555_to_565(surface->pixels[at]);
      }
    source = surface->staging.data() + first;
  }
  SDL_UpdateTexture(surface->texture, &area, source, surface->pitch);
  surface->uploaded_once = true;
  surface->dirty = true;
}

void present(plat_surface* surface) {
  if (!surface->dirty || !surface->texture || !surface->display) return;
  SDL_Renderer* renderer = surface->display->renderer;
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, surface->texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  surface->dirty = false;
  surface->presented_once = true;
  surface->last_present_ms = plat_time_ms();
}

// Presents at unlock only when the last present is at least one refresh old, so
// the screen is shown at most once per vertical blank.
void present_if_due(plat_surface* surface) {
  if (!surface->dirty || !surface->display) return;
  uint32_t elapsed = plat_time_ms() - surface->last_present_ms;
  if (!surface->presented_once || (uint64_t)elapsed * (uint64_t)surface->display->refresh_hz >= 1000u) present(surface);
}

// Spreads a channel of n bits to 8 bits.
uint8_t channel_to_8bit(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1u)) ++shift;
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  return (uint8_t)((value * 255u + max / 2) / max);
}

void capture(const plat_surface* surface) {
  const char* path = std::getenv("TOLVAR_CAPTURE");
  if (!path || !*path) return;
  plat_write_png16(path, surface->pixels.data(), surface->width, surface->height, surface->pitch, surface->red,
                   surface->green, surface->blue);
}

void leave_mode(plat_display* display) {
  if (!g_screen_mode.active) return;
  g_screen_mode = {0, 0, 0};
  if (plat_headless() || !display->sdl_window) return;
  SDL_SetWindowFullscreen(display->sdl_window, is_exclusive(display) ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace

plat_display* plat_display_create() {
  if (!plat_video_init()) return nullptr;
  return new plat_display();
}

int32_t plat_display_set_cooperative(plat_display* display, plat_hwnd window, uint32_t level) {
  if (!display || !window) return DISPLAY_ERROR;
  if (level != DISPLAY_COOP_NORMAL && level != DISPLAY_COOP_EXCLUSIVE_FULLSCREEN) return DISPLAY_ERROR;
  SDL_Window* sdl_window = plat_window_sdl(window);
  if (!sdl_window) return DISPLAY_ERROR;
  if (display->sdl_window && display->sdl_window != sdl_window) return DISPLAY_ERROR;  // one window per display
  display->window = window;
  display->sdl_window = sdl_window;
  display->level = level;
  display->refresh_hz = screen_refresh_hz(sdl_window);
  if (level == DISPLAY_COOP_EXCLUSIVE_FULLSCREEN) {
    // A full-screen window at the screen's size.
    int width = 0, height = 0;
    if (plat_headless()) {
      if (screen_size(sdl_window, &width, &height)) plat_window_resize(window, width, height);
    } else if (!g_screen_mode.active) {
      SDL_SetWindowFullscreen(sdl_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else {
    // A normal window cannot keep a full-screen mode.
    g_screen_mode = {0, 0, 0};
    if (!plat_headless()) SDL_SetWindowFullscreen(sdl_window, 0);
  }
  return DISPLAY_OK;
}

int32_t plat_display_set_mode(plat_display* display, int width, int height, int bits) {
  if (!display || !display->sdl_window || bits != 16) return DISPLAY_ERROR;
  if (width < 1 || height < 1 || width > MAX_SURFACE_SIDE || height > MAX_SURFACE_SIDE) return DISPLAY_ERROR;
  SDL_Window* window = display->sdl_window;
  if (is_exclusive(display) && !plat_headless()) {
    SDL_DisplayMode wanted = {SDL_PIXELFORMAT_RGB565, width, height, 0, nullptr};
    SDL_DisplayMode closest;
    int index = SDL_GetWindowDisplayIndex(window);
    plat_window_resize(display->window, width, height);
    if (index >= 0 && SDL_GetClosestDisplayMode(index, &wanted, &closest) && closest.w == width &&
        closest.h == height) {
      SDL_SetWindowDisplayMode(window, &closest);
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    } else {
      // No such mode on this screen: scale to the desktop instead.
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    display->refresh_hz = screen_refresh_hz(window);
  } else {
    plat_window_resize(display->window, width, height);
  }
  // A normal window only takes the size; the screen keeps the desktop's mode.
  if (is_exclusive(display)) g_screen_mode = {1, width, height};
  return DISPLAY_OK;
}

int32_t plat_display_restore_mode(plat_display* display) {
  if (!display) return DISPLAY_ERROR;
  leave_mode(display);
  return DISPLAY_OK;
}

int plat_display_current_mode(int* width, int* height) {
  if (width) *width = g_screen_mode.width;
  if (height) *height = g_screen_mode.height;
  return g_screen_mode.active;
}

int32_t plat_display_wait_vblank(plat_display* display) {
  if (!display) return DISPLAY_ERROR;
  // Sleep to the next refresh boundary of the millisecond clock: at most one
  // refresh, never forever.
  uint64_t hz = (uint64_t)display->refresh_hz;
  uint64_t now = plat_time_ms();
  uint64_t frame = now * hz / 1000u;
  uint64_t next = ((frame + 1) * 1000u + hz - 1) / hz;
  if (next > now) plat_sleep_ms((uint32_t)(next - now));
  if (display->primary && !display->primary->locked) present(display->primary);
  return DISPLAY_OK;
}

void plat_display_release(plat_display* display) {
  if (!display) return;
  if (display->primary) {
    plat_surface* surface = display->primary;
    if (surface->texture) SDL_DestroyTexture(surface->texture);
    surface->texture = nullptr;
    surface->display = nullptr;
  }
  if (display->renderer && display->owns_renderer) SDL_DestroyRenderer(display->renderer);
  delete display;
}

int32_t plat_display_create_primary(plat_display* display, plat_surface** surface) {
  if (!surface) return DISPLAY_ERROR;
  *surface = nullptr;
  if (!display || !display->sdl_window || display->primary) return DISPLAY_ERROR;
  int width = 0, height = 0;
  if (is_exclusive(display) && g_screen_mode.active) {
    width = g_screen_mode.width;
    height = g_screen_mode.height;
  } else if (is_exclusive(display)) {
    SDL_GetWindowSize(display->sdl_window, &width, &height);   // the full-screen window
  } else {
    // The size the program gave the window, even where the window manager granted
    // less: the game writes the whole of it, and the picture is scaled to the window.
    plat_window_given_size(display->window, &width, &height);
  }
  if (width < 1 || height < 1 || width > MAX_SURFACE_SIDE || height > MAX_SURFACE_SIDE) return DISPLAY_ERROR;

  plat_surface* created = new plat_surface();
  created->display = display;
  created->width = width;
  created->height = height;
  created->pitch = width * 2;
  created->pixels.assign((size_t)width * (size_t)height, 0);
  bool rgb555 = pixel_format_555();
  created->red = rgb555 ? MASK555_RED : MASK565_RED;
  created->green = rgb555 ? MASK555_GREEN : MASK565_GREEN;
  created->blue = rgb555 ? MASK555_BLUE : MASK565_BLUE;
  ensure_renderer(display);
  create_texture(created);
  display->primary = created;
  *surface = created;
  return DISPLAY_OK;
}

int32_t plat_surface_get_masks(plat_surface* surface, uint32_t* red, uint32_t* green, uint32_t* blue) {
  if (!surface || !red || !green || !blue) return DISPLAY_ERROR;
  *red = surface->red;
  *green = surface->green;
  *blue = surface->blue;
  return DISPLAY_OK;
}

int32_t plat_surface_get_size(plat_surface* surface, int* width, int* height) {
  if (!surface || !width || !height) return DISPLAY_ERROR;
  *width = surface->width;
  *height = surface->height;
  return DISPLAY_OK;
}

int32_t plat_surface_lock(plat_surface* surface, void** pixels, int32_t* pitch) {
  if (!surface || !pixels || !pitch) return DISPLAY_ERROR;
  if (surface->lost) return DISPLAY_SURFACE_LOST;
  if (surface->locked) return DISPLAY_SURFACE_BUSY;
  surface->locked = true;
  *pixels = surface->pixels.data();
  *pitch = surface->pitch;
  return DISPLAY_OK;
}

int32_t plat_surface_unlock(plat_surface* surface) {
  if (!surface) return DISPLAY_ERROR;
  return plat_surface_unlock_rect(surface, 0, 0, surface->width, surface->height);
}

int32_t plat_surface_unlock_rect(plat_surface* surface, int x, int y, int width, int height) {
  if (!surface || !surface->locked) return DISPLAY_ERROR;
  surface->locked = false;
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = int(std::min<int64_t>(int64_t(x) + width, surface->width));
  const int bottom = int(std::min<int64_t>(int64_t(y) + height, surface->height));
  if (left < right && top < bottom) upload(surface, SDL_Rect{left, top, right - left, bottom - top});
  present_if_due(surface);
  capture(surface);
  return DISPLAY_OK;
}

int32_t plat_surface_restore(plat_surface* surface) {
  if (!surface || surface->restore_fails) return DISPLAY_ERROR;
  surface->lost = false;
  return DISPLAY_OK;
}

void plat_surface_release(plat_surface* surface) {
  if (!surface) return;
  if (surface->display) {
    if (surface->display->primary == surface) surface->display->primary = nullptr;
    if (surface->texture) SDL_DestroyTexture(surface->texture);
  }
  delete surface;
}

void plat_display_test_lose_surface(plat_surface* surface, int lost, int restore_fails) {
  if (!surface) return;
  surface->lost = lost != 0;
  surface->restore_fails = restore_fails != 0;
}

int plat_display_test_shown_pixel(plat_surface* surface, int x, int y, uint16_t* pixel) {
  if (!surface || !surface->texture || !surface->display || !surface->display->renderer) return 0;
  SDL_Renderer* renderer = surface->display->renderer;
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, surface->texture, nullptr, nullptr);
  const SDL_Rect at{x, y, 1, 1};
  return SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_RGB565, pixel, 2) == 0 ? 1 : 0;
}

int plat_write_png16(const char* path, const uint16_t* pixels, int width, int height, int pitch_bytes,
                     uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
  if (!path || !pixels || width < 1 || height < 1 || pitch_bytes < width * 2) return 0;
  std::vector<uint8_t> rgb((size_t)width * (size_t)height * 3);
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = (const uint16_t*)((const uint8_t*)pixels + (size_t)y * (size_t)pitch_bytes);
    uint8_t* out = rgb.data() + (size_t)y * (size_t)width * 3;
    for (int x = 0; x < width; ++x) {
      out[x * 3 + 0] = channel_to_8bit(row[x], red_mask);
      out[x * 3 + 1] = channel_to_8bit(row[x], green_mask);
      out[x * 3 + 2] = channel_to_8bit(row[x], blue_mask);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)width;
  image.height = (png_uint_32)height;
  image.format = PNG_FORMAT_RGB;
#ifdef PNG_IMAGE_FLAG_FAST
  image.flags = PNG_IMAGE_FLAG_FAST;
#endif
  // A reader never sees half a file: write beside it, then rename over it.
  std::string temporary = std::string(path) + "." + std::to_string((long)getpid()) + ".tmp";
  if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), width * 3, nullptr)) {
    std::remove(temporary.c_str());
    return 0;
  }
  if (std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  return 1;
}
