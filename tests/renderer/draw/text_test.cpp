// The renderer's text operations over a font block built in the test.
#include "tests/renderer/draw_fixture.h"

namespace {

// Builds a font block whose glyphs identify themselves by colour, then checks measuring and
// drawing against it. Palette entries start at 0x100, so a drawn pixel differs from the zeroed
// layers.
class Text : public DrawTest {
 protected:
  // Glyph c: a c-coloured bar 2 pixels wide and 3 high; advance byte c % 4.
  void SetUp() override {
    DrawTest::SetUp();
    // The block starts with 4-byte glyph offsets, least significant byte first; advances stand
    // from 0x404, two bytes apart, and glyph data follows from 0x604.
    font.assign(0x604, 0);
    for (int c = 0; c < 256; ++c) {
      RleImage glyph;
      glyph.width = 2;
      glyph.height = 3;
      glyph.index.assign(6, uint8_t(c));
      glyph.transparent = -1;
      std::vector<uint8_t> bytes = rle_encode(glyph, RLE_TAG_OPAQUE);
      uint32_t offset = uint32_t(font.size());
      for (int b = 0; b < 4; ++b) font[size_t(c) * 4 + b] = uint8_t(offset >> (8 * b));
      font[0x404 + 2 * size_t(c)] = uint8_t(c % 4);
      font.insert(font.end(), bytes.begin(), bytes.end());
    }
    for (int i = 0; i < 256; ++i) palette[i] = uint16_t(0x100 + i);
  }
  std::vector<uint8_t> font;
  uint16_t palette[256];
};

TEST_F(Text, MeasureSumsTheAdvancesPlusTwo) {
  EXPECT_EQ(draw->op.measure_text("", font.data()), 0);
  EXPECT_EQ(draw->op.measure_text("A", font.data()), 'A' % 4 + 2);
  // The byte 0xFF must count as glyph 255, not as a negative index: 1 + 2 + 3 + 6 = 12.
  EXPECT_EQ(draw->op.measure_text("AB\xFF", font.data()), 'A' % 4 + 'B' % 4 + 255 % 4 + 6);
}

TEST_F(Text, DrawTextPutsEachGlyphAtThePen) {
  draw->op.draw_text(10, 20, "", font.data(), palette);
  EXPECT_EQ(frame(10, 20), 0);
  draw->op.draw_text(10, 20, "AB", font.data(), palette);
  // A's advance is 1, so B starts at 10 + 1 + 2 = 13.
  int b_x = 10 + 'A' % 4 + 2;
  EXPECT_EQ(frame(10, 20), 0x100 + 'A');
  EXPECT_EQ(frame(b_x, 22), 0x100 + 'B');
  EXPECT_EQ(frame(b_x + 1, 22), 0x100 + 'B');
  EXPECT_EQ(back(10, 20), 0);
}

TEST_F(Text, DrawTextBackGivesGlyphsTheDepthOfTheirRow) {
  draw->op.draw_text_back(30, 40, "C", font.data(), palette);
  EXPECT_EQ(back(30, 40), 0x100 + 'C');
  // Row 42 of the screen still gets the depth of the text's top row, 40.
  EXPECT_EQ(depth(31, 42), uint16_t((40 + 0x440) * 32));
  EXPECT_EQ(frame(30, 40), 0);
}

}  // namespace
