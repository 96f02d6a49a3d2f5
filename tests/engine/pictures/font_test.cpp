// Bitmap fonts: widths with spacing, alignment, boxes, the glyph walk, drawing
// through the renderer's blit, and the check of a font read from a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/pictures/font.h"
#include "engine/module/module_globals.h"
#include "renderer/draw_interface.h"

namespace {

struct Glyph {
  char c;
  int16_t dx, dy;
  int width, height;
};

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// A font record placed one byte into its buffer, as fonts lie at any byte of a
// picture pack. Each glyph is an opaque sprite of literal rows of index 1.
struct TestFont {
  std::vector<uint8_t> bytes;
  explicit TestFont(const std::vector<Glyph>& glyphs) {
    bytes.assign(1 + FONT_HEADER_SIZE, 0);
    for (const Glyph& g : glyphs) {
      const uint32_t offset = uint32_t(bytes.size() - 1);
      std::memcpy(&bytes[1 + 4 * uint8_t(g.c)], &offset, 4);
      put16(bytes, g.dx);
      put16(bytes, g.dy);
      put16(bytes, g.width - 1);
      put16(bytes, g.height);
      bytes.push_back(0xA1);
      for (int row = 0; row < g.height; ++row) {
        put16(bytes, 1 + g.width);
        bytes.push_back(uint8_t(g.width));
        for (int x = 0; x < g.width; ++x) bytes.push_back(1);
      }
    }
  }
  const FONT* font() const { return reinterpret_cast<const FONT*>(bytes.data() + 1); }
  size_t size() const { return bytes.size() - 1; }
  void set_offset(uint8_t c, uint32_t offset) { std::memcpy(&bytes[1 + 4 * c], &offset, 4); }
};

// 'A' is 5 pixels wide (width word 4), 'B' 4 (width word 3); 'C' has no glyph.
const TestFont& sample() {
  static const TestFont font({{'A', 0, -7, 5, 7}, {'B', 1, -6, 4, 6}});
  return font;
}

TEST(Font, WidthsAddTheWidthWordsAndTheSpacing) {
  const FONT* f = sample().font();
  EXPECT_EQ(font_text_width("", f, 3), 0);
  EXPECT_EQ(font_text_width("A", f, 0), 4);
  EXPECT_EQ(font_text_width("AB", f, 1), 9);
  EXPECT_EQ(font_text_width("ACB", f, 1), 9) << "a character without a glyph adds nothing";
}

TEST(Font, AlignmentPlacesTheStart) {
  const FONT* f = sample().font();
  int32_t box[4];
  const struct {
    int alignment, start;
  } cases[] = {{FONT_ALIGN_LEFT, 100}, {FONT_ALIGN_RIGHT, 91}, {FONT_ALIGN_CENTRE, 96}, {7, 96}};
  for (const auto& c : cases) {
    EXPECT_EQ(font_text_box(100, 50, "AB", f, box, c.alignment, 1), c.start) << c.alignment;
    EXPECT_EQ(box[0], c.start);
  }
}

TEST(Font, BoxCoversTheGlyphsAsPlaced) {
  const FONT* f = sample().font();
  int32_t box[4];
  EXPECT_EQ(font_text_box(100, 50, "AB", f, box, FONT_ALIGN_LEFT, 1), 100);
  // A: 100..103 (the width word less one), rows 43..49; B from pen 105 + dx 1: 106..108, rows 44..49.
  EXPECT_EQ(box[0], 100);
  EXPECT_EQ(box[1], 43);
  EXPECT_EQ(box[2], 108);
  EXPECT_EQ(box[3], 49);

  EXPECT_EQ(font_text_box(30, 40, "", f, box, FONT_ALIGN_RIGHT, 1), 30);
  EXPECT_EQ(box[0], 0x7FFFFFFF);
  EXPECT_EQ(box[1], 0x7FFFFFFF);
  EXPECT_EQ(box[2], int32_t(0x80000001u));
  EXPECT_EQ(box[3], int32_t(0x80000001u));
}

struct Drawn {
  int x, y;
  const RLE_SPRITE* glyph;
  intptr_t a, b;
};
std::vector<Drawn> g_drawn;

TEST(Font, DrawingWalksTheGlyphsAtTheirPens) {
  const FONT* f = sample().font();
  g_drawn.clear();
  const int end = font_draw_text_with(
      100, 20, "ACB", f, 11,
      [](int x, int y, const RLE_SPRITE* glyph, intptr_t a, intptr_t b) { g_drawn.push_back({x, y, glyph, a, b}); },
      22, FONT_ALIGN_CENTRE, 1);
  EXPECT_EQ(end, 105);
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].x, 96);
  EXPECT_EQ(g_drawn[1].x, 101);
  EXPECT_EQ(g_drawn[0].y, 20);
  EXPECT_EQ(g_drawn[0].glyph, font_glyph(f, 'A'));
  EXPECT_EQ(g_drawn[1].glyph, font_glyph(f, 'B'));
  EXPECT_EQ(g_drawn[1].a, 11);
  EXPECT_EQ(g_drawn[1].b, 22);
}

