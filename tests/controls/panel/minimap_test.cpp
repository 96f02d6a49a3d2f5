// The minimap: its scale and diamond, terrain and fog, the pontoon pulse, the view outline,
// the marks' pixels, unit dots, pings and their redraws, the mouse, and the under-attack alert.
#include "controls/field/field_view.h"
#include "tests/controls/panel/panel_fixture.h"
#include "units/combat/unit_alerts.h"
#include "units/display/unit_display.h"

namespace panel_test {
namespace {

using Minimap = PanelTest;

// A 200-cell map is drawn at shift 1, two map cells to a scaled cell, so it is 100 pixels high.
// Smaller maps keep one to one.
TEST_F(Minimap, ScaleAndDiamondFollowTheMapSize) {
  const struct {
    int n;
    uint8_t shift;
    int last;   // the last scaled cell inside the border
  } cases[] = {{200, 1, 97}, {128, 0, 123}, {64, 0, 59}};
  for (const auto& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.n));
    use_map(c.n);
    open_panel();
    EXPECT_EQ(g_minimap.shift, c.shift);
    EXPECT_EQ(g_minimap.origin_x, MINIMAP_X);
    const int height = c.n >> c.shift;   // the diamond: as many pixels high as cells wide
    EXPECT_EQ(g_minimap.origin_y, (PANEL_H - height) / 2);
    // The mask holds the minimap's id exactly on the interior cells' pixels.
    int count = 0, left = PANEL_W, right = -1, top = PANEL_H, bottom = -1;
    // Scans the whole panel and keeps the extremes of the minimap's pixels, so the mask's shape is
    // checked as well as its size.
    for (int y = 0; y < PANEL_H; ++y)
      for (int x = 0; x < PANEL_W; ++x)
        if (mask(x, y) == MINIMAP_ID) {
          ++count;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // The interior runs from scaled cell 4 to last. On the 64-cell map that is 59 - 3 = 56 a side,
    // and the count of 56 * 56 means that every interior cell has exactly one pixel of its own.
    const int side = c.last - 3;
    EXPECT_EQ(count, side * side);
    // A cell's pixel lies x - y to the right of the origin, so the leftmost is cell (4, last): 4 -
    // 59 = -55 on the 64-cell map.
    EXPECT_EQ(left, MINIMAP_X + 4 - c.last);
    EXPECT_EQ(right, MINIMAP_X + c.last - 4);
    EXPECT_EQ(top, g_minimap.origin_y + 4);
    EXPECT_EQ(bottom, g_minimap.origin_y + c.last);
    int x, y;
    cell_pixel(3, 20, &x, &y);
    EXPECT_NE(mask(x, y), MINIMAP_ID) << "the border ring";
    cell_pixel(c.last + 1, 20, &x, &y);
    EXPECT_NE(mask(x, y), MINIMAP_ID) << "the far border";
    EXPECT_EQ(c.n >> c.shift, c.n == 200 ? 100 : c.n) << "200 cells: a diamond 100 cells a side";
    bottom_panel_close();
    EXPECT_EQ(g_minimap.panel, nullptr);
  }
}

TEST_F(Minimap, TerrainProjectionAndPingPixelsAgree) {
  // The pixel is (x - y, (x + y) / 2) in scaled cells. On the 64-cell map (11, 31) gives -20 and
  // 21. On the 200-cell map (60, 20) is first halved to (30, 10), which gives 20 and 20.
  const struct {
    int n;
    int cell_x, cell_y;      // map cell
    int dx, dy;              // its pixel from the origin
  } cases[] = {
      {64, 10, 10, 0, 10}, {64, 30, 10, 20, 20}, {64, 11, 31, -20, 21}, {64, 59, 59, 0, 59},
      {200, 20, 20, 0, 10}, {200, 21, 20, 0, 10}, {200, 60, 20, 20, 20}, {200, 20, 60, -20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.n) + " cell " + std::to_string(c.cell_x) + "," + std::to_string(c.cell_y));
    use_map(c.n);
    open_panel();
    draw_minimap();
    const int s = g_minimap.shift;
    const int x = MINIMAP_X + c.dx, y = g_minimap.origin_y + c.dy;
    EXPECT_EQ(pixel(x, y), cell_colour(c.cell_x >> s, c.cell_y >> s)) << "the cell's colour at its pixel";
    minimap_add_ping(c.cell_x, c.cell_y, 0);
    ASSERT_EQ(ping_count(), 1);
    EXPECT_EQ(g_minimap.pings->x, x);
    EXPECT_EQ(g_minimap.pings->y, y);
    // A minimap pixel stands for 32 plane units at shift 0 and 64 at shift 1, so a dx of 20
    // becomes 640 or 1280.
    EXPECT_EQ(g_field_view.last_alert_x, c.dx << (s + 5)) << "the last alert: the pixel's plane point";
    EXPECT_EQ(g_field_view.last_alert_y, c.dy << (s + 5));
    // The next case expects exactly one ping, so the panel is closed and opened again for each.
    bottom_panel_close();
  }
}

