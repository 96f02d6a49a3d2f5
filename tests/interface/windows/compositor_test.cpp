// The screen compositor over the real renderer library: when the field is drawn and
// copied, what windows blit, the return from an inactive window, invalidation
// under windows, the cell bits after a copy, fog, and a primary that cannot be locked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "interface/windows/compositor.h"
#include "controls/field/field_view.h"
#include "interface/windows/screen_setup.h"
#include "interface/windows/window_manager.h"
#include "platform/display/display.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"
#include "platform/display/display_test_seam.h"
#include "tests/interface/interface_fixture.h"
#include "tests/interface/toolkit_fixture.h"

namespace {

WINDOW_MANAGER& wm = g_window_manager;

using toolkit_fixture::HEIGHT;
using toolkit_fixture::WIDTH;
constexpr uint16_t WHITE = 0xFFFF, RED = 0xF800, GARBAGE = 0x1234;

// A panel-like window: a surface of one colour, redrawn and copied by its cells.
class SolidWindow : public WINDOW {
 public:
  SolidWindow(int32_t l, int32_t t, int32_t r, int32_t b, uint16_t colour) : colour(colour) {
    left = l, top = t, right = r, bottom = b;
    pixels_.assign(size_t(width()) * height(), 0);
    surface_ = BLIT_TARGET{pixels_.data(), width(), 0, 0, width() - 1, height() - 1};
  }
  ~SolidWindow() override {
    if (window_is_shown(this)) window_hide(this);
  }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  const int32_t* rect() {
    rect_set(rect_, left, top, right, bottom);
    return rect_;
  }
  void redraw_all() override { window_redraw_rect(this, rect()); }
  int on_shown() override {
    field_drawn();
    redraw_all();
    return 1;
  }
  void field_drawn() override {
    dirty_grid_modify(&wm.screen_grid, rect(), SCREEN_FIELD_BITS, uint8_t(~SCREEN_FIELD_BITS), 0);
  }
  void redraw_dirty() override {
    scan(WINDOW_REDRAW, [this](int x1, int y1, int x2, int y2) {
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) pixels_[size_t(y - top) * width() + (x - left)] = colour;
      dirty_grid_mark(&wm.window_grid, x1, y1, x2, y2, WINDOW_REDRAWN);
    });
  }
  void blit() override {
    ++blits;
    scan(WINDOW_REDRAWN, [this](int x1, int y1, int x2, int y2) {
      screen_blit_clipped(x1 - left, y1 - top, x2 - x1 + 1, y2 - y1 + 1, left, top, &surface_);
    });
  }

  uint16_t colour;
  int blits = 0;

 private:
  template <typename FN>
  void scan(uint8_t bits, FN fn) {
    DIRTY_SCAN s = window_cells_scan(this, bits);
    for (int more = dirty_grid_first_any(&wm.window_grid, &s); more; more = dirty_grid_next_any(&wm.window_grid, &s))
      fn(s.x1, s.y1, s.x2, s.y2);
  }
  std::vector<uint16_t> pixels_;
  BLIT_TARGET surface_{};
  int32_t rect_[4] = {};
};

class Compositor : public toolkit_fixture::RendererTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(install_renderer());
    ASSERT_EQ(hud_init(), 1);
    ASSERT_EQ(field_start(), 1);
    hud_open();
    screen_frame(0);
    field_colour = screen_at(5, 5);
  }
  void TearDown() override {
    field_stop();
    hud_close();
    hud_init();
    restore_renderer();
  }

  uint16_t screen_at(int x, int y) {
    return toolkit_fixture::screen_pixel(draw, x, y);
  }
  // The whole screen, row after row.
  std::vector<uint16_t> screen() { return toolkit_fixture::screen_pixels(draw); }
  void fill_screen(uint16_t colour) { toolkit_fixture::fill_screen_pixels(draw, colour); }
  uint8_t& cell(int c, int r) { return wm.screen_grid.cells[r][c]; }
  // A frame-layer cell painted and marked for copying.
  void paint_cell(int c, int r, uint16_t colour, uint8_t bits) {
    draw->op.fill_rect(c * 16, r * 8, 16, 8, colour);
    cell(c, r) |= bits;
  }

  uint16_t field_colour = 0;
};

