// Sprite operations on the layers: clipping on every side and across the ring's
// wrap against the codec's decoded picture, the pixel rules and the depth rules.
#include <functional>
#include <initializer_list>
#include <string>

#include "tests/renderer/draw_fixture.h"

namespace {

// An inclusive screen rectangle.
struct Box {
  int x0, y0, x1, y1;
};

// What one coding's operation leaves at a covered pixel.
using PixelRule = std::function<uint16_t(uint8_t cover, uint16_t value, uint16_t before, int x, int y)>;

// The picture tests share one sequence: choose origin and clip, paint a known picture into a box,
// capture it, draw, and compare with what a rule predicts from the captured words. The comparison
// relies on the layer being 0 outside the box, so the box is cleared before the next case.
// Clearing must happen under the origin used for painting, since screen coordinates reach memory
// through the origin.
class Sprites : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    palette = test_palette();
    for (int i = 0; i < 256; ++i) {
      // Level i % 32 for the pixel beneath; the colour already scaled by what is left.
      uint32_t level = uint32_t(i % 32);
      uint16_t base = rgb(i % 32, (i * 5) % 64, (i * 3) % 32);
      // Scaling by (31 - level) / 32 leaves room for the pixel beneath, so the two parts can be
      // added without a channel running into its neighbour. Entry 8 has red 8 * 23 / 32 = 5; a red
      // of 31 beneath adds 31 * 8 / 32 = 7, which makes 12.
      uint16_t colour = rgb(red(base) * int(31 - level) / 32, green(base) * int(31 - level) / 32,
                            blue(base) * int(31 - level) / 32);
      // The rules read an entry back as alpha[v] >> 19 for the level and alpha[v] & 0xFFFF for the
      // colour, so bits 16-18 reach neither, and an operation that used them would give a
      // different picture.
      alpha[size_t(i)] = colour | level << 19 | (i & 7) << 16;   // bits 16-18 are ignored
    }
  }

  static uint16_t scaled(uint16_t p, int k) { return rgb(red(p) * k / 32, green(p) * k / 32, blue(p) * k / 32); }
  // The channels are added before halving, so 31 and 1 give 16, not the 15 that two separate
  // halves would give.
  static uint16_t mean(uint16_t a, uint16_t b) {
    return rgb((red(a) + red(b)) / 2, (green(a) + green(b)) / 2, (blue(a) + blue(b)) / 2);
  }
  // Halved channels are at most 15, 31 and 15, and 0x0085 adds 4 to green and 5 to blue, so the
  // addition cannot carry from one channel into the next. White becomes 15, 35, 20.
  static uint16_t shadowed(uint16_t p) { return uint16_t(rgb(red(p) / 2, green(p) / 2, blue(p) / 2) + 0x0085); }

  // Every pixel of the box := a pattern; depth := ground; the rest of the layers stays 0.
  void paint(const Box& b) {
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) {
        frame(x, y) = uint16_t((x * 7 + y * 13) * 37 + 1);
        back(x, y) = uint16_t((x * 11 + y * 5) * 53 + 1);
        // A ground word is the screen row times 32 with the flag bits clear. Depth-tested
        // operations therefore find the pixel lower than their object, and shadows find it not yet
        // shaded.
        depth(x, y) = uint16_t(y * 32);
      }
    }
  }

  std::vector<uint16_t> capture(uint16_t* layer, const Box& b) {
    std::vector<uint16_t> out;
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) out.push_back(at(layer, x, y));
    }
    return out;
  }

  static Box around(const TestSprite& s, int x, int y) {
    // The hot spot is moved by dx and dy to the sprite's top-left corner: x = 100 with dx = -10
    // gives column 90. For a width of 40 the box runs from 87 to 132, a margin of three pixels on
    // each side that catches writes just past an edge, unless the screen's border cuts it.
    int left = x + s.planes.dx, top = y + s.planes.dy;
    return Box{std::max(0, left - 3), std::max(0, top - 3), std::min(SCREEN_WIDTH - 1, left + s.planes.width + 2),
               std::min(SCREEN_HEIGHT - 1, top + s.planes.height + 2)};
  }

  // The box is enough: as long as expect_picture() finds no words outside it, the layer it checked
  // is all 0 again afterwards.
  void clear(const Box& b) {
    for (int y = b.y0; y <= b.y1; ++y) {
      for (int x = b.x0; x <= b.x1; ++x) frame(x, y) = back(x, y) = depth(x, y) = 0;
    }
  }

  static size_t nonzero_words(const uint16_t* layer) {
    size_t n = 0;
    // This walks the raw buffer, so it also sees words that belong to no screen pixel, such as
    // unused parts of the spare row.
    for (size_t i = 0; i < LAYER_BYTES / 2; ++i) n += layer[i] != 0;
    return n;
  }

  // The layer inside the box holds what the decoded sprite and the rule say, inside
  // the clip; outside the box the layer's buffer is still all 0.
  void expect_picture(uint16_t* layer, const Box& box, const std::vector<uint16_t>& before, const TestSprite& s,
                      int x, int y, const PixelRule& rule) {
    int left = x + s.planes.dx, top = y + s.planes.dy;
    size_t nonzero_in_box = 0;
    int wrong = 0;
    size_t k = 0;
    for (int py = box.y0; py <= box.y1; ++py) {
      for (int px = box.x0; px <= box.x1; ++px, ++k) {
        nonzero_in_box += at(layer, px, py) != 0;
        uint16_t want = before[k];
        int sx = px - left, sy = py - top;
        bool clipped = px < draw->clip_left || px > draw->clip_right || py < draw->clip_top || py > draw->clip_bottom;
        if (!clipped && sx >= 0 && sy >= 0 && sx < s.planes.width && sy < s.planes.height) {
          uint8_t cover = s.planes.cover_at(sx, sy);
          if (cover != RLE_COVER_NONE) want = rule(cover, s.planes.value_at(sx, sy), before[k], px, py);
        }
        if (at(layer, px, py) != want && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << px << ", " << py << ") holds " << at(layer, px, py) << ", expected " << want;
        }
      }
    }
    // The two counts differ only if a nonzero word lies outside the box, wherever in the buffer
    // that is.
    EXPECT_EQ(nonzero_words(layer), nonzero_in_box) << "words written outside the sprite's box";
  }

  std::vector<uint16_t> palette;
  uint32_t alpha[256] = {};
};

