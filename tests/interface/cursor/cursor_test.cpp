// The software cursor on the captured primary surface: a still cursor writes
// nothing, a long move restores and draws in one pass, parts off the screen, a frame
// larger than the save-under, unbound kinds and the scroll kind at an edge.
#include <gtest/gtest.h>

#include <vector>

#include "tests/interface/toolkit_fixture.h"

namespace {

constexpr uint16_t BACK = 0x1234;

// An animation file of solid frames (colour index 1 + frame) with a palette.
struct TEST_ANIMATION {
  TEST_ANIMATION(int w, int h, int frames, int groups, int dx = 0, int dy = 0) : desc("test") {
    for (int f = 0; f < frames * groups; ++f) sprites.push_back(interface_fixture::solid_sprite(w, h, uint8_t(1 + f), dx, dy));
    for (auto& s : sprites) table.push_back(reinterpret_cast<RLE_SPRITE*>(s.data()));
    for (int i = 0; i < 256; ++i) palette[i] = uint16_t(0x8000 + i);
    file = ANI_FILE{};
    file.frames = table.data();
    file.frame_count = frames * groups;
    file.groups = groups;
    file.frames_per_group = groups > 1 ? frames : 0;
    file.speed = 1024;
    file.ticks_per_loop = frames;
    file.palette = palette;
    desc.file_count = 1;
    desc.files[0] = &file;
  }
  ANIMAT_DESC desc;
  ANI_FILE file{};
  std::vector<std::vector<uint8_t>> sprites;
  std::vector<RLE_SPRITE*> table;
  uint16_t palette[256];
};

class Cursor : public toolkit_fixture::Toolkit {
 protected:
  void SetUp() override {
    Toolkit::SetUp();
    fill_screen(BACK);
  }
  // One frame's cursor pass with the primary locked.
  void draw_cursor() {
    ASSERT_TRUE(draw->op.lock_primary());
    draw_mouse_cursor();
    draw->op.unlock_primary();
  }
  void point(int x, int y) {
    g_pointer_x = x;
    g_pointer_y = y;
  }
  // Pixels of the screen that differ from BACK.
  int changed() {
    int n = 0;
    for (uint16_t p : screen()) n += p != BACK;
    return n;
  }
};

TEST_F(Cursor, AStillCursorWritesNoPixel) {
  TEST_ANIMATION arrow(8, 8, 1, 1);
  g_cursor.animations[CURSOR_INTERFACE] = &arrow.desc;
  point(100, 100);
  draw_cursor();
  EXPECT_EQ(screen_at(100, 100), arrow.palette[1]);
  EXPECT_EQ(changed(), 64);
  // Something writes over the cursor: a still, unchanged cursor does not touch it.
  ASSERT_TRUE(draw->op.lock_primary());
  static_cast<uint16_t*>(draw->locked_surface)[100 * (draw->locked_pitch / 2) + 101] = 0x0F0F;
  draw->op.unlock_primary();
  draw_cursor();
  EXPECT_EQ(screen_at(101, 100), 0x0F0F);
}

TEST_F(Cursor, AnAnimatedCursorChangesItsFrameByTheClock) {
  TEST_ANIMATION arrow(8, 8, 4, 1);
  g_cursor.animations[CURSOR_INTERFACE] = &arrow.desc;
  point(100, 100);
  toolkit_fixture::g_now = 40 * 1000;   // frame 0 of a 4-frame loop
  draw_cursor();
  EXPECT_EQ(screen_at(100, 100), arrow.palette[1]);
  toolkit_fixture::g_now += 40 * 3;
  draw_cursor();
  EXPECT_EQ(screen_at(100, 100), arrow.palette[4]);
}

TEST_F(Cursor, AMoveBeyondItsHeightRestoresTheOldPlaceAndDrawsTheNewInOnePass) {
  TEST_ANIMATION arrow(10, 20, 1, 1);
  g_cursor.animations[CURSOR_INTERFACE] = &arrow.desc;
  point(100, 100);
  draw_cursor();
  point(100, 300);
  draw_cursor();
  EXPECT_EQ(screen_at(105, 110), BACK);
  EXPECT_EQ(screen_at(105, 310), arrow.palette[1]);
  EXPECT_EQ(changed(), 200);
  // And back over part of its own area.
  point(104, 310);
  draw_cursor();
  EXPECT_EQ(screen_at(101, 301), BACK);
  EXPECT_EQ(changed(), 200);
}

TEST_F(Cursor, PartlyOffTheScreenOnlyTheVisiblePartIsSavedAndDrawn) {
  TEST_ANIMATION arrow(20, 20, 1, 1);
  g_cursor.animations[CURSOR_INTERFACE] = &arrow.desc;
  point(toolkit_fixture::WIDTH - 6, toolkit_fixture::HEIGHT - 8);
  draw_cursor();
  EXPECT_EQ(g_cursor.saved_width, 6);
  EXPECT_EQ(g_cursor.saved_height, 8);
  EXPECT_EQ(changed(), 48);
  // Wholly outside (its hot spot far to the right of the picture): nothing saved.
  TEST_ANIMATION away(20, 20, 1, 1, -200, -200);
  g_cursor.animations[CURSOR_INTERFACE] = &away.desc;
  point(50, 50);
  draw_cursor();
  EXPECT_EQ(g_cursor.saved_width, 0);
  EXPECT_EQ(changed(), 0);
}

TEST_F(Cursor, AFrameLargerThanTheSaveUnderIsCutTo64) {
  TEST_ANIMATION big(100, 100, 1, 1);
  g_cursor.animations[CURSOR_INTERFACE] = &big.desc;
  point(200, 200);
  draw_cursor();
  EXPECT_EQ(g_cursor.saved_width, 64);
  EXPECT_EQ(g_cursor.saved_height, 64);
  EXPECT_EQ(changed(), 64 * 64);
  point(400, 400);
  draw_cursor();
  EXPECT_EQ(screen_at(230, 230), BACK);
}

TEST_F(Cursor, UnboundKindsShowKindZeroOrNothing) {
  TEST_ANIMATION arrow(8, 8, 1, 1);
  point(100, 100);
  cursor_set(CURSOR_MOVE, 0, 0);
  EXPECT_EQ(cursor_animate(), 1);   // it moved
  EXPECT_EQ(g_cursor.picture, nullptr);   // nothing bound at all
  g_cursor.animations[CURSOR_INTERFACE] = &arrow.desc;
  cursor_set(CURSOR_MOVE, 0, 0);
  cursor_animate();
  EXPECT_EQ(g_cursor.picture, arrow.table[0]);
  const struct {
    int32_t variant, direction, ticks, frames, per_group;
  } none[] = {{1, 0, 1, 1, 0}, {-1, 0, 1, 1, 0}, {0, 3, 1, 1, 1}, {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0}};
  for (const auto& c : none) {
    arrow.file.frames_per_group = c.per_group;
    arrow.file.ticks_per_loop = c.ticks;
    arrow.file.frame_count = c.frames;
    cursor_set(CURSOR_INTERFACE, c.variant, c.direction);
    cursor_animate();
    EXPECT_EQ(g_cursor.picture, nullptr) << c.variant << " " << c.direction << " " << c.ticks << " " << c.frames;
  }
  int32_t rect[4];
  EXPECT_EQ(cursor_rect(rect), 0);
  EXPECT_EQ(rect[2], -1);
  // Frames not loaded.
  arrow.file.ticks_per_loop = arrow.file.frame_count = 1;
  arrow.file.frames_per_group = 0;
  arrow.file.frames = nullptr;
  cursor_set(CURSOR_INTERFACE, 0, 0);
  cursor_animate();
  EXPECT_EQ(g_cursor.picture, nullptr);
}

TEST_F(Cursor, AtAnEdgeTheScrollKindShowsTheScrollsDirection) {
  TEST_ANIMATION arrow(8, 8, 1, 1);
  TEST_ANIMATION scroll(8, 8, 1, 8);   // one frame per direction group
  g_cursor.animations[CURSOR_INTERFACE] = &arrow.desc;
  g_cursor.animations[CURSOR_SCROLL] = &scroll.desc;
  ASSERT_EQ(field_start(), 1);
  point(0, 400);
  g_cursor.x = 0;
  g_cursor.y = 400;
  const auto pointer_query = g_pointer_in_window;
  g_pointer_in_window = [] { return 1; };
  edge_scroll();
  g_pointer_in_window = pointer_query;
  EXPECT_EQ(g_window_manager.scroll_direction, 5);   // towards -x
  draw_cursor();
  EXPECT_EQ(g_cursor.request.kind, CURSOR_SCROLL);
  EXPECT_EQ(g_cursor.request.direction, 4);
  EXPECT_EQ(g_cursor.picture, scroll.table[4]);
  int32_t rect[4];
  EXPECT_EQ(cursor_rect(rect), 1);
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[2], 7);   // the whole width: width word + 1 columns
  field_stop();
}

}  // namespace