TEST_F(Compositor, FirstFrameShowsTheFieldAndTheWindows) {
  SolidWindow box(512, 0, 767, 127, RED);
  window_show(&box, 10);
  screen_frame(0);
  EXPECT_EQ(screen_at(600, 50), RED);
  EXPECT_EQ(screen_at(5, 5), field_colour);
  EXPECT_EQ(screen_at(1000, 700), field_colour);
  EXPECT_NE(field_colour, GARBAGE);
}

TEST_F(Compositor, TickFrameSoonAfterTheFieldCopiesNoFieldCellsButBlitsWindows) {
  SolidWindow box(512, 0, 767, 127, RED);
  window_show(&box, 10);
  screen_frame(0);
  EXPECT_EQ(wm.field_redraw_request, 1) << "a frame without a tick leaves the show's request";
  screen_frame(1);
  EXPECT_EQ(wm.field_redraw_request, 0) << "served by the tick frame that drew the field";
  paint_cell(0, 0, WHITE, SCREEN_PLAIN);
  box.colour = WHITE;
  box.redraw_all();
  g_game.game_tick = g_field_view.last_drawn_tick + 2;
  const int blits = box.blits;
  screen_frame(1);
  EXPECT_EQ(screen_at(5, 5), field_colour) << "the field waits";
  EXPECT_EQ(cell(0, 0) & SCREEN_PLAIN, SCREEN_PLAIN) << "its marks wait too";
  EXPECT_EQ(box.blits, blits + 1);
  EXPECT_EQ(screen_at(600, 50), WHITE);

  ++g_game.game_tick;   // three ticks since: due
  screen_frame(1);
  EXPECT_EQ(screen_at(5, 5), WHITE);
  EXPECT_EQ(g_field_view.last_drawn_tick, g_game.game_tick);
}

// When a frame draws the field: always without a tick; with one, after more than 2
// ticks (30 in network play, counted unsigned) or on request.
struct FieldDueCase {
  const char* name;
  int32_t multiplayer;
  uint32_t game_tick, last_drawn;
  int32_t request;
  int ticked;
  bool drawn;
};

TEST_F(Compositor, FieldIsDrawnWhenDue) {
  const FieldDueCase cases[] = {
      {"no tick", 0, 100, 100, 0, 0, true},
      {"single, 2 ticks", 0, 102, 100, 0, 1, false},
      {"single, 3 ticks", 0, 103, 100, 0, 1, true},
      {"network, 30 ticks", 1, 130, 100, 0, 1, false},
      {"network, 31 ticks", 1, 131, 100, 0, 1, true},
      {"requested", 0, 101, 100, 1, 1, true},
      {"requested, no tick", 0, 101, 100, 1, 0, true},
      {"across the wrap", 0, 1, 0xFFFFFFFFu, 0, 1, false},
      {"drawn at a later tick than now", 0, 0, 1000, 0, 1, true},
  };
  for (const FieldDueCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_game.network_play = c.multiplayer;
    g_game.game_tick = c.game_tick;
    g_field_view.last_drawn_tick = c.last_drawn;
    wm.field_redraw_request = c.request;
    screen_frame(c.ticked);
    EXPECT_EQ(g_field_view.last_drawn_tick == c.game_tick, c.drawn);
    // Only a tick frame that draws the field clears the request.
    EXPECT_EQ(wm.field_redraw_request, c.drawn && c.ticked ? 0 : c.request);
  }
}

TEST_F(Compositor, OverlaysPaintFromTheBottomUpBeforeTheCopy) {
  std::string order;
  struct Painter : OVERLAY {
    std::string* order = nullptr;
    const char* name = "";
    void draw_screen() override { *order += name; }
  } low, mid, high;
  low.order = mid.order = high.order = &order;
  low.name = "low ", mid.name = "mid ", high.name = "high ";
  overlay_show(&mid, 20);
  overlay_show(&high, 30);
  overlay_show(&low, 10);
  screen_copy_cells();
  EXPECT_EQ(order, "low mid high ");
  for (OVERLAY* o : {&low, &mid, &high}) overlay_hide(o);
}

