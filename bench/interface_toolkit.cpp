// Speed of the interface toolkit's full redraws against a plain memcpy of the same
// bytes: a 1024 x 160 panel with 30 buttons redrawn and blitted whole, and twenty
// message lines painted over a full-screen copy. items_per_second of a line divided
// by that of its Memcpy baseline (MemcpyPanel, MemcpyScreen) is its speed relative
// to a plain copy of the same pixels. The game's bottom panel, its summary and grid
// rebuilt for 200 selected tanks, redrawn and blitted whole, is timed against
// MemcpyPanel per iteration; a box selection over the large demo mission's start
// units against the 40 ms tick.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "controls/field/field_view.h"
#include "controls/modes/order_mode.h"
#include "controls/panel/bottom_panel.h"
#include "controls/selection.h"
#include "engine/files/rs2_writer.h"
#include "engine/files/vfs.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"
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
#include "tools/mkdemo/interface/demo_interface.h"
#include "tools/mkdemo/missions/demo_mission.h"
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

// Units for the selection: a tank's command set, the controller itself.
struct BENCH_UNIT : UNIT {
  uint32_t command_set() override { return 0x7FFF; }
};
class BENCH_DESC : public UNIT_DESC {
 public:
  BENCH_DESC() : UNIT_DESC("benchtank") {
    flags = UNIT_DESC_CLASS_BIT | VEHICLE_DESC_CLASS_BIT;
    health = 100;
    selection_type = 1;
    std::snprintf(display_name, sizeof display_name, "benchtank");
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(BENCH_UNIT), "unit.benchtank");
    return block ? new (block) BENCH_UNIT() : nullptr;
  }
  int load_graphics() override { return 1; }
};
BENCH_DESC g_bench_desc;

// The demo's interface pack, loaded from a folder of its own.
bool load_demo_pack() {
  std::vector<std::vector<uint8_t>> records(85);
  std::string error;
  if (!demo_interface_records(records, error)) return false;
  std::vector<uint8_t> bytes;
  if (!rs2_encode(records, bytes, error, 4)) return false;
  char folder[] = "/tmp/toolkitbenchXXXXXX";
  if (!mkdtemp(folder)) return false;
  const std::string path = std::string(folder) + "/intrpic.dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  vfs_reset();
  if (!vfs_mount_dir(folder)) return false;
  std::vector<PACK_USE> uses = {{INTR_PANEL_RECTS, PACK_RECT_TABLE}};
  for (uint32_t r = 1; r <= 3; ++r) uses.push_back({r, PACK_PICTURE});
  for (uint32_t r = INTR_MENU_BUTTON; r <= INTR_PANEL_BUTTONS_LAST; ++r) uses.push_back({r, PACK_PICTURE});
  const bool ok = interface_pack_load(&g_interface_pack, "intrpic.dat", uses.data(), uint32_t(uses.size())) != 0;
  std::remove(path.c_str());
  ::rmdir(folder);
  return ok;
}

void start_units_world(int size) {
  free_units();
  g_unit_table = UNIT_TABLE{};
  g_map.width = g_map.height = size;
  map_init_cells();
  g_game = GAME_STATE{};
  g_game.local_player = 0;
  g_game.local_side_bit = 1;
  g_side_bits[0] = 1;
}

void BottomPanelWith200SelectedTanks(benchmark::State& state) {
  DRAW_INTERFACE* draw = renderer();
  if (!draw) return state.SkipWithError("no renderer");
  if (!load_demo_pack()) return state.SkipWithError("no interface pack");
  start_units_world(64);
  for (int i = 0; i < 200; ++i) {
    UNIT* u = create_unit(&g_bench_desc, 0);
    if (!u) return state.SkipWithError("no unit");
    u->cell_x = int16_t(8 + i % 40), u->cell_y = int16_t(8 + i / 40);
    u->team_sight = 0xF;
    selection_set_unit(u, true);
  }
  if (!bottom_panel_open()) return state.SkipWithError("no bottom panel");
  g_game.command_mode = &g_order_mode;
  if (!draw->op.lock_primary()) return state.SkipWithError("no primary");
  UNIT* first = g_unit_table.first;
  auto frame = [&] {
    first->flags ^= UF_HOLD_FIRE;
    selection_update_summary();
    order_mode_build_grid(&g_order_mode);
    g_bottom_panel.redraw_all();
    g_bottom_panel.redraw_dirty();
    g_bottom_panel.blit();
  };
  for (auto _ : state) frame();
  state.SetItemsProcessed(int64_t(state.iterations()) * g_bottom_panel.width() * g_bottom_panel.height());
  draw->op.unlock_primary();
  g_game.command_mode = nullptr;
  bottom_panel_close();
  interface_pack_free(&g_interface_pack);
  free_units();
}

// The large demo mission's start units (mis_mapunits: 13 bytes a unit, 6 a contained
// one), at their points and owners; a box over the whole map plane selects them.
void BoxSelectionOverTheLargeDemoMission(benchmark::State& state) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string error;
  if (!demo_mission(256, files, error)) return state.SkipWithError("no demo mission");
  const std::vector<uint8_t>& b = files["mis_mapunits"];
  start_units_world(256);
  size_t at = 4, count = 0;
  const size_t n = b.size() >= 4 ? size_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24) : 0;
  for (size_t i = 0; i < n && at + 13 <= b.size(); ++i, at += 13) {
    const int inner = b[at + 6];
    const int x = int16_t(b[at + 7] | b[at + 8] << 8), y = int16_t(b[at + 9] | b[at + 10] << 8);
    UNIT* u = create_unit(&g_bench_desc, b[at + 12]);
    if (u) {
      u->cell_x = int16_t(x >> 5), u->cell_y = int16_t(y >> 5);
      u->offset_x = int16_t((x & 31) << 8), u->offset_y = int16_t((y & 31) << 8);
      u->team_sight = 0xF;
      u->link_cell();
      ++count;
    }
    at += size_t(inner) * 6;
  }
  FIELD_VIEW& v = g_field_view;
  v.view_width = WIDTH, v.view_height = HEIGHT;
  v.camera_x = v.camera_y = 0;
  const int32_t extent = 256 * 32;
  for (auto _ : state) {
    selection_apply_box(-extent, 0, extent, extent, 0);
    benchmark::DoNotOptimize(g_selection.count);
  }
  state.counters["units"] = double(count);
  state.counters["selected"] = double(g_selection.count);
  free_units();
}

BENCHMARK(MemcpyPanel);
BENCHMARK(PanelFullRedrawAndBlit);
BENCHMARK(MemcpyScreen);
BENCHMARK(TwentyMessageLinesOverAFullScreenCopy);
BENCHMARK(BottomPanelWith200SelectedTanks);
BENCHMARK(BoxSelectionOverTheLargeDemoMission);

}  // namespace

BENCHMARK_MAIN();