TEST_F(Minimap, UnseenCellsAtHalfBrightnessInBothPixelFormats) {
  open_panel();
  const int seen[2] = {20, 20}, unseen[2] = {30, 24};
  g_map.fog[map_cell_index(unseen[0], unseen[1])] = 0x0E;   // other sides only
  const struct {
    // After a shift right by one, the lowest bit of a colour lands in the top bit of its
    // neighbour, and the half mask removes it. In the first format 0xFFFF becomes 0x7FFF and then
    // 0x7BEF.
    uint32_t red, green, blue;
    uint16_t half;
  } formats[] = {{0xF800, 0x07E0, 0x001F, 0x7BEF}, {0x7C00, 0x03E0, 0x001F, 0x3DEF}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.half);
    draw->op.set_pixel_masks(f.red, f.green, f.blue);
    draw_minimap();
    int x, y;
    cell_pixel(seen[0], seen[1], &x, &y);
    EXPECT_EQ(pixel(x, y), cell_colour(seen[0], seen[1]));
    cell_pixel(unseen[0], unseen[1], &x, &y);
    EXPECT_EQ(pixel(x, y), uint16_t((cell_colour(unseen[0], unseen[1]) >> 1) & f.half));
  }
  // The pixel masks belong to the shared drawing object, so the first format is restored for
  // whatever draws next.
  draw->op.set_pixel_masks(0xF800, 0x07E0, 0x001F);
}

TEST_F(Minimap, PontoonSitesPulseWhileThePontoonOrderWaits) {
  open_panel();
  // Makes the cell a crossing site; the cell at (24, 30) stays plain for comparison.
  g_map.flags[map_cell_index(20, 30)] |= 1u << CELL_CROSSING_SHIFT;
  int site_x, site_y, plain_x, plain_y;
  cell_pixel(20, 30, &site_x, &site_y);
  cell_pixel(24, 30, &plain_x, &plain_y);
  draw_minimap();
  EXPECT_EQ(pixel(site_x, site_y), cell_colour(20, 30)) << "no order waits";
  g_field_view.crossing_display = 1;
  now() = 0;   // the pulse at its low end: red alone
  draw_minimap();
  const uint16_t low = pixel(site_x, site_y);
  EXPECT_EQ(low & draw->green_mask[0], 0);
  EXPECT_NE(low & draw->red_mask[0], 0);
  now() = 127 * 8;   // its high end: green, hardly any red
  draw_minimap();
  const uint16_t high = pixel(site_x, site_y);
  EXPECT_NE(high & draw->green_mask[0], 0);
  EXPECT_LT(high & draw->red_mask[0], low & draw->red_mask[0]);
  EXPECT_EQ(pixel(plain_x, plain_y), cell_colour(24, 30)) << "other cells keep their terrain";
  // With the grid cleared first, a mark at the site can come only from the tick.
  clear_window_grid();
  g_minimap.tick(1, 0);
  EXPECT_NE(window_cell_at_panel(site_x, site_y), 0) << "the pulse is redrawn";
  g_field_view.crossing_display = 0;
}