// With the hot spot at (100, 100) the sprite covers columns 90 to 129 and rows 96 to 109. The
// relative clip "left" then starts at 90 + 7 = 97 and hides seven columns, and a relative right
// border of 38 stops one short of the sprite's last column, 39.
struct ClipCase {
  const char* name;
  int x, y;                       // hot spot; the sprite (40 x 14, dx -10, dy -4) starts at (x - 10, y - 4)
  int left, top, right, bottom;   // clip, relative to the sprite's top-left when `relative`
  bool relative;
};

// Clips that cut the sprite on each side (inside literal and repeat runs), all
// four at once, the screen's own edges, and clips that leave nothing.
const ClipCase kClips[] = {
    {"whole", 100, 100, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, false},
    {"left", 100, 100, 7, -50, 200, 200, true},
    {"right", 100, 100, -50, -50, 25, 200, true},
    {"ends one column past the clip", 100, 100, -50, -50, 38, 200, true},
    {"ends on the clip's right column", 100, 100, -50, -50, 39, 200, true},
    {"starts on the clip's left column", 100, 100, 0, -50, 200, 200, true},
    {"top", 100, 100, -50, 3, 200, 200, true},
    {"bottom", 100, 100, -50, -50, 200, 9, true},
    {"four sides", 100, 100, 5, 2, 30, 11, true},
    {"one column", 100, 100, 13, -5, 13, 50, true},
    {"screen left and top edges", 5, 2, 0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, false},
    {"screen right and bottom edges", SCREEN_WIDTH - 15, SCREEN_HEIGHT - 6, 0, 0, SCREEN_WIDTH - 1,
     SCREEN_HEIGHT - 1, false},
    {"wholly left", 100, 100, 40, 0, 200, 200, true},
    {"wholly right", 100, 100, -60, 0, -1, 200, true},
    {"wholly above", 100, 100, 0, 14, 200, 200, true},
    {"wholly below", 100, 100, 0, -30, 200, -1, true},
};

// An operation paired with a sprite it can decode: make builds the sprite in that coding, draw
// calls the operation, background tells which layer it should change, and rule computes the
// expected word from the decoded value and the word beneath.
struct CodingCase {
  const char* name;
  std::function<TestSprite()> make;
  bool background;
  std::function<void(int, int, const RLE_SPRITE*)> draw;
  PixelRule rule;
};

TEST_F(Sprites, EveryCodingMatchesTheDecodedPictureUnderAnyClipAndRingOrigin) {
  const uint16_t* pal = palette.data();
  const uint32_t* apal = alpha;
  std::vector<uint16_t> colours(40 * 14);
  for (size_t i = 0; i < colours.size(); ++i) {
    // Every nine pixels hold three transparent ones, three of one colour and three that differ,
    // which gives the encoder material for skips, repeats and literals. As 40 is not a multiple of
    // 9, the groups begin at a different place in the next row, so one clip column meets different
    // kinds of pixels.
    colours[i] = i % 9 < 3 ? COLOUR_KEY : uint16_t(i % 9 < 6 ? 0x1234 + (i / 9) : i * 77);
  }
  const CodingCase codings[] = {
      {"0xA1 blit_sprite", [] { return make_sprite(rle_encode(test_picture(40, 14, -10, -4, 3), RLE_TAG_OPAQUE)); },
       false, [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite(x, y, pal, s); },
       [&](uint8_t, uint16_t v, uint16_t, int, int) { return palette[v]; }},
      {"0xA2 blit_sprite_blend", [] { return make_sprite(rle_encode(test_picture(40, 14, -10, -4), RLE_TAG_BLEND)); },
       false, [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_blend(x, y, pal, s); },
       [&](uint8_t cover, uint16_t v, uint16_t before, int, int) {
         return cover == RLE_COVER_HALF ? mean(palette[v], before) : palette[v];
       }},
      {"0xA2 blit_sprite_blend_back", [] { return make_sprite(rle_encode(test_picture(40, 14, -10, -4), RLE_TAG_BLEND)); },
       true, [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_blend_back(x, y, pal, s); },
       [&](uint8_t cover, uint16_t v, uint16_t before, int, int) {
         return cover == RLE_COVER_HALF ? mean(palette[v], before) : palette[v];
       }},
      {"0xA3 blit_shadow", [] { return make_sprite(rle_encode(test_picture(40, 14, -10, -4), RLE_TAG_SHADOW)); },
       false, [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_shadow(x, y, 4, s); },
       [&](uint8_t, uint16_t, uint16_t before, int, int) { return shadowed(before); }},
      {"0xA9 blit_sprite_alpha_depth", [] { return make_sprite(rle_encode(test_picture(40, 14, -10, -4), RLE_TAG_ALPHA)); },
       false, [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_alpha_depth(x, y, 100, apal, s); },
       [&](uint8_t, uint16_t v, uint16_t before, int, int) {
         int level = int(alpha[v] >> 19);
         // Level 31 has to be a case of its own: the general formula would keep only 31/32 of the
         // pixel beneath and add the entry's colour.
         return level == 31 ? before : uint16_t(scaled(before, level) + (alpha[v] & 0xFFFF));
       }},
      {"16-bit blit_sprite_direct", [&] { return make_sprite(rle_encode_direct(40, 14, -10, -4, colours), true); },
       false, [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_direct(x, y, s); },
       [&](uint8_t, uint16_t v, uint16_t, int, int) { return v; }},
  };
  // The second origin wraps at screen row 100, inside the sprite's rows 96 to 109 in most clip
  // cases. The third wraps at row 1, which cuts the sprite placed over the screen's top edge.
  const int32_t origins[] = {0, origin_at(SCREEN_HEIGHT - 100, 300), origin_at(SCREEN_HEIGHT - 1, SCREEN_WIDTH - 8)};

  for (const CodingCase& coding : codings) {
    TestSprite s = coding.make();
    for (const ClipCase& clip : kClips) {
      for (int32_t origin : origins) {
        SCOPED_TRACE(std::string(coding.name) + ", clip " + clip.name + ", origin " + std::to_string(origin));
        set_origin(origin);
        // The 10 and 4 repeat the dx and dy that the codings give their pictures; if those change,
        // this line and the positions in kClips have to follow.
        int left = clip.x - 10, top = clip.y - 4;
        if (clip.relative) {
          set_clip(std::max(0, left + clip.left), std::max(0, top + clip.top),
                   std::min(SCREEN_WIDTH - 1, left + clip.right), std::min(SCREEN_HEIGHT - 1, top + clip.bottom));
        } else {
          set_clip(clip.left, clip.top, clip.right, clip.bottom);
        }
        Box box = around(s, clip.x, clip.y);
        paint(box);
        uint16_t* layer = coding.background ? draw->background : draw->frame;
        uint16_t* other = coding.background ? draw->frame : draw->background;
        std::vector<uint16_t> before = capture(layer, box);
        std::vector<uint16_t> other_before = capture(other, box);
        coding.draw(clip.x, clip.y, s.sprite());
        expect_picture(layer, box, before, s, clip.x, clip.y, coding.rule);
        EXPECT_EQ(capture(other, box), other_before) << "the other layer changed";
        clear(box);
      }
    }
  }
}