TEST_F(Compositor, ReturningFromAnInactiveWindowRedrawsEverything) {
  SolidWindow box(512, 0, 767, 127, RED);
  window_show(&box, 10);
  screen_frame(0);
  app_.active = 0;
  paint_cell(3, 3, WHITE, SCREEN_PLAIN);
  fill_screen(GARBAGE);
  screen_frame(0);
  EXPECT_EQ(wm.restore_pending, 1);
  EXPECT_EQ(screen_at(56, 28), GARBAGE) << "nothing is presented while inactive";

  app_.active = 1;
  screen_frame(1);   // a tick frame, but the first one back
  EXPECT_EQ(wm.restore_pending, 0);
  const std::vector<uint16_t> pixels = screen();
  int wrong = 0;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const bool in_box = x >= 512 && x <= 767 && y <= 127;
      wrong += pixels[size_t(y) * WIDTH + x] != (in_box ? RED : field_colour);
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Compositor, InvalidationSkipsWhatWindowsAboveCover) {
  dirty_grid_clear(&wm.screen_grid);
  dirty_grid_clear(&wm.window_grid);
  SolidWindow panel(512, 640, 1023, 767, RED), menu(0, 640, 447, 767, RED);
  window_show(&panel, 10);
  window_show(&menu, 20);
  dirty_grid_clear(&wm.screen_grid);
  dirty_grid_clear(&wm.window_grid);

  // Half of (384, 640)-(639, 767) lies under the panel: only columns 24..31 are marked.
  const int32_t rect[4] = {384, 640, 639, 767};
  screen_invalidate_rect(SCREEN_PLAIN, rect);
  for (int c = 20; c < 44; ++c) {
    SCOPED_TRACE(c);
    const bool uncovered = c >= 28 && c < 32;   // the menu covers up to 447, the panel from 512
    EXPECT_EQ(cell(c, 85), uncovered ? SCREEN_PLAIN : 0);
    EXPECT_EQ(cell(c, 79), 0) << "above the rectangle";
  }
  // For the panel's own redraw only the menu above it counts.
  windows_invalidate_rect(WINDOW_REDRAW, rect, 10);
  for (int c = 20; c < 44; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(wm.window_grid.cells[85][c], (c >= 28 && c < 40) ? WINDOW_REDRAW : 0);
  }
  for (int r = 0; r < wm.screen_grid.rows; ++r)
    for (int c = 0; c < wm.screen_grid.columns; ++c) {
      ASSERT_EQ(cell(c, r) & SCREEN_SCRATCH, 0);
      ASSERT_EQ(wm.window_grid.cells[r][c] & WINDOW_SCRATCH, 0);
    }
}

TEST_F(Compositor, CopiedCellsMarkedAgainComeBackAsRestores) {
  dirty_grid_clear(&wm.screen_grid);
  cell(1, 1) = SCREEN_AGAIN | SCREEN_PLAIN;
  cell(2, 1) = SCREEN_AGAIN | SCREEN_DRAWN;
  cell(3, 1) = SCREEN_DRAWN | SCREEN_FOGGED;
  cell(4, 1) = SCREEN_DRAWN;
  screen_copy_cells();
  EXPECT_EQ(cell(1, 1), 0x18);
  EXPECT_EQ(cell(2, 1), 0x1A);
  EXPECT_EQ(cell(3, 1), SCREEN_DRAWN);
  EXPECT_EQ(cell(4, 1), SCREEN_DRAWN);
}

TEST_F(Compositor, FoggedCellsAreDarkenedOnTheScreen) {
  dirty_grid_clear(&wm.screen_grid);
  std::memset(draw->fog_map, 0x80, sizeof draw->fog_map);
  for (int c : {10, 30}) {   // unseen corners around cells (10, 10) and (30, 10)
    draw->fog_map[18][c + 8] = draw->fog_map[18][c + 9] = 0;
    draw->fog_map[19][c + 8] = draw->fog_map[19][c + 9] = 0;
  }
  paint_cell(10, 10, WHITE, SCREEN_FOGGED);
  paint_cell(20, 10, WHITE, SCREEN_FOGGED);   // seen
  paint_cell(30, 10, WHITE, SCREEN_PLAIN);    // unseen, but copied as it is
  screen_copy_cells();
  const uint16_t dark = screen_at(10 * 16 + 8, 84);
  EXPECT_LT(dark >> 11, 31);
  EXPECT_LT((dark >> 5) & 63, 63);
  EXPECT_EQ(screen_at(20 * 16 + 8, 84), WHITE);
  EXPECT_EQ(screen_at(30 * 16 + 8, 84), WHITE);
  std::memset(draw->fog_map, 0x80, sizeof draw->fog_map);
}