TEST(Font, DrawTextBlitsEveryGlyphThroughThePalette) {
  static DRAW_INTERFACE draw{};
  static std::vector<Drawn> blits;
  blits.clear();
  draw.op.blit_sprite = [](int x, int y, const uint16_t* palette, const RLE_SPRITE* sprite) {
    blits.push_back({x, y, sprite, reinterpret_cast<intptr_t>(palette), 0});
  };
  DRAW_INTERFACE* saved = g_draw_interface;
  g_draw_interface = &draw;
  const uint16_t palette[2] = {0, 0xFFFF};
  EXPECT_EQ(font_draw_text(10, 5, "BA", sample().font(), palette, FONT_ALIGN_LEFT, 2), 10 + 5 + 6);
  g_draw_interface = saved;
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].x, 10);
  EXPECT_EQ(blits[1].x, 15);
  EXPECT_EQ(blits[1].a, reinterpret_cast<intptr_t>(palette));
}

TEST(Font, CheckRefusesFontsThatReachOutsideTheirRecord) {
  EXPECT_EQ(font_check(sample().font(), sample().size(), nullptr, 0), 1);
  TestFont into_table = sample();
  into_table.set_offset('Z', 16);
  TestFont past_end = sample();
  past_end.set_offset('Z', uint32_t(past_end.size()));
  TestFont cut = sample();
  const struct {
    const char* name;
    const TestFont& font;
    size_t size;
  } cases[] = {
      {"shorter than the table", sample(), FONT_HEADER_SIZE - 1},
      {"offset into the table", into_table, into_table.size()},
      {"offset at the end", past_end, past_end.size()},
      {"last glyph cut", cut, cut.size() - 3},
  };
  for (const auto& c : cases) {
    char reason[128] = "";
    EXPECT_EQ(font_check(c.font.font(), c.size, reason, sizeof reason), 0) << c.name;
    EXPECT_STRNE(reason, "") << c.name;
  }
}

// Glyphs are drawn in the 0xA1 coding whatever their tag: a glyph sound as 0xA2
// (two skips of one pixel) reads as a repeat of 65 pixels in a glyph 2 wide.
TEST(Font, CheckReadsGlyphsInTheCodingTheyAreDrawnWith) {
  TestFont font({{'A', 0, 0, 2, 1}});
  const size_t glyph = 1 + FONT_HEADER_SIZE;
  font.bytes[glyph + 8] = 0xA2;
  font.bytes[glyph + 9] = 2;   // the row: two code bytes
  font.bytes[glyph + 11] = 0xC1;
  font.bytes[glyph + 12] = 0xC1;
  char reason[128] = "";
  EXPECT_EQ(font_check(font.font(), font.size(), reason, sizeof reason), 0);
  EXPECT_STREQ(reason, "glyph 65: row 0: runs past the width 2");
}

}  // namespace