TEST_F(Minimap, TheOutlineFollowsTheCameraAndAScrollMarksBothPlaces) {
  open_panel();
  FIELD_VIEW& v = g_field_view;
  // A view of 1024 by 768 shows as an outline 32 pixels wide and 24 high, since a pixel covers 32
  // plane units on this map.
  v.view_width = 1024, v.view_height = 768;
  const uint16_t white = uint16_t(draw->red_mask[0] | draw->green_mask[0] | draw->blue_mask[0]);
  const struct {
    int32_t camera_x, camera_y;
  } cameras[] = {{-512, 640}, {-1024, 320}, {0, 0}};
  for (const auto& c : cameras) {
    v.camera_x = c.camera_x, v.camera_y = c.camera_y;
    draw_minimap();
    // The shift also holds for cameras left of the origin: -512 >> 5 is -16, so the outline starts
    // 16 pixels left of MINIMAP_X.
    const int x1 = MINIMAP_X + (c.camera_x >> 5), y1 = g_minimap.origin_y + (c.camera_y >> 5);
    const int x2 = MINIMAP_X + ((c.camera_x + 1024) >> 5), y2 = g_minimap.origin_y + ((c.camera_y + 768) >> 5);
    EXPECT_EQ(pixel(x1, y1), white) << c.camera_x;
    EXPECT_EQ(pixel(x2, y2), white);
    EXPECT_EQ(pixel((x1 + x2) / 2, y1), white);
    EXPECT_EQ(pixel(x1, (y1 + y2) / 2), white);
    EXPECT_NE(pixel(x1 + 3, y1 + 3), white) << "a frame, not a fill";
  }
  v.camera_x = -512, v.camera_y = 640;
  clear_window_grid();
  // The arguments are the distance moved, not the new place: from (-512, 640) the camera goes to
  // (-1024, 960), which puts the outline's corner at -32, 30. The call has to come before the
  // camera changes, because the old outline is found from the current camera.
  g_bottom_panel.field_scrolled(-512, 320);   // told before the camera moves
  const int old_x = MINIMAP_X - 16, old_y = g_minimap.origin_y + 20;
  const int new_x = MINIMAP_X - 32, new_y = g_minimap.origin_y + 30;
  EXPECT_NE(window_cell_at_panel(old_x, old_y) & 0x02, 0) << "the old outline";
  EXPECT_NE(window_cell_at_panel(new_x, new_y) & 0x02, 0) << "the new outline";
  EXPECT_EQ(window_cell_at_panel(MINIMAP_X + 100, g_minimap.origin_y + 5) & 0x02, 0) << "only the outlines";
}

TEST_F(Minimap, PlotsWriteOnlyInsideTheDiamondAndTheClip) {
  open_panel();
  PANEL& p = g_bottom_panel;
  panel_set_clip(&p, p.left, p.top, p.right, p.bottom);
  int x, y;
  cell_pixel(20, 20, &x, &y);
  minimap_plot(x, y, 0x1234);
  EXPECT_EQ(pixel(x, y), 0x1234);
  const uint16_t outside = pixel(5, 5);
  minimap_plot(5, 5, 0x4321);
  // Both lines cross (5, 5), which lies outside the diamond, so one pixel is enough to check them
  // and the single plot.
  minimap_hline(0, 5, 40, 0x4321);
  minimap_vline(5, 0, 40, 0x4321);
  minimap_plot(-1, -1, 0x4321);
  minimap_plot(PANEL_W, PANEL_H, 0x4321);
  EXPECT_EQ(pixel(5, 5), outside) << "off the diamond";
  cell_pixel(30, 30, &x, &y);
  // The clip's right edge is inclusive, so x - 1 is the last column that may change and x the
  // first that may not.
  panel_set_clip(&p, p.left, p.top, p.left + x - 1, p.bottom);
  minimap_hline(x - 2, y, 5, 0x5555);
  EXPECT_EQ(pixel(x - 1, y), 0x5555);
  EXPECT_NE(pixel(x, y), 0x5555) << "past the clip";
  // x - 2 plus this length is beyond the range of int, so the end of the line cannot be found by
  // simply adding the two.
  minimap_hline(x - 2, y, 0x7FFFFFFF, 0x6666);   // a length the clip bounds
  EXPECT_EQ(pixel(x - 1, y), 0x6666);
}

