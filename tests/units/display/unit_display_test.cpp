// The shared display routines: bar values and colours, the bar block with its digit, the
// pips, the highlight blink, flash frames and the minimap dot.
#include "controls/selection.h"
#include "tests/units/display/display_fixture.h"

namespace {

using namespace display_fixture;

// Adds nothing to DisplayTest but a suite name; tank_, gun_flash_ and the call recorder come from
// the base.
class UnitDisplay : public DisplayTest {};

// A full bar is 2W pixels, where W is the selector. With W = 16, health 200 of 400 gives 32 * 200
// / 400 = 16, and experience 16384, half of 32768, gives 16 as well.
TEST_F(UnitDisplay, BarValuesAsTheOverlayShowsThem) {
  struct CASE {
    const char* what;
    bool selected;
    int owner, health, max_health, experience, ammo0, ammo_max0, ammo_max1, selector;
    int bar, experience_bar, ammo_bar0, ammo_bar1, group;
  };
  // The value 255 means no bar, which is why selector 300 with a nominal width of 600 stops at
  // 254. A weapon with maximum 0 gives 255, while an empty weapon with a maximum gives 0.
  const CASE cases[] = {
      {"own, selected", true, 0, 200, 400, 16384, 20, 40, 0, 16, 16, 16, 16, 255, 3},
      {"foreign: no ammunition, no digit", true, 2, 400, 400, 32768, 40, 40, 400, 16, 32, 32, 255, 255, 0},
      {"exactly a quarter", true, 0, 100, 400, 0, 0, 40, 400, 16, 8, 0, 0, 0, 3},
      {"health above the maximum stays at 2W", true, 0, 900, 400, 0, 40, 40, 400, 16, 32, 0, 32, 0, 3},
      {"ammunition above its maximum stays at 2W", true, 0, 400, 400, 0, 90, 40, 400, 16, 32, 0, 32, 0, 3},
      {"a maximum health below 1 counts as 1", true, 0, 1, 0, 0, 0, 40, 400, 16, 32, 0, 0, 0, 3},
      {"a wide selector keeps the bar below 255", true, 0, 400, 400, 0, 0, 40, 400, 300, 254, 0, 0, 0, 3},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // The description holds the maxima and the unit the current values. These fields are set
    // before the unit is made, and the unit's own values are written over it afterwards.
    tank_.health = c.max_health;
    tank_.ammo1 = c.ammo_max0;
    tank_.ammo2 = c.ammo_max1;
    tank_.selector = c.selector;
    UNIT* u = armour(&tank_, c.owner, 5, 5);
    ASSERT_NE(u, nullptr);
    u->health = int16_t(c.health);
    u->experience = uint16_t(c.experience);
    u->ammunition[0] = uint16_t(c.ammo0);
    u->ammunition[1] = 0;
    // The same group is set on every unit, so the 0 expected for the foreign one shows that the
    // digit is held back by ownership.
    u->group_key = 3;
    if (c.selected) selection_set_unit(u, true);
    // The 7s are markers: an output the function does not write keeps its 7, which the unselected
    // unit below relies on.
    uint8_t v[5] = {7, 7, 7, 7, 7};
    unit_bar_values(u, &v[0], &v[1], &v[2], &v[3], &v[4]);
    EXPECT_EQ(v[0], c.bar);
    EXPECT_EQ(v[1], c.experience_bar);
    EXPECT_EQ(v[2], c.ammo_bar0);
    EXPECT_EQ(v[3], c.ammo_bar1);
    EXPECT_EQ(v[4], c.group);
    delete_unit(u);
  }
  UNIT* u = armour(&tank_, 0, 5, 5);
  uint8_t v[5] = {7, 7, 7, 7, 7};
  unit_bar_values(u, &v[0], &v[1], &v[2], &v[3], &v[4]);
  EXPECT_EQ(v[0], BAR_NONE) << "an unselected unit has no bars";
  // Callers must check the first value for BAR_NONE before they read the other four, since those
  // keep whatever they held.
  EXPECT_EQ(v[1], 7) << "and its other values are left alone";
  EXPECT_EQ(v[4], 7);
}

// For own tanks the quarter is tested first: below it the bar is bad, otherwise below
// moving_damage it is middling, otherwise good. With a maximum of 400, health 100 is not below the
// quarter, so a threshold of 200 makes it middling and one of 60 leaves it good.
TEST_F(UnitDisplay, HealthColoursOfOwnAndOtherUnits) {
  struct CASE {
    const char* what;
    int owner, health, moving_damage, entry;
  };
  // Foreign units have health 10, which would be bad for an own tank, to show that their colour
  // depends on the owner alone.
  const CASE cases[] = {
      {"own, whole", 0, 400, 60, USER_HEALTH_GOOD},
      {"own, at the threshold", 0, 200, 200, USER_HEALTH_GOOD},
      {"own, exactly a quarter, threshold above it", 0, 100, 200, USER_HEALTH_MIDDLING},
      {"own, below a quarter", 0, 99, 60, USER_HEALTH_BAD},
      {"own, threshold below a quarter: never middling", 0, 100, 60, USER_HEALTH_GOOD},
      {"own, threshold below a quarter, below the quarter", 0, 50, 60, USER_HEALTH_BAD},
      {"enemy", 2, 10, 60, USER_HEALTH_ENEMY},
      {"allied", 3, 10, 60, USER_HEALTH_ALLIED},
      {"same side, other player", 1, 10, 60, USER_HEALTH_ALLIED},
  };
  for (const CASE& c : cases) {
    tank_.moving_damage = c.moving_damage;
    EXPECT_EQ(unit_bar_colour(&tank_, c.health, c.owner), c.entry) << c.what;
  }
  // A soldier's middling colour starts at half its health.
  units_test::TEST_DESC soldier{"rifle"};
  // Both values lie above the quarter of 25, so the step between 49 and 50 can come just from the
  // half-health threshold.
  soldier.health = 100;
  EXPECT_EQ(unit_bar_colour(&soldier, 49, 0), USER_HEALTH_MIDDLING);
  EXPECT_EQ(unit_bar_colour(&soldier, 50, 0), USER_HEALTH_GOOD);
}

TEST_F(UnitDisplay, BarsSkipValuesOf63AndMoreAndTheDigitSits4PixelsInside) {
  struct CASE {
    int ammo0, ammo1, experience;
    int rows;   // thin rows drawn above the two health rows
  };
  // Full width is 62, so 62 is the largest value drawn and 63 the first one skipped. A skipped bar
  // leaves no gap: the rows below it move up.
  const CASE cases[] = {{62, 0, 10, 3}, {63, 0, 10, 2}, {255, 255, 10, 1}, {255, 255, 63, 0}, {0, 62, 62, 3}};
  // In numbers: top = 50 + (93 >> 2) = 73 and left = 69, so a bar covers columns 69 to 130.
  const int x = 100, y = 50, w = 31, top = y + (3 * w >> 2), left = x - w;
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ammo0 << " " << c.ammo1 << " " << c.experience);
    calls().clear();
    clear_grid();
    // The result is the first free row under the block: the thin rows plus two rows of health.
    EXPECT_EQ(unit_draw_bars(x, y, w, 20, c.experience, c.ammo0, c.ammo1, USER_HEALTH_GOOD, 2), top + c.rows + 2);
    std::vector<std::vector<int>> expected;
    int row = top;
    // Expected lines are x, row, length and colour, with the background before the filled part,
    // because the lists are compared in order. A full bar has no background piece and a value of 0
    // has no filled one.
    const auto bar = [&](int value, int entry) {
      if (2 * w - value > 0) expected.push_back({left + value, row, 2 * w - value, 1000 + USER_BAR_BACK});
      if (value) expected.push_back({left, row, value, 1000 + entry});
      ++row;
    };
    // Fixes the order from top to bottom: first weapon, second weapon, experience, then health in
    // two equal rows.
    for (int value : {c.ammo0, c.ammo1})
      if (value < 63) bar(value, USER_AMMO);
    if (c.experience < 63) bar(c.experience, USER_EXPERIENCE);
    bar(20, USER_HEALTH_GOOD);
    bar(20, USER_HEALTH_GOOD);
    std::vector<std::vector<int>> drawn;
    for (const CALL& line : calls_of("hline")) drawn.push_back(line.args);
    EXPECT_EQ(drawn, expected);
    const std::vector<CALL> glyphs = calls_of("glyph");
    ASSERT_EQ(glyphs.size(), 1u);
    // The digit starts at (127, 68), four columns inside the right end and five rows above the
    // bars.
    EXPECT_EQ(glyphs[0].args, (std::vector<int>{x + w - 4, top - 5}));
    EXPECT_EQ(glyphs[0].palette, &g_user_palette[USER_DIGIT_SHIFT]);
    // Checks opposite corners of the block. After the loops above, row is the first free row, so
    // row - 1 is the last one drawn.
    EXPECT_TRUE(cell(left, top) & DIRTY_DRAWN);
    EXPECT_TRUE(cell(x + w - 1, row - 1) & DIRTY_DRAWN);
  }
  // No bars at 255; a digit the font lacks (group 10: '9') draws nothing.
  calls().clear();
  // Without a health bar the whole block is dropped, including the digit of group 2, and the start
  // row comes back unchanged.
  EXPECT_EQ(unit_draw_bars(x, y, w, 255, 0, 0, 0, USER_HEALTH_GOOD, 2), top);
  EXPECT_TRUE(calls().empty());
  unit_draw_bars(x, y, w, 20, 0, 255, 255, USER_HEALTH_GOOD, 10);
  EXPECT_TRUE(calls_of("glyph").empty());
  SCREEN_RECT bars, mark;
  unit_bar_rects(x, y, w, 2, 10, &bars, &mark);
  // An empty rectangle has left greater than right, so code that walks it from left to right does
  // nothing.
  EXPECT_GT(mark.left, mark.right) << "no glyph, no marked digit";
  unit_bar_rects(x, y, w, 2, 0, &bars, &mark);
  EXPECT_EQ(bars.left, left);
  EXPECT_EQ(bars.top, top);
  EXPECT_EQ(bars.right, x + w - 1);
  // Five rows, top to top + 4: two for ammunition, one for experience and two for health.
  EXPECT_EQ(bars.bottom, top + 4);
  EXPECT_GT(mark.left, mark.right) << "group 0: the empty rectangle";
  unit_bar_rects(x, y, w, 1, 4, &bars, &mark);
  EXPECT_EQ(mark.left, x + w - 4);
  EXPECT_EQ(mark.top, top - 5);
  EXPECT_EQ(mark.right, x + w - 1);
  // The digit takes 4 by 5 pixels and ends in the row directly above the bars. Both edges are
  // inclusive.
  EXPECT_EQ(mark.bottom, top - 1);
}