// A cursor with a picture is painted into the frame layer over the cells about to be
// copied (fogged ones darkened first), those cells go out as they are now and are
// redrawn next frame; cells of its rectangle that are not copied are left alone.
TEST_F(Compositor, TheCursorIsPaintedIntoTheCellsBeingCopied) {
  dirty_grid_clear(&wm.screen_grid);
  fill_screen(GARBAGE);
  draw->op.fill_rect(0, 0, WIDTH, HEIGHT, WHITE);   // the frame layer
  // A 20 x 20 picture of colour RED drawn at (100, 100), where it was last saved.
  const std::vector<uint8_t> picture = interface_fixture::solid_sprite(20, 20, 1);
  static uint16_t palette[256];
  palette[1] = RED;
  cursor_reset();
  g_cursor.picture = reinterpret_cast<const RLE_SPRITE*>(picture.data());
  g_cursor.palette = palette;
  g_cursor.draw_routine = [](int x, int y, int, const void* colours, const RLE_SPRITE* sprite) {
    g_draw_interface->op.blit_sprite(x, y, static_cast<const uint16_t*>(colours), sprite);
  };
  g_cursor.x = g_cursor.y = 100;   // its cells: columns 6 and 7, rows 12 to 15
  g_cursor.saved_left = g_cursor.saved_top = 100;
  g_cursor.saved_width = g_cursor.saved_height = 20;
  cell(6, 12) |= SCREEN_PLAIN;
  cell(7, 14) |= SCREEN_FOGGED;
  cell(20, 20) |= SCREEN_PLAIN;   // outside the cursor
  screen_copy_cells();
  cursor_reset();
  EXPECT_EQ(screen_at(100, 100), RED) << "painted into a plain cell and copied";
  EXPECT_EQ(screen_at(97, 100), WHITE) << "outside the picture the frame layer shows";
  const uint16_t fogged = screen_at(115, 115);
  EXPECT_NE(fogged, GARBAGE) << "the fogged cell was copied";
  EXPECT_EQ(screen_at(105, 110), GARBAGE) << "a cell of the cursor that was not marked stays";
  EXPECT_EQ(screen_at(20 * 16, 20 * 8), WHITE);
  // The cursor's copied cells were marked plain (copied in the same pass, which takes the
  // mark) and drawn: redrawn next frame, without the cursor.
  for (auto [c, r] : {std::pair{6, 12}, std::pair{7, 14}})
    EXPECT_EQ(cell(c, r) & (SCREEN_FOGGED | SCREEN_PLAIN | SCREEN_DRAWN | SCREEN_SCRATCH), SCREEN_DRAWN) << c << "," << r;
  EXPECT_EQ(cell(6, 13) & (SCREEN_PLAIN | SCREEN_DRAWN | SCREEN_FOGGED), 0);
}

TEST_F(Compositor, PrimaryThatCannotBeLockedIsReportedOnceAndRetried) {
  error_report_trace_reset();
  plat_display_test_lose_surface(draw->primary, 1, 1);
  paint_cell(5, 5, WHITE, SCREEN_PLAIN);
  for (int frame = 0; frame < 3; ++frame) screen_frame(0);
  EXPECT_EQ(error_report_trace().count, 1u);
  EXPECT_EQ(std::string(error_report_trace().last_tag), "SCREEN");
  EXPECT_EQ(cell(5, 5) & SCREEN_PLAIN, SCREEN_PLAIN) << "kept for a later frame";

  plat_display_test_lose_surface(draw->primary, 0, 0);
  screen_frame(0);
  EXPECT_EQ(screen_at(88, 44), WHITE);
  EXPECT_EQ(error_report_trace().count, 1u);

  // A new run of failures is reported again.
  plat_display_test_lose_surface(draw->primary, 1, 1);
  screen_frame(0);
  plat_display_test_lose_surface(draw->primary, 0, 0);
  EXPECT_EQ(error_report_trace().count, 2u);
  error_report_trace_reset();
}

}  // namespace