// A unit whose dot is the display protocol's.
struct DOT_UNIT : CONTROL_UNIT {
  // Not owned, and null means that calls are not recorded. It points to a vector on the test's
  // stack, so it must be cleared before that vector goes.
  std::vector<std::array<int, 3>>* calls = nullptr;
  // Records the call before drawing, so a unit that draws no dot still shows that it was asked.
  void draw_minimap_dot(int x, int y, int shift) override {
    if (calls) calls->push_back({x, y, shift});
    unit_draw_minimap_dot(this, x, y);
  }
};
class DOT_DESC : public CONTROL_DESC {
 public:
  DOT_DESC() : CONTROL_DESC("dot", TURN_DESC_CLASS_BIT | VEHICLE_DESC_CLASS_BIT, 1) {}
  UNIT* make_unit() override {
    // The unit is constructed in place in a block from mem_alloc; a failed allocation gives null
    // and no unit.
    void* block = mem_alloc(sizeof(DOT_UNIT), "unit.dot");
    return block ? new (block) DOT_UNIT() : nullptr;
  }
};

TEST_F(Minimap, EveryUnitDrawsItsDotWhereItStandsOnlyWhenShown) {
  for (int n : {64, 200}) {
    SCOPED_TRACE(n);
    free_units();
    g_unit_table = UNIT_TABLE{};
    use_map(n);
    open_panel();
    DOT_DESC desc;
    std::vector<std::array<int, 3>> calls;
    DOT_UNIT* seen = static_cast<DOT_UNIT*>(place(&desc, 1, 30, 12));
    DOT_UNIT* hidden = static_cast<DOT_UNIT*>(place(&desc, 2, 40, 40));
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(hidden, nullptr);
    seen->calls = hidden->calls = &calls;
    // Without team sight the unit is still asked for its dot, and its own drawing routine leaves
    // it out.
    hidden->team_sight = 0;
    draw_minimap();
    ASSERT_EQ(calls.size(), 2u) << "every unit is asked";
    const int s = g_minimap.shift;
    int x, y;
    cell_pixel(30 >> s, 12 >> s, &x, &y);
    // The order in which units are asked is not fixed here, so the visible unit's call is found by
    // its x. The two cannot be confused: the hidden unit stands on the centre column, the visible
    // one 18 or 9 pixels to its right.
    const int first = calls[0][0] == x ? 0 : 1;
    // The shift passed on turns plane units into minimap pixels: 5 on the 64-cell map and 6 on the
    // 200-cell one.
    EXPECT_EQ(calls[size_t(first)], (std::array<int, 3>{x, y, s + 5}));
    EXPECT_EQ(pixel(x, y), user_palette_colour(USER_PALETTE_PLAYER_FIRST + 1)) << "the owner's colour";
    cell_pixel(40 >> s, 40 >> s, &x, &y);
    EXPECT_EQ(pixel(x, y), cell_colour(40 >> s, 40 >> s)) << "an unseen unit has no dot";
    seen->calls = hidden->calls = nullptr;
    // The units are freed before desc and calls go out of scope at the end of the pass.
    free_units();
    g_unit_table = UNIT_TABLE{};
  }
}