TEST_F(UnitDisplay, PipsAreBoxesFilledByTheirValue) {
  const int x = 200, y = 100, w = 16, top = y + 12;
  // Two bits per box from the lowest up: the boxes hold 1, 0, 3 and 2.
  unit_draw_pips(x, y, w, 4, 0x1 | 0x3 << 4 | 0x2 << 6);
  const std::vector<CALL> boxes = calls_of("rect"), fills = calls_of("fill");
  ASSERT_EQ(boxes.size(), 4u);
  // Four boxes of 4 pixels make 16, so the row starts 8 left of the centre.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(boxes[i].args, (std::vector<int>{x - 8 + 4 * i, top - 5, 4, 4, 1001}));
  ASSERT_EQ(fills.size(), 3u);
  // A fill sits one pixel inside its box and has colour 1001 plus the value. Box 1 holds 0 and is
  // skipped, so the second fill belongs to box 2, at x - 8 + 8 + 1 = x + 1.
  EXPECT_EQ(fills[0].args, (std::vector<int>{x - 7, top - 4, 2, 2, 1002}));
  EXPECT_EQ(fills[1].args, (std::vector<int>{x + 1, top - 4, 2, 2, 1004}));
  EXPECT_EQ(fills[2].args, (std::vector<int>{x + 5, top - 4, 2, 2, 1003}));
  SCREEN_RECT r;
  unit_pips_rect(x, y, w, 4, &r);
  EXPECT_EQ(r.left, x - 8);
  EXPECT_EQ(r.right, x + 7);
  EXPECT_EQ(r.top, top - 5);
  EXPECT_EQ(r.bottom, top - 2);
}