// One-row sprites built by hand for the pixel rules; `direct` codes carry 16-bit
// colours.
TestSprite row_sprite(uint8_t format, std::vector<uint8_t> codes, int width, bool direct = false, int16_t dx = 0) {
  // The header holds 16-bit values, low byte first. The width is stored less one, so 8 columns
  // give 7, 0, and dx = -10 gives 0xF6, 0xFF. The last field counts bytes of code, not pixels: a
  // direct literal of one pixel counts 3. Callers make the pixel counts in their codes add up to
  // width.
  std::vector<uint8_t> bytes = {uint8_t(dx), uint8_t(uint16_t(dx) >> 8), 0, 0, uint8_t(width - 1),
                                uint8_t((width - 1) >> 8), 1, 0, format, uint8_t(codes.size()),
                                uint8_t(codes.size() >> 8)};
  bytes.insert(bytes.end(), codes.begin(), codes.end());
  return make_sprite(bytes, direct);
}

// Which drawing operation a hand-made case goes through.
enum class Blit { indexed, blend, alpha, direct };

// In a code byte the low bits give the run's length, 0x80 marks a repeat, and 0x40 marks a
// half-covered run in the blend coding. What a zero means depends on the run: 0xA1 and 0xA9 draw
// it in a literal and skip it in a repeat, while 0xA2 draws it in both.
TEST_F(Sprites, IndexZeroAndTheColourKeyFollowEachCodingsRule) {
  // 0x4321 is red 8, green 25, blue 1, the figures averaged with the pixel beneath in the 50 %
  // case.
  palette[0] = 0x4321;
  alpha[0] = rgb(3, 4, 5);   // level 0: the pixel beneath counts for nothing
  const uint16_t beneath = 0x7777;   // red 14, green 59, blue 23
  const struct {
    const char* name;
    Blit blit;
    std::vector<uint8_t> codes;
    uint16_t expected;
  } cases[] = {
      {"0xA1 literal of 0 is drawn", Blit::indexed, {0x01, 0x00}, 0x4321},
      {"0xA1 repeat of 0 is transparent", Blit::indexed, {0x81, 0x00}, beneath},
      {"0xA2 opaque literal of 0 is drawn", Blit::blend, {0x01, 0x00}, 0x4321},
      {"0xA2 50 % literal of 0 is blended", Blit::blend, {0x41, 0x00}, rgb((8 + 14) / 2, (25 + 59) / 2, (1 + 23) / 2)},
      {"0xA2 repeat of 0 is drawn", Blit::blend, {0x81, 0x00}, 0x4321},
      {"0xA9 literal of 0 is drawn", Blit::alpha, {0x01, 0x00}, rgb(3, 4, 5)},
      {"0xA9 repeat of 0 is transparent", Blit::alpha, {0x81, 0x00}, beneath},
      {"16-bit literal of the colour key is drawn", Blit::direct, {0x01, 0x1F, 0xF8}, COLOUR_KEY},
      {"16-bit repeat of the colour key is transparent", Blit::direct, {0x81, 0x1F, 0xF8}, beneath},
      {"16-bit repeat of colour 0 is drawn", Blit::direct, {0x81, 0x00, 0x00}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case draws over the same pixel, so it is restored first. The depth word is plain
    // ground, which the alpha operation's test at depth 0 lets through.
    frame(10, 10) = beneath;
    depth(10, 10) = 10 * 32;
    const uint8_t format = c.blit == Blit::blend ? RLE_BLEND : c.blit == Blit::alpha ? RLE_ALPHA : RLE_OPAQUE;
    TestSprite s = row_sprite(format, c.codes, 1, c.blit == Blit::direct);
    switch (c.blit) {
      case Blit::indexed: draw->op.blit_sprite(10, 10, palette.data(), s.sprite()); break;
      case Blit::blend: draw->op.blit_sprite_blend(10, 10, palette.data(), s.sprite()); break;
      case Blit::alpha: draw->op.blit_sprite_alpha_depth(10, 10, 0, alpha, s.sprite()); break;
      case Blit::direct: draw->op.blit_sprite_direct(10, 10, s.sprite()); break;
    }
    EXPECT_EQ(frame(10, 10), c.expected);
  }
}

// A clip's left column inside a run: the run is drawn from the datum of its first
// visible pixel (a literal's k-th datum, a repeat's one value), worked out by hand.
TEST_F(Sprites, LeftClipsInsideLiteralAndRepeatRunsStartAtTheVisibleDatum) {
  for (int i = 0; i < 8; ++i) palette[size_t(i)] = uint16_t(0x1000 * i + 0x111);
  auto colours = [](std::initializer_list<uint16_t> cs) {
    std::vector<uint8_t> out;
    // A direct colour takes two bytes, low byte first, so a clip that skips k pixels of a literal
    // has to skip 2k bytes. With the sprite at 10 and the clip at 11, one pixel or two bytes are
    // skipped, and p2 is the first colour shown.
    for (uint16_t c : cs) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8)});
    return out;
  };
  auto codes = [](uint8_t code, std::vector<uint8_t> data) {
    data.insert(data.begin(), code);
    return data;
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const uint16_t o = 0x0F0F;   // the frame beneath
  const uint16_t p1 = 0x1111, p2 = 0x2111, p3 = 0x3111, p4 = 0x4111, p5 = 0x5111, p6 = 0x6111, p7 = 0x7111;
  // Indexed: a literal of 1, 2, 3, 4, then a repeat of 5 over four pixels. Direct:
  // the same colours carried in the codes.
  const std::vector<uint8_t> indexed = {0x04, 1, 2, 3, 4, 0x84, 5};
  const std::vector<uint8_t> direct = join(codes(0x04, colours({p1, p2, p3, p4})), codes(0x84, colours({p5})));
  // The sprite with dx = -10 drawn at x = 5 starts at column -5: with clip left 0,
  // column 0 shows its sixth pixel, inside a literal of 7 or a repeat of 6 after one.
  const std::vector<uint8_t> indexed_wide = {0x07, 1, 2, 3, 4, 5, 6, 7};
  // Pixel 1 is a literal, pixels 2 to 7 are the repeat and pixel 8 is a literal again. Columns -5
  // to -1 use up pixels 1 to 5, so the screen shows p6, p6, p7.
  const std::vector<uint8_t> repeat_wide = {0x01, 1, 0x86, 6, 0x01, 7};
  const std::vector<uint8_t> direct_wide = codes(0x07, colours({p1, p2, p3, p4, p5, p6, p7}));
  const struct {
    const char* name;
    bool is_direct;
    std::vector<uint8_t> codes;
    int width, dx, x, clip_left;
    std::vector<uint16_t> shown;   // the 8 columns from the sprite's first one on the screen
  } cases[] = {
      {"indexed, clip inside the literal", false, indexed, 8, 0, 10, 12, {o, o, p3, p4, p5, p5, p5, p5}},
      {"indexed, clip inside the repeat", false, indexed, 8, 0, 10, 15, {o, o, o, o, o, p5, p5, p5}},
      {"indexed, clip on the repeat's first pixel", false, indexed, 8, 0, 10, 14, {o, o, o, o, p5, p5, p5, p5}},
      {"direct, clip inside the literal", true, direct, 8, 0, 10, 11, {o, p2, p3, p4, p5, p5, p5, p5}},
      {"direct, clip inside the repeat", true, direct, 8, 0, 10, 16, {o, o, o, o, o, o, p5, p5}},
      {"indexed from column -5, sixth pixel a literal's", false, indexed_wide, 7, -10, 5, 0, {p6, p7, o, o, o, o, o, o}},
      {"indexed from column -5, sixth pixel a repeat's", false, repeat_wide, 8, -10, 5, 0, {p6, p6, p7, o, o, o, o, o}},
      {"direct from column -5", true, direct_wide, 7, -10, 5, 0, {p6, p7, o, o, o, o, o, o}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For a sprite that begins left of the screen, the eight columns compared start at column 0: x
    // = 5 with dx = -10 would give -5.
    const int left = std::max(0, c.x + c.dx);
    for (int k = 0; k < 8; ++k) frame(left + k, 3) = o;
    set_clip(c.clip_left, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    TestSprite s = row_sprite(RLE_OPAQUE, c.codes, c.width, c.is_direct, int16_t(c.dx));
    if (c.is_direct) {
      draw->op.blit_sprite_direct(c.x, 3, s.sprite());
    } else {
      draw->op.blit_sprite(c.x, 3, palette.data(), s.sprite());
    }
    std::vector<uint16_t> got;
    for (int k = 0; k < 8; ++k) got.push_back(frame(left + k, 3));
    EXPECT_EQ(got, c.shown);
  }
}

TEST_F(Sprites, BlendRunsTakeThePerChannelMean) {
  palette[5] = rgb(31, 0, 10);
  frame(3, 3) = rgb(0, 63, 21);
  frame(4, 3) = rgb(0, 63, 21);
  TestSprite s = row_sprite(RLE_BLEND, {0x41, 5, 0x01, 5}, 2);   // one 50 % pixel, one opaque
  draw->op.blit_sprite_blend(3, 3, palette.data(), s.sprite());
  // Each mean is truncated: red (31 + 0) / 2 = 15, green (0 + 63) / 2 = 31, blue (10 + 21) / 2 =
  // 15.
  EXPECT_EQ(frame(3, 3), rgb(15, 31, 15));
  EXPECT_EQ(frame(4, 3), rgb(31, 0, 10));
}

TEST_F(Sprites, ColourRulesOfTheDepthTestedAndFadedBlits) {
  const struct {
    const char* name;
    // The faded blit weighs the colour with 31 - level and the pixel beneath with level, each over
    // 32 and truncated separately, so even white over white comes out below full brightness. At
    // 16, red is 31 * 15 / 32 = 14 and green 63 * 16 / 32 = 31. Additive sums stop at each
    // channel's maximum: green 63 + 63 stays 63 and does not spill into red.
    uint16_t colour, before;
    std::function<void(int, int, const uint16_t*, const RLE_SPRITE*)> blit;
    uint16_t expected;
  } cases[] = {
      {"additive keeps full green", rgb(0, 63, 0), rgb(5, 63, 7),
       [&](int x, int y, const uint16_t* p, const RLE_SPRITE* s) { draw->op.blit_sprite_add_depth(x, y, 0, p, s); },
       rgb(5, 63, 7)},
      {"additive saturates each channel", rgb(20, 40, 20), rgb(20, 40, 20),
       [&](int x, int y, const uint16_t* p, const RLE_SPRITE* s) { draw->op.blit_sprite_add_depth(x, y, 0, p, s); },
       rgb(31, 63, 31)},
      {"additive below the maximum", rgb(3, 4, 5), rgb(6, 7, 8),
       [&](int x, int y, const uint16_t* p, const RLE_SPRITE* s) { draw->op.blit_sprite_add_depth(x, y, 0, p, s); },
       rgb(9, 11, 13)},
      {"faded 0 gives the colour at 31/32", rgb(31, 63, 31), rgb(31, 63, 31),
       [&](int x, int y, const uint16_t* p, const RLE_SPRITE* s) { draw->op.blit_sprite_faded(x, y, 0, p, s); },
       rgb(30, 61, 30)},
      {"faded 31 gives the pixel at 31/32", rgb(31, 63, 31), rgb(16, 32, 8),
       [&](int x, int y, const uint16_t* p, const RLE_SPRITE* s) { draw->op.blit_sprite_faded(x, y, 31, p, s); },
       rgb(15, 31, 7)},
      {"faded 16 mixes", rgb(31, 0, 0), rgb(0, 63, 31),
       [&](int x, int y, const uint16_t* p, const RLE_SPRITE* s) { draw->op.blit_sprite_faded(x, y, 16, p, s); },
       rgb(14, 31, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    palette[9] = c.colour;
    frame(20, 20) = c.before;
    depth(20, 20) = 20 * 32;
    TestSprite s = row_sprite(RLE_OPAQUE, {0x01, 9}, 1);
    c.blit(20, 20, palette.data(), s.sprite());
    EXPECT_EQ(frame(20, 20), c.expected);
  }
}

TEST_F(Sprites, AlphaLevel31LeavesThePixelWhateverItsColour) {
  alpha[1] = 0xFFFF | 31u << 19;
  alpha[2] = rgb(2, 4, 6) | 8u << 19;
  const uint16_t before = rgb(31, 32, 16);
  // At level 8 a quarter of the pixel beneath remains and the entry's colour is added: red 7 + 2 =
  // 9, green 8 + 4 = 12, blue 4 + 6 = 10.
  const uint16_t scaled = rgb(31 * 8 / 32 + 2, 32 * 8 / 32 + 4, 16 * 8 / 32 + 6);
  // Literals of level 31 and 8, then repeats of level 31 and 8: in the frame layer
  // with the depth test, and into a memory target without it.
  TestSprite s = row_sprite(RLE_ALPHA, {0x02, 1, 2, 0x82, 1, 0x82, 2}, 6);
  const std::vector<uint16_t> expected = {before, scaled, before, before, scaled, scaled};
  for (int x = 30; x < 36; ++x) {
    frame(x, 5) = before;
    depth(x, 5) = 5 * 32;
  }
  draw->op.blit_sprite_alpha_depth(30, 5, 0, alpha, s.sprite());
  std::vector<uint16_t> in_frame;
  for (int x = 30; x < 36; ++x) in_frame.push_back(frame(x, 5));
  EXPECT_EQ(in_frame, expected);

  std::vector<uint16_t> image(8, before);
  // The target is one row of eight pixels in ordinary memory. The six-pixel sprite drawn from
  // column 1 fills words 1 to 6, and word 7 behind it must keep its value.
  BLIT_TARGET target{image.data(), 8, 0, 0, 7, 0};
  draw->op.blit_sprite_to(1, 0, s.sprite(), alpha, &target);
  EXPECT_EQ(std::vector<uint16_t>(image.begin() + 1, image.begin() + 7), expected);
  EXPECT_EQ(image[7], before);
}

TEST_F(Sprites, LightLevelsScaleBySixteenthsAndSaturate) {
  const uint16_t before = rgb(10, 40, 20);
  frame(0, 0) = frame(1, 0) = frame(2, 0) = frame(3, 0) = frame(4, 0) = frame(5, 0) = before;
  for (int x = 0; x < 6; ++x) depth(x, 0) = 0;
  // Literal levels 16, 0, 31, 0x28 (level 8); a repeat of 0 (transparent); a repeat of 24.
  TestSprite s = row_sprite(RLE_OPAQUE, {0x04, 16, 0, 31, 0x28, 0x81, 0x00, 0x81, 24}, 6);
  draw->op.blit_light_depth(0, 0, 0, s.sprite());
  EXPECT_EQ(frame(0, 0), before);
  // A literal 0 is a real level and blackens the pixel, unlike the repeat of 0 at column 4, which
  // leaves it alone.
  EXPECT_EQ(frame(1, 0), 0);
  // Channels are multiplied by level / 16, so 16 changes nothing. At 31 red gives 10 * 31 / 16 =
  // 19, while green reaches 77 and blue 38 and they stop at 63 and 31.
  EXPECT_EQ(frame(2, 0), rgb(19, 63, 31));
  EXPECT_EQ(frame(3, 0), rgb(5, 20, 10));
  EXPECT_EQ(frame(4, 0), before);
  EXPECT_EQ(frame(5, 0), rgb(15, 60, 30));
}

TEST_F(Sprites, DepthTestComparesThePixelsWordThenItsLeftNeighbour) {
  const int d = 100;
  // An object's depth word is (d + 0x440) * 32, here 1188 * 32 = 38016, with the low five bits
  // clear. The pixel is drawn when its own word is lower than D. Only on a tie does the left
  // neighbour decide, and it too must be lower, so the cases vary the neighbour where the words
  // are equal.
  const uint16_t D = uint16_t((d + 0x440) * 32);
  const struct {
    const char* name;
    uint16_t word, left;
    bool drawn;
  } cases[] = {
      {"ground row 0", 0, 0, true},
      {"ground row 767", 767 * 32, 766 * 32, true},
      {"lower object", uint16_t(D - 32), 0xFFFF, true},
      {"tie, left neighbour lower", D, uint16_t(D - 1), true},
      {"tie, left neighbour equal", D, D, false},
      {"tie, left neighbour higher", D, uint16_t(D + 32), false},
      {"higher object", uint16_t(D + 32), 0, false},
      {"flags of a lower word do not matter", uint16_t(D - 32 + 7), 0, true},
  };
  palette[1] = 0x5555;
  TestSprite s = row_sprite(RLE_OPAQUE, {0x01, 1}, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second origin puts the wrap at screen row 5, so row 9 is read from the start of the
    // ring.
    for (int32_t origin : {0, origin_at(SCREEN_HEIGHT - 5, 1)}) {
      set_origin(origin);
      frame(50, 9) = 0x1111;
      depth(50, 9) = c.word;
      depth(49, 9) = c.left;
      draw->op.blit_sprite_depth(50, 9, d, palette.data(), s.sprite());
      EXPECT_EQ(frame(50, 9), c.drawn ? 0x5555 : 0x1111);
      EXPECT_EQ(depth(50, 9), c.word) << "a depth test never writes the depth layer";
    }
  }
}

// The depth-tested blits over a depth layer of ground, a nearer object and ties:
// every kind of run (literal, repeat, 50 %) is hidden where the object lies and
// drawn by its rule elsewhere, also when clipped one column short.
TEST_F(Sprites, DepthTestedRunsOfEveryKindHideBehindANearerObject) {
  const uint16_t* pal = palette.data();
  const uint32_t* apal = alpha;
  const int d = 200;
  const uint16_t D = uint16_t((d + 0x440) * 32);
  const struct {
    const char* name;
    uint8_t format;
    std::function<void(int, int, const RLE_SPRITE*)> draw;
    PixelRule rule;
  } ops[] = {
      {"31 blit_sprite_depth", RLE_TAG_OPAQUE,
       [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_depth(x, y, d, pal, s); },
       [&](uint8_t, uint16_t v, uint16_t, int, int) { return palette[v]; }},
      {"32 blit_sprite_blend_depth", RLE_TAG_BLEND,
       [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_blend_depth(x, y, d, pal, s); },
       [&](uint8_t cover, uint16_t v, uint16_t before, int, int) {
         return cover == RLE_COVER_HALF ? mean(palette[v], before) : palette[v];
       }},
      {"34 blit_sprite_alpha_depth", RLE_TAG_ALPHA,
       [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_alpha_depth(x, y, d, apal, s); },
       [&](uint8_t, uint16_t v, uint16_t before, int, int) {
         int level = int(alpha[v] >> 19);
         return level == 31 ? before : uint16_t(scaled(before, level) + (alpha[v] & 0xFFFF));
       }},
      {"36 blit_sprite_add_depth", RLE_TAG_OPAQUE,
       [&](int x, int y, const RLE_SPRITE* s) { draw->op.blit_sprite_add_depth(x, y, d, pal, s); },
       [&](uint8_t, uint16_t v, uint16_t before, int, int) {
         uint16_t c = palette[v];
         return rgb(std::min(31, red(c) + red(before)), std::min(63, green(c) + green(before)),
                    std::min(31, blue(c) + blue(before)));
       }},
  };
  // The object: columns 4 to 24 of the sprite (repeat bands and literals), rows 2 to 8;
  // ties with a lower left neighbour (drawn) and an equal one (hidden) on row 10.
  auto word_at = [&](int sx, int sy, int y) -> uint16_t {
    // The object covers 21 x 7 sprite positions and hides them whatever their neighbours hold. On
    // row 10, column 6 has ground to its left and is drawn, while columns 7 to 30 each have an
    // equal word to their left and are hidden.
    if (sx >= 4 && sx <= 24 && sy >= 2 && sy <= 8) return uint16_t(D + 32);
    if (sy == 10 && sx >= 6 && sx <= 30) return D;
    return uint16_t(y * 32);
  };
  for (const auto& op : ops) {
    TestSprite s = make_sprite(rle_encode(test_picture(40, 14, -10, -4), op.format));
    for (int right : {39, 38}) {
      SCOPED_TRACE(std::string(op.name) + ", clip right at sprite column " + std::to_string(right));
      const int x = 100, y = 100, left = x - 10, top = y - 4;
      set_clip(0, 0, left + right, SCREEN_HEIGHT - 1);
      Box box = around(s, x, y);
      paint(box);
      for (int py = box.y0; py <= box.y1; ++py) {
        for (int px = box.x0; px <= box.x1; ++px) depth(px, py) = word_at(px - left, py - top, py);
      }
      const std::vector<uint16_t> before = capture(draw->frame, box);
      const std::vector<uint16_t> depth_before = capture(draw->depth, box);
      op.draw(x, y, s.sprite());
      size_t k = 0;
      int wrong = 0, hidden = 0;
      for (int py = box.y0; py <= box.y1; ++py) {
        for (int px = box.x0; px <= box.x1; ++px, ++k) {
          uint16_t want = before[k];
          int sx = px - left, sy = py - top;
          if (px <= draw->clip_right && sx >= 0 && sy >= 0 && sx < 40 && sy < 14 &&
              s.planes.cover_at(sx, sy) != RLE_COVER_NONE) {
            // The prediction puts the pixel's own word in the high half and its left neighbour in
            // the low half. One comparison with D in both halves then covers both steps of the
            // depth test, and full equality hides the pixel.
            uint32_t pair = uint32_t(depth(px, py)) << 16 | depth(px - 1, py);
            if (pair < (uint32_t(D) << 16 | D)) {
              want = op.rule(s.planes.cover_at(sx, sy), s.planes.value_at(sx, sy), before[k], px, py);
            } else {
              ++hidden;
            }
          }
          if (frame(px, py) != want && ++wrong <= 5) {
            ADD_FAILURE() << "pixel (" << px << ", " << py << ") holds " << frame(px, py) << ", expected " << want;
          }
        }
      }
      EXPECT_GT(hidden, 100) << "the object hides a good part of the sprite";
      EXPECT_EQ(capture(draw->depth, box), depth_before);
      clear(box);
    }
  }
}

TEST_F(Sprites, DepthTestAtTheLayersFirstWordReadsZeroBeforeIt) {
  // Pixel (0, 0) at origin 0 is the depth layer's first word; the word before it is
  // the background buffer's last spare byte pair, which stays 0.
  palette[1] = 0x5555;
  const uint16_t D = uint16_t((5 + 0x440) * 32);
  // The word equals D, so this is a tie, and the pixel appears only if the word before it in
  // memory is lower than 1093 * 32 = 34976.
  depth(0, 0) = D;
  TestSprite s = row_sprite(RLE_OPAQUE, {0x01, 1}, 1);
  draw->op.blit_sprite_depth(0, 0, 5, palette.data(), s.sprite());
  EXPECT_EQ(frame(0, 0), 0x5555);
}

TEST_F(Sprites, ObjectsInFrontOfAllGroundAndBehindHigherObjects) {
  palette[1] = 0x5555;
  TestSprite s = row_sprite(RLE_OPAQUE, {0x01, 1}, 1);
  for (int d = -64; d <= 959; ++d) {
    SCOPED_TRACE(d);
    // -64 gives 1024 * 32 = 0x8000 and 959 gives 2047 * 32 = 0xFFE0, so objects in this range have
    // the top bit set, while ground words of rows below 1024 do not. Shifting right by 5 and
    // masking with 0x3FF drops that bit and leaves d + 64, from which d follows.
    const uint16_t D = uint16_t((d + 0x440) * 32);
    // Ground at the lowest and the highest screen row.
    for (int y : {0, SCREEN_HEIGHT - 1}) {
      frame(7, y) = 0;
      depth(6, y) = depth(7, y) = uint16_t(y * 32);
      draw->op.blit_sprite_depth(7, y, d, palette.data(), s.sprite());
      EXPECT_EQ(frame(7, y), 0x5555);
    }
    // An object one depth step nearer hides it (there is none nearer than 959), one
    // step farther does not.
    frame(7, 50) = 0;
    // At 959 the sum D + 32 is 65536, which becomes 0 in 16 bits and would stand for ground, not
    // for a nearer object.
    if (d < 959) {
      depth(7, 50) = uint16_t(D + 32);
      draw->op.blit_sprite_depth(7, 50, d, palette.data(), s.sprite());
      EXPECT_EQ(frame(7, 50), 0);
    }
    depth(7, 50) = uint16_t(D - 32);
    draw->op.blit_sprite_depth(7, 50, d, palette.data(), s.sprite());
    EXPECT_EQ(frame(7, 50), 0x5555);
    // The game reads d back from the word.
    EXPECT_EQ(((D >> 5) & 0x3FF) - 64, d);
  }
}

TEST_F(Sprites, CheckerboardShowsEverySecondPixelBehindAnObjectAndAllInFront) {
  RleImage image;
  image.width = 12;
  image.height = 6;
  // The sprite is solid, so gaps in the drawn picture can only come from the checkerboard.
  image.index.assign(72, 1);
  image.mask.assign(72, 0);
  TestSprite s = make_sprite(rle_encode(image, RLE_TAG_BLEND));
  palette[1] = 0x5555;
  for (int32_t origin : {0, origin_at(3, 7), origin_at(SCREEN_HEIGHT - 2, 4)}) {
    for (bool behind : {true, false}) {
      SCOPED_TRACE("origin " + std::to_string(origin) + (behind ? ", behind" : ", in front"));
      set_origin(origin);
      for (int y = 9; y < 15; ++y) {
        // Column 19 lies left of the sprite but is set as well, because the depth comparison can
        // take in the word to the left of column 20.
        for (int x = 19; x < 32; ++x) {
          frame(x, y) = 0;
          depth(x, y) = behind ? uint16_t(0xFFE0) : uint16_t(y * 32);
        }
      }
      draw->op.blit_sprite_blend_depth_checker(20, 9, 10, palette.data(), s.sprite());
      // The pattern follows the column in ring memory, not the one on the screen, while rows count
      // from the screen's top. Pixel (20, 9) sums to 29 at origin 0 and is hidden behind the
      // object; with origin column 7 it sums to 36 and is shown. A test for fixed screen columns
      // would fail at odd origins.
      int column = (origin / 2) % SCREEN_WIDTH;
      for (int y = 9; y < 15; ++y) {
        for (int x = 20; x < 32; ++x) {
          bool shown = !behind || (x + y + column) % 2 == 0;
          EXPECT_EQ(frame(x, y), shown ? 0x5555 : 0) << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(Sprites, ShadowsShadeGroundOnceUntilTheFlagIsCleared) {
  TestSprite s = row_sprite(RLE_SHADOW, {0x04}, 4);
  const uint16_t white = 0xFFFF;
  for (int x = 0; x < 4; ++x) frame(x + 40, 30) = white;
  depth(40, 30) = 30 * 32;             // ground
  depth(41, 30) = 0x8000 | 30 * 32;    // an object
  depth(42, 30) = 30 * 32 | 2;         // ground already flagged for the background
  depth(43, 30) = 30 * 32 | 1;

  // Only column 40 is ground without a flag, so it alone is shaded. The third argument, 4, is the
  // flag then set in its depth word, which keeps overlapping shadows from darkening a pixel twice.
  draw->op.blit_shadow(40, 30, 4, s.sprite());
  // The mask clears the lowest bit of each channel, so that the shift cannot push it into the
  // channel below. White goes from 0xFFFF to 0x7BEF and, with 0x0085 added, to 0x7C74.
  const uint16_t once = uint16_t(((white & 0xF7DE) >> 1) + 0x0085);
  EXPECT_EQ(frame(40, 30), once);
  EXPECT_EQ(depth(40, 30), 30 * 32 | 4);
  for (int x = 41; x < 44; ++x) EXPECT_EQ(frame(x, 30), white) << x;

  draw->op.blit_shadow(40, 30, 4, s.sprite());
  EXPECT_EQ(frame(40, 30), once) << "a flagged pixel is not shaded again";

  draw->op.clear_depth_flag(40, 30, 4, 1);
  EXPECT_EQ(depth(40, 30), 30 * 32);
  EXPECT_EQ(depth(42, 30), 30 * 32 | 2) << "only flag bit 2 is cleared";
  draw->op.blit_shadow(40, 30, 4, s.sprite());
  EXPECT_EQ(frame(40, 30), uint16_t(((once & 0xF7DE) >> 1) + 0x0085));
}

TEST_F(Sprites, BackgroundShadowsUseTheBackgroundLayerAndTheOneDepthLayer) {
  TestSprite s = row_sprite(RLE_SHADOW, {0x02}, 2);
  back(5, 5) = back(6, 5) = 0xFFFF;
  frame(5, 5) = frame(6, 5) = 0xFFFF;
  depth(5, 5) = 5 * 32;
  depth(6, 5) = 0x8000;
  // The flag here is 2 and goes into the same depth layer that the frame's shadows use.
  // blit_shadow therefore skips a pixel marked here, as the test above shows for column 42.
  draw->op.blit_shadow_back(5, 5, 2, s.sprite());
  EXPECT_EQ(back(5, 5), uint16_t(((0xFFFF & 0xF7DE) >> 1) + 0x0085));
  EXPECT_EQ(back(6, 5), 0xFFFF);
  EXPECT_EQ(depth(5, 5), 5 * 32 | 2);
  EXPECT_EQ(frame(5, 5), 0xFFFF);
}

TEST_F(Sprites, BackgroundObjectsWriteTheirDepthAndFallIntoMarkedShadow) {
  const int d = 42;
  const uint16_t D = uint16_t((d + 0x440) * 32);
  const uint16_t colour = rgb(30, 60, 30);
  const uint16_t in_shadow = uint16_t(rgb(15, 30, 15) + 0x0085);
  palette[1] = colour;
  // The fixed0 operation takes no palette and reads table 0, which gets the same colour so that
  // one set of expectations serves the three operations.
  draw->fixed_tables[0][1] = colour;
  TestSprite opaque = row_sprite(RLE_OPAQUE, {0x03, 1, 1, 1}, 3);
  TestSprite blend = row_sprite(RLE_BLEND, {0x83, 1}, 3);
  const struct {
    const char* name;
    std::function<void()> blit;
    // When true, a pixel marked with flag 2 is drawn in shadow and the new word is D plus the old
    // flags 0 and 1: 4 * 32 | 5 becomes D | 1. When false, the word becomes plain D and the marked
    // pixel gets the full colour.
    bool keeps_flags;   // flags 0-1 kept and shadow drawn, or the word replaced
  } cases[] = {
      {"blit_object_back", [&] { draw->op.blit_object_back(10, 4, d, palette.data(), opaque.sprite()); }, true},
      {"blit_object_blend_back_fixed0", [&] { draw->op.blit_object_blend_back_fixed0(10, 4, d, blend.sprite()); }, true},
      {"blit_object_blend_back", [&] { draw->op.blit_object_blend_back(10, 4, d, palette.data(), blend.sprite()); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    depth(10, 4) = 4 * 32;        // plain ground
    depth(11, 4) = 4 * 32 | 2;    // marked for background shadow
    depth(12, 4) = 4 * 32 | 5;    // flags 0 and 2
    c.blit();
    if (c.keeps_flags) {
      EXPECT_EQ(back(10, 4), colour);
      EXPECT_EQ(back(11, 4), in_shadow);
      EXPECT_EQ(back(12, 4), colour);
      EXPECT_EQ(depth(10, 4), D);
      EXPECT_EQ(depth(11, 4), D | 2);
      EXPECT_EQ(depth(12, 4), D | 1) << "flag bit 2 is cleared, bit 0 kept";
    } else {
      for (int x = 10; x < 13; ++x) {
        EXPECT_EQ(back(x, 4), colour);
        EXPECT_EQ(depth(x, 4), D);
      }
    }
    EXPECT_EQ(frame(10, 4), 0);
  }
}

TEST_F(Sprites, FixedTableSlotsDrawWithTheirTables) {
  TestSprite s = row_sprite(RLE_BLEND, {0x81, 3}, 1);
  // The two tables give index 3 different colours, and both draws hit the same pixel, so the
  // second check also shows that the later draw replaced the first.
  draw->fixed_tables[1][3] = 0x1111;
  draw->fixed_tables[2][3] = 0x2222;
  draw->op.blit_sprite_blend_back_fixed1(1, 1, s.sprite());
  EXPECT_EQ(back(1, 1), 0x1111);
  draw->op.blit_sprite_blend_back_fixed2(1, 1, s.sprite());
  EXPECT_EQ(back(1, 1), 0x2222);
}

TEST_F(Sprites, ASpriteStraddlingTheWrapLandsAtTheRingsEndAndStart) {
  // Rows 0-2 of the sprite before the wrap, 3-5 after it; the origin's column puts
  // the straddling row partly into the spare row.
  set_origin(origin_at(SCREEN_HEIGHT - 13, 20));
  ASSERT_EQ(draw->ring_rows, 13);
  RleImage image = test_picture(SCREEN_WIDTH, 6, 0, 0, 3);
  TestSprite s = make_sprite(rle_encode(image, RLE_TAG_OPAQUE));
  draw->op.blit_sprite(0, 10, palette.data(), s.sprite());
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      uint16_t want = s.planes.cover_at(x, y) ? palette[s.planes.value_at(x, y)] : 0;
      // Raw memory: row 12 (the straddling row) runs from the ring's last row into the spare row.
      int64_t offset = origin_at(SCREEN_HEIGHT - 13, 20) / 2 + int64_t(10 + y) * SCREEN_WIDTH + x;
      // Row 12 is not folded back: it starts 20 words into the ring's last row, so its last 20
      // columns run past the ring's end into the spare row. From row 13 on the ring's length is
      // subtracted, which puts the start of row 13 at word 20.
      if (10 + y >= 13) offset -= SCREEN_WIDTH * SCREEN_HEIGHT;
      ASSERT_EQ(draw->frame[offset], want) << x << ", " << y;
    }
  }
}

}  // namespace