TEST_F(Minimap, TheWholeDiamondIsRedrawnAtTick45OfSteppedFramesOnly) {
  open_panel();
  // The redraw comes once in 64 ticks, at 45 and again at 64 + 45 = 109. A frame that did not step
  // the game marks nothing even at tick 45, so a tick that lasts several frames is not redrawn in
  // each.
  const struct {
    int ticked;
    uint32_t tick;
    bool marked;
  } cases[] = {{1, 45, true}, {1, 64 + 45, true}, {0, 45, false}, {1, 44, false}, {1, 46, false}};
  int x, y;
  cell_pixel(50, 10, &x, &y);
  for (const auto& c : cases) {
    g_game.game_tick = c.tick;
    clear_window_grid();
    g_minimap.tick(c.ticked, 0);
    EXPECT_EQ((window_cell_at_panel(x, y) & 0x02) != 0, c.marked) << c.ticked << " " << c.tick;
  }
}

TEST_F(Minimap, PingsRunTheirFramesAndEnd) {
  open_panel();
  minimap_add_ping(20, 20, 0);
  minimap_add_ping(30, 20, 7);    // clamped to the last kind, which has no frames
  minimap_add_ping(40, 20, -3);   // clamped to 0
  ASSERT_EQ(ping_count(), 3);
  // New pings go to the end of the list, so the second one added is next after the head.
  EXPECT_EQ(g_minimap.pings->next->kind, 2);
  EXPECT_EQ(g_minimap.pings->next->next->kind, 0);
  EXPECT_EQ(g_minimap.pings->frame, -1) << "no frame before its first tick";
  const int px = g_minimap.pings->x, py = g_minimap.pings->y;
  // The first argument is 0, a frame without a game step: pings run on the clock and move on all
  // the same.
  g_minimap.tick(0, 0);
  EXPECT_EQ(ping_count(), 2) << "a kind without frames frees its ping";
  EXPECT_EQ(g_minimap.pings->frame, 0);
  now() += 70;   // frame 2
  clear_window_grid();
  g_minimap.tick(0, 0);
  EXPECT_EQ(g_minimap.pings->frame, 2);
  EXPECT_NE(window_cell_at_panel(px, py) & 0x02, 0) << "the changed frame is redrawn";
  draw_minimap();
  EXPECT_EQ(pixel(px, py), ping_palette_[22]) << "its frame's picture";
  // Long enough to end both remaining pings, which were started with different kind arguments but
  // run as kind 0.
  now() += 1000;
  g_minimap.tick(0, 0);
  EXPECT_EQ(ping_count(), 0) << "past its last frame";
  // A clock that went back (a wrapped difference) shows the first frame.
  minimap_add_ping(20, 20, 1);
  // The time since the ping's start is now a huge unsigned number. It must not count as past the
  // last frame, so the ping stays in the list at frame 0.
  now() -= 5000;
  g_minimap.tick(0, 0);
  ASSERT_EQ(ping_count(), 1);
  EXPECT_EQ(g_minimap.pings->frame, 0);
}

// Mouse events as the panel hands them to its controls (panel pixels).
INPUT_EVENT mouse_at(uint32_t code, int x, int y) { return INPUT_EVENT{0, code, x, y}; }

TEST_F(Minimap, CtrlLeftAddsAChatPointOnlyWhileTheLineIsOpen) {
  open_panel();
  int x, y;
  cell_pixel(20, 26, &x, &y);
  g_game.modifier_keys = 4;
  INPUT_EVENT e = mouse_at(REGION_LEFT_DOWN, x, y);
  g_minimap.mouse(&e);
  // Without a chat line the click is swallowed: no ping, and no capture that would start a scroll.
  EXPECT_EQ(ping_count(), 0) << "no chat line";
  EXPECT_EQ(g_bottom_panel.captured_child, nullptr) << "and no drag";
  chat_open();
  ASSERT_TRUE(chat_is_open());
  g_minimap.mouse(&e);
  EXPECT_EQ(ping_count(), 1);
  EXPECT_EQ(std::string(g_chat_window.line->text), "\x01");
  // The point is kept in map cells, found back from the clicked pixel; in the text it is a single
  // marker byte.
  EXPECT_EQ(g_chat_window.line->point_x, 20);
  EXPECT_EQ(g_chat_window.line->point_y, 26);
  chat_close(0);
}