TEST_F(UnitDisplay, TheHighlightBlinkAlternatesEveryThreeTicks) {
  // The value is the lowest bit of c / 3: c = 5 gives 1, c = 6 gives 2 and so 0, and c = 15 gives
  // 5 and so 1.
  const int expected[16] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1};
  UNIT* u = armour(&tank_, 0, 5, 5);
  for (int c = 0; c < 16; ++c) {
    // Replaces just the counter bits and leaves the unit's other flags as they were.
    u->flags = uint16_t((u->flags & ~UF_HIGHLIGHT_MASK) | c << UF_HIGHLIGHT_SHIFT);
    EXPECT_EQ(highlight_blink(u), expected[c]) << "c = " << c;
  }
}

TEST_F(UnitDisplay, FlashFramesFollowTheTimerWithinTheLoop) {
  const ANI_FILE* file = &gun_flash_.file;
  struct CASE {
    int group, timer, frame;   // -1: none
  };
  // The frame is 4 * group + (32 - timer), and there is none once 32 - timer reaches 4. Group 5 at
  // timer 29 gives 20 + 3 = 23, and group 40 wraps to 8, which gives 32.
  const CASE cases[] = {{0, 32, 0}, {0, 31, 1}, {5, 29, 23}, {5, 28, -1}, {0, 0, -1}, {31, 32, 124}, {40, 32, 32}};
  for (const CASE& c : cases) {
    const RLE_SPRITE* f = flash_frame(file, c.group, c.timer);
    EXPECT_EQ(f ? gun_flash_.index_of(f) : -1, c.frame) << c.group << " " << c.timer;
  }
  EXPECT_EQ(flash_frame(nullptr, 0, 32), nullptr);
  // An animation of 4 groups is read modulo its groups, never past its frames.
  gun_flash_.file.groups = 4;
  gun_flash_.file.frame_count = 16;
  // file points at the data changed above, so the new size counts at once: 31 modulo 4 is 3, and 4
  // * 3 = 12.
  EXPECT_EQ(gun_flash_.index_of(flash_frame(file, 31, 32)), 12);
}

