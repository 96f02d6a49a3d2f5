// Speed of the interface toolkit's full redraws against a plain memcpy of the same
// bytes: a 1024 x 160 panel with 30 buttons redrawn and blitted whole, and twenty
// message lines painted over a full-screen copy. items_per_second of a line divided
// by that of its Memcpy baseline (MemcpyPanel, MemcpyScreen) is its speed relative
// to a plain copy of the same pixels.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/module/module_globals.h"
#include "interface/panels/buttons.h"
#include "interface/panels/panel.h"
#include "interface/resources/user_palette.h"
#include "interface/text/message_log.h"
#include "interface/windows/compositor.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"
#include "engine/pictures/font_writer.h"
#include "tools/rle/rle_codec.h"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768, PANEL_H = 160, BUTTONS = 30;

// The renderer library beside this program, its display open on a window.
DRAW_INTERFACE* open_renderer() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
  folder = folder.substr(0, folder.rfind('/'));
  plat_library library = plat_load_library((folder + "/zrd1024.so").c_str());
  if (!library) return nullptr;
  auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init"));
  plat_window_class window_class = {};
  window_class.procedure = plat_def_window_proc;
  window_class.class_name = "ToolkitBench";
  plat_register_class(&window_class);
  static plat_hwnd window = plat_create_window("ToolkitBench", "bench", WINDOW_STYLE_POPUP, 0, 0, 200, 200, nullptr, nullptr);
  DRAW_INTERFACE* d = init ? init() : nullptr;
  if (!d || !window || !d->op.open_display(window, 0) || !d->op.set_display_mode(WIDTH, HEIGHT)) return nullptr;
  return d;
}

DRAW_INTERFACE* renderer() {
  static DRAW_INTERFACE* draw = [] {
    DRAW_INTERFACE* d = open_renderer();
    if (d) {
      g_draw_interface = d;
      hud_init();
    }
    return d;
  }();
  return draw;
}

// A button as the interface draws them: 32 x 32, rounded transparent corners, a
// two-pixel frame, a flat face and a noisy 16 x 8 symbol in the middle.
std::vector<uint8_t> button_picture(uint8_t shade) {
  RleImage image;
  image.width = image.height = 32;
  image.transparent = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int dx = x < 6 ? 6 - x : x > 25 ? x - 25 : 0, dy = y < 6 ? 6 - y : y > 25 ? y - 25 : 0;
      uint8_t c = uint8_t(shade);
      if (x < 2 || y < 2) c = 2;
      if (x > 29 || y > 29) c = 3;
      if (x >= 8 && x < 24 && y >= 12 && y < 20) c = uint8_t(shade + 1 + (x * 7 + y * 3) % 5);
      image.index.push_back(dx * dx + dy * dy > 36 ? 0 : c);
    }
  return rle_encode(image, RLE_TAG_OPAQUE);
}

std::vector<uint8_t> glyph_font() {
  std::vector<std::vector<uint8_t>> glyphs(256);
  for (int c = 33; c < 127; ++c) {
    RleImage image;
    image.width = 6;
    image.height = 9;
    image.transparent = 0;
    for (int i = 0; i < 54; ++i) image.index.push_back(uint8_t((i * 7 + c) % 3 == 0 ? 0 : 1));
    glyphs[size_t(c)] = rle_encode(image, RLE_TAG_OPAQUE);
  }
  std::vector<uint8_t> out;
  std::string error;
  font_encode(glyphs, out, error);
  return out;
}

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<uint16_t> a(bytes / 2, 1), b(bytes / 2, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bytes / 2));
}

void MemcpyPanel(benchmark::State& state) { Memcpy(state, size_t(WIDTH) * PANEL_H * 2); }
void MemcpyScreen(benchmark::State& state) { Memcpy(state, size_t(WIDTH) * HEIGHT * 2); }

void PanelFullRedrawAndBlit(benchmark::State& state) {
  DRAW_INTERFACE* draw = renderer();
  if (!draw) return state.SkipWithError("no renderer");
  static PANEL panel;
  const int32_t rect[4] = {0, HEIGHT - PANEL_H, WIDTH - 1, HEIGHT - 1};
  if (!panel_create(&panel, 0x50414E4C, rect, 10, 0, 0)) return state.SkipWithError("no panel");
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(button_picture(uint8_t(10 + 40 * i)));
  const RLE_SPRITE* table[3];
  for (int i = 0; i < 3; ++i) table[i] = reinterpret_cast<const RLE_SPRITE*>(pictures[size_t(i)].data());
  std::vector<int32_t> rects;
  for (int i = 0; i < BUTTONS; ++i) {
    const int x = 8 + (i % 15) * 64, y = 24 + (i / 15) * 64;
    for (int v : {x, y, x + 31, y + 31}) rects.push_back(v);
  }
  panel_set_rect_table(&panel, rects.data(), BUTTONS);
  for (int i = 0; i < BUTTONS; ++i)
    create_pushbutton(&panel, uint8_t(1 + i), uint32_t(i), 0, 3, table, table[0], g_user_palette, -1, 0);
  // The primary stays locked over the run: its unlock presents the whole screen,
  // which is the platform's cost of a frame, not the panel's.
  if (!draw->op.lock_primary()) return state.SkipWithError("no primary");
  auto frame = [&] {
    panel.redraw_all();
    panel.redraw_dirty();
    panel.blit();
  };
  for (auto _ : state) frame();
  state.SetItemsProcessed(int64_t(state.iterations()) * WIDTH * PANEL_H);
  draw->op.unlock_primary();
  panel_destroy(&panel);
}

void TwentyMessageLinesOverAFullScreenCopy(benchmark::State& state) {
  DRAW_INTERFACE* draw = renderer();
  if (!draw) return state.SkipWithError("no renderer");
  // The lines' font: the message font of a loaded interface.
  static const std::vector<uint8_t> font = glyph_font();
  // Lines are built by show_message with the default font, which the pack gives;
  // without a pack they have none, so the font is set on their chunks here.
  for (int i = 0; i < 20; ++i) show_message(-1, -1, "~pclr %i~Player %i~defclr~ has taken the bridge at 12:%02i", i % 12, i, i);
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above)
    if (auto* line = dynamic_cast<MESSAGE_LINE*>(o))
      for (MSG_CHUNK* c = const_cast<MSG_CHUNK*>(line->chunks()); c; c = c->next) c->font = reinterpret_cast<const FONT*>(font.data());
  if (!draw->op.lock_primary()) return state.SkipWithError("no primary");
  auto frame = [&] {
    dirty_grid_mark(&g_window_manager.screen_grid, 0, 0, WIDTH - 1, HEIGHT - 1, SCREEN_PLAIN);
    screen_copy_cells();
  };
  for (auto _ : state) frame();
  state.SetItemsProcessed(int64_t(state.iterations()) * WIDTH * HEIGHT);
  draw->op.unlock_primary();
  clear_message_lines();
}

BENCHMARK(MemcpyPanel);
BENCHMARK(PanelFullRedrawAndBlit);
BENCHMARK(MemcpyScreen);
BENCHMARK(TwentyMessageLinesOverAFullScreenCopy);

}  // namespace

BENCHMARK_MAIN();