TEST_F(Minimap, ALeftDragScrollsTheFieldUntilTheRelease) {
  open_panel();
  FIELD_VIEW& v = g_field_view;
  v.view_width = 1024, v.view_height = 768;
  // The bounds cover the whole 64-cell map, so none of the targets below is held back at an edge.
  v.bound_left = -64 * 32, v.bound_right = 64 * 32, v.bound_top = 0, v.bound_bottom = 64 * 32;
  const int oy = g_minimap.origin_y;
  INPUT_EVENT e = mouse_at(REGION_LEFT_DOWN, MINIMAP_X + 4, oy + 40);
  g_minimap.mouse(&e);
  EXPECT_EQ(g_bottom_panel.captured_child, &g_minimap);
  // The clicked point becomes the centre of the view: 4 pixels are 128 plane units, less half the
  // width of 1024, which gives -384.
  EXPECT_EQ(v.target_x, (4 << 5) - 512);
  EXPECT_EQ(v.target_y, (40 << 5) - 384);
  e = mouse_at(REGION_MOVE, MINIMAP_X - 10, oy + 30);
  g_minimap.mouse(&e);
  // Ten pixels left of the origin is -320, less 512, so -832. The same value is expected after the
  // release, which shows that the later move was ignored.
  EXPECT_EQ(v.target_x, (-10 << 5) - 512) << "the drag goes on";
  EXPECT_EQ(v.target_y, (30 << 5) - 384);
  CURSOR_REQUEST cursor{};
  g_minimap.cursor_at(e.x, e.y, &cursor);
  EXPECT_EQ(cursor.kind, CURSOR_INTERFACE);
  EXPECT_EQ(cursor.variant, 2);
  e = mouse_at(REGION_LEFT_UP, MINIMAP_X - 10, oy + 30);
  g_minimap.mouse(&e);
  EXPECT_EQ(g_bottom_panel.captured_child, nullptr);
  e = mouse_at(REGION_MOVE, MINIMAP_X + 10, oy + 50);
  g_minimap.mouse(&e);
  EXPECT_EQ(v.target_x, (-10 << 5) - 512) << "released: no more scrolling";
}