TEST_F(UnitDisplay, TheMinimapDotHasTheOwnersColourWhileShown) {
  // Static because the plot hook is a plain function pointer, so its lambda cannot capture a
  // local. It outlives the test body and is therefore cleared first.
  static std::vector<std::vector<int>> plots;
  plots.clear();
  UNIT_DRAW_DOUBLES doubles{};
  doubles.minimap_plot = [](int32_t x, int32_t y, uint32_t colour) { plots.push_back({x, y, int(colour)}); };
  set_unit_draw_doubles(&doubles);
  UNIT* own = armour(&tank_, 2, 5, 5);
  own->draw_minimap_dot(7, 9, 2);
  ASSERT_EQ(plots.size(), 1u);
  EXPECT_EQ(plots[0], (std::vector<int>{7, 9, 1000 + USER_PALETTE_PLAYER_FIRST + 2}));
  // With no sight for any side the dot is left out, so the plot count must stay at 1.
  own->team_sight = 0;
  own->draw_minimap_dot(7, 9, 2);
  EXPECT_EQ(plots.size(), 1u) << "not shown to the local side";
}

// Inside the layer walks a drawing whose area touches no presented cell is left out, and
// its cells keep their flags; one that reaches a presented cell by its last pixel column
// or row is drawn whole. Outside the walks, or with the skip not allowed, all are drawn.
TEST_F(UnitDisplay, InTheWalksOnlyDrawingsThatReachAPresentedCellAreDrawn) {
  // The presented cell: column 10, row 10 (pixels 160..175, 80..87).
  constexpr int CX = 160, CY = 80;
  PICTURE picture;
  // The picture's right-bottom pixel is its drawing point, so its offsets in the table below are
  // 0, 0.
  picture.set(-15, -7, 16, 8);   // pixels x - 15 .. x, y - 7 .. y
  const RLE_SPRITE* p = picture.sprite();
  const RLE_SPRITE* flash = gun_flash_.frames[0];   // 4 x 4 from (x - 2, y - 2)
  struct DRAWING {
    const char* what;
    const char* op;
    int dx, dy;   // the area's right-bottom pixel from the drawing's point
    // One signature serves all the entries, so the loop can call them alike; an entry leaves
    // unnamed the arguments it does not use.
    void (*draw)(int x, int y, const RLE_SPRITE* p, const RLE_SPRITE* flash, const ANI_FILE* file);
  };
  const DRAWING drawings[] = {
      {"picture", "picture", 0, 0,
       [](int x, int y, const RLE_SPRITE* p, const RLE_SPRITE*, const ANI_FILE*) {
         static const uint16_t palette[256] = {};
         draw_unit_picture(x, y, 3, palette, p, false);
       }},
      {"shadow", "shadow", 0, 0,
       [](int x, int y, const RLE_SPRITE* p, const RLE_SPRITE*, const ANI_FILE*) { draw_unit_shadow(x, y, p); }},
      {"flash", "flash", 1, 1,
       [](int x, int y, const RLE_SPRITE*, const RLE_SPRITE* f, const ANI_FILE* file) { draw_ani_frame(file, x, y, 3, f); }},
      // Bars of half width 8 from (x - 8, y + 6), two rows: the right-bottom pixel at (x + 7, y + 7).
      {"bars", "hline", 7, 7,
       [](int x, int y, const RLE_SPRITE*, const RLE_SPRITE*, const ANI_FILE*) {
         // The 255s drop the thin rows and group 0 the digit, which leaves the two health rows.
         unit_draw_bars(x, y, 8, 10, 255, 255, 255, USER_HEALTH_GOOD, 0);
       }},
      // Two pips from (x - 4, y + 1) to (x + 3, y + 4).
      {"pips", "rect", 3, 4,
       [](int x, int y, const RLE_SPRITE*, const RLE_SPRITE*, const ANI_FILE*) { unit_draw_pips(x, y, 8, 2, 5); }},
  };
  struct PLACE {
    const char* what;
    // Gives the pixel where the right-bottom corner of the drawing's area should land, so the same
    // places serve drawings of different sizes.
    int right, bottom;   // of the area
    bool drawn;
  };
  const PLACE places[] = {
      {"its last column on the cell's first", CX, CY + 3, true},
      {"its last row on the cell's first", CX + 8, CY, true},
      {"inside the cell", CX + 15, CY + 7, true},
      {"one column short", CX - 1, CY + 3, false},
      {"one row short", CX + 8, CY - 1, false},
      {"off the corner", CX - 1, CY - 1, false},
      {"off the screen", -100, -100, false},
  };
  for (const DRAWING& d : drawings)
    for (const PLACE& at : places)
      for (int presented_bits : {DIRTY_PRESENT, DIRTY_PRESENT_PLAIN}) {
        SCOPED_TRACE(testing::Message() << d.what << ", " << at.what << ", bits " << presented_bits);
        clear_grid();
        // Cells are 16 by 8 pixels, hence the shifts by 4 and 3. Either presented bit must be
        // enough to let a drawing through.
        g_window_manager.screen_grid.cells[CY >> 3][CX >> 4] = uint8_t(presented_bits);
        calls().clear();
        unit_blits_begin_walks();
        // Subtracting dx and dy puts the area's corner on the place. Bars with their corner at
        // (160, 83) are drawn from the point (153, 76) and cover columns 145 to 160.
        d.draw(at.right - d.dx, at.bottom - d.dy, p, flash, &gun_flash_.file);
        unit_blits_end_walks();
        EXPECT_EQ(!calls_of(d.op).empty(), at.drawn);
        const int marked = count_cells(DIRTY_DRAWN | DIRTY_SHADOW);
        if (at.drawn)
          EXPECT_GT(marked, 0);
        else
          EXPECT_EQ(marked, 0) << "a left-out drawing marks nothing";
        // The same call outside the walks draws whatever the grid holds.
        calls().clear();
        d.draw(at.right - d.dx, at.bottom - d.dy, p, flash, &gun_flash_.file);
        EXPECT_FALSE(calls_of(d.op).empty()) << "outside the walks";
      }
  // The skip not allowed: drawn in the walks too.
  clear_grid();
  calls().clear();
  unit_blits_allow_skip(false);
  unit_blits_begin_walks();
  draw_unit_shadow(40, 40, p);
  unit_blits_end_walks();
  // The permission is set by a free function and outlasts the walk, so it is turned on again
  // before the digit check below, which depends on skipping.
  unit_blits_allow_skip(true);
  EXPECT_EQ(calls_of("shadow").size(), 1u);
  EXPECT_TRUE(cell(40, 40) & DIRTY_SHADOW);
  // The digit of a bar block is told apart from its bars: the digit (x + 4 .. x + 7,
  // y + 1 .. y + 5) on the presented cell, the bars (rows y + 6, y + 7) in the row below.
  clear_grid();
  calls().clear();
  g_window_manager.screen_grid.cells[CY >> 3][CX >> 4] = DIRTY_PRESENT;
  unit_blits_begin_walks();
  // The bars start at 82 + 6 = 88, in cell row 11, while the digit covers rows 83 to 87, in the
  // presented row 10.
  const int row = unit_draw_bars(CX, CY + 2, 8, 10, 255, 255, 255, USER_HEALTH_GOOD, 3);
  unit_blits_end_walks();
  // The returned row must not depend on skipping, since a caller may place something below the
  // block.
  EXPECT_EQ(row, CY + 2 + 6 + 2) << "the first free row as if drawn";
  EXPECT_TRUE(calls_of("hline").empty());
  EXPECT_EQ(calls_of("glyph").size(), 1u);
}

// The distance is the larger part plus half the smaller, with the vertical part doubled first, and
// it must stay below 256. For (300, 160) it is 200 + 120 / 2 = 260, out of range; for (300, 150)
// it is 200 + 100 / 2 = 250, in range.
TEST(UnitDisplayRange, SeeThroughNearThePointerOrWhenSelected) {
  g_pointer_x = 100;
  g_pointer_y = 100;
  struct CASE {
    int x, y, selected, expected;
  };
  const CASE cases[] = {{355, 100, 0, 1}, {356, 100, 0, 0}, {100, 228, 0, 0}, {100, 227, 0, 1},
                        {300, 160, 0, 0}, {300, 150, 0, 1}, {900, 900, 1, 1}, {100, 100, 0, 1}};
  for (const CASE& c : cases) EXPECT_EQ(unit_in_view_range(c.x, c.y, c.selected), c.expected) << c.x << "," << c.y;
  // Signs are dropped first: 10 + 4 / 2 = 12.
  EXPECT_EQ(delta_distance(-10, 4), 12);
}

}  // namespace