TEST_F(Minimap, ARightPressOrdersAtTheCellsPoint) {
  RECORDING_MODE_ORDERS mode;
  // The order goes to the middle of the scaled cell plus 16. On the 64-cell map, cell 20 gives 640
  // + 16 + 16 = 672. On the 200-cell map a scaled cell is 64 units wide, so it gives 1280 + 32 +
  // 16 = 1328.
  const struct {
    int n;
    int i, j;   // scaled cell under the pointer
    int32_t x, y;
  } cases[] = {
      {64, 20, 26, 20 * 32 + 16 + 16, 26 * 32 + 16 + 16},
      {64, 5, 5, 5 * 32 + 32, 5 * 32 + 32},
      {200, 20, 26, (20 << 6) + 32 + 16, (26 << 6) + 32 + 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    use_map(c.n);
    open_panel();
    mode.orders.clear();
    g_game.command_mode = &mode;
    int x, y;
    cell_pixel(c.i, c.j, &x, &y);
    INPUT_EVENT e = mouse_at(REGION_RIGHT_DOWN, x, y);
    g_minimap.mouse(&e);
    ASSERT_EQ(mode.orders.size(), 1u);
    EXPECT_EQ(mode.orders[0], std::make_pair(c.x, c.y));
    // Not while dragging.
    e = mouse_at(REGION_LEFT_DOWN, x, y);
    // This press starts a drag, during which the right press must not give a second order.
    g_minimap.mouse(&e);
    e = mouse_at(REGION_RIGHT_DOWN, x, y);
    g_minimap.mouse(&e);
    EXPECT_EQ(mode.orders.size(), 1u);
    // The global points to a recorder on this function's stack, so it is cleared before the
    // function can return.
    g_game.command_mode = nullptr;
  }
}

TEST_F(Minimap, TheUnderAttackAlertPingsOncePerAreaAndItsNeighbours) {
  open_panel();
  g_under_attack_interval = 10;
  // Areas are 8 cells a side, so x 20 and 22 fall in area 2, 28 in area 3 and 44 in area 5. A hit
  // also quietens the areas next to it, so 28 makes no ping but 44 does. The interval is 10 s, and
  // 10001 ms is just past it.
  const struct {
    const char* name;
    uint32_t after;   // ms after the first hit
    int x, y;
    int pings;        // pings so far
  } hits[] = {
      {"first", 0, 20, 20, 1},
      {"the same area", 5000, 22, 21, 1},
      {"a neighbouring area", 6000, 28, 20, 1},
      {"two areas beyond the last", 7000, 44, 20, 2},
      {"the same area after 10 s of quiet", 7000 + 10001, 44, 20, 3},
      {"not a hit", 40000, 50, 50, 3},
  };
  const uint32_t start = now();
  for (const auto& h : hits) {
    SCOPED_TRACE(h.name);
    now() = start + h.after;
    // The last case uses another speech number at a new place and time, so only the number can
    // keep it from making a ping.
    alert_units_attacked(std::string(h.name) == "not a hit" ? 129 : MINIMAP_ALERT_SPEECH, h.x, h.y);
    EXPECT_EQ(ping_count(), h.pings);
  }
  // The alert's ping is kind 1, and the alert key jumps to it.
  const MINIMAP_PING* last = g_minimap.pings;
  while (last->next) last = last->next;
  EXPECT_EQ(last->kind, MINIMAP_PING_ALERT);
  bind(KEYMAP_LA, 'L');
  FIELD_VIEW& v = g_field_view;
  v.view_width = 1024, v.view_height = 768;
  v.bound_left = -64 * 32, v.bound_right = 64 * 32, v.bound_top = 0, v.bound_bottom = 64 * 32;
  key_down('L');
  interface_input_pump();
  // The last alert was at cell (44, 20). Its plane point is (44 - 20) * 32 = 768 across and (44 +
  // 20) / 2 * 32 = 1024 down. Less half the view, the target is 256, 640.
  EXPECT_EQ(v.target_x, (44 - 20) * 32 - 512);
  EXPECT_EQ(v.target_y, 32 * 32 - 384);
}

TEST_F(Minimap, TheAlertStampsTheAreasAroundItClampedToTheMap) {
  // Cell 63 is in area 7, the last on a 64-cell map, so its block is cut to areas 6 and 7. Cell
  // (20, 0) is in area (2, 0), which keeps its neighbours 1 and 3 but has no row above.
  const struct {
    int x, y;
    std::vector<std::pair<int, int>> areas;   // stamped areas
  } cases[] = {
      {0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {63, 63, {{6, 6}, {7, 6}, {6, 7}, {7, 7}}},
      {20, 0, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}}},
  };
  for (const auto& c : cases) {
    std::memset(g_map.area_alert_times, 0, sizeof g_map.area_alert_times);
    // A time that no cleared entry can hold, so an entry with this value was stamped by this
    // alert.
    now() = 900000;
    alert_units_attacked(MINIMAP_ALERT_SPEECH, c.x, c.y);
    std::vector<std::pair<int, int>> stamped;
    // The table has 32 areas to a row whatever the map's size. The scan goes row by row, so the
    // expected lists above must be in that order too.
    for (int a = 0; a < 1024; ++a)
      if (g_map.area_alert_times[a] == 900000u) stamped.push_back({a % 32, a / 32});
    EXPECT_EQ(stamped, c.areas) << c.x << "," << c.y;
  }
  alert_units_attacked(MINIMAP_ALERT_SPEECH, -1, 70000);   // a cell off the map changes nothing
  alert_units_attacked(MINIMAP_ALERT_SPEECH, 64, 0);
}

}  // namespace
}  // namespace panel_test
