// Sprites into memory images: dispatch by format tag, the target's clip and pitch,
// the faded form, and the shape stamped into a byte map.
#include <functional>
#include <string>

#include "tests/renderer/draw_fixture.h"

namespace {

constexpr uint16_t GUARD = 0xBEEF;

// Each test draws into a 64 by 32 image through one target whose clip is smaller than the image,
// so a stray write on any side lands on a known pixel.
class Targets : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    palette = test_palette();
    // Colour sits in the low 16 bits and the level, 0 to 31, from bit 19 up: entry 9 holds rgb(1,
    // 1, 1) at level 9.
    for (int i = 0; i < 256; ++i) alpha[i] = uint32_t(rgb(i % 4, i % 8, i % 4)) | uint32_t(i % 32) << 19;
    image.assign(size_t(kPitch) * kRows, 0);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint16_t(i * 0x9E37 | 0x8000);   // top bits set
    // Clip edges are inclusive: columns 10 to 49, rows 5 to 24. The target points into the
    // vector's storage, so the image must not be resized after this.
    target = BLIT_TARGET{image.data(), kPitch, 10, 5, 49, 24};
  }

  // The mask drops each channel's lowest bit so the shift cannot leak it into the channel below.
  // 0xFFFF becomes 0x7BEF, then 0x7C74 after the addition.
  static uint16_t shadowed(uint16_t p) { return uint16_t(((p & 0xF7DE) >> 1) + 0x0085); }
  // Division truncates per channel: 31 at k = 31 gives 30, so even the highest level darkens
  // slightly.
  static uint16_t scaled(uint16_t p, int k) { return rgb(red(p) * k / 32, green(p) * k / 32, blue(p) * k / 32); }

  // The image holds the decoded sprite inside the target's clip and what it held
  // before everywhere else.
  void expect_image(const std::vector<uint16_t>& before, const TestSprite& s, int x, int y,
                    const std::function<uint16_t(uint8_t, uint16_t, uint16_t)>& rule) {
    int wrong = 0;
    for (int py = 0; py < kRows; ++py) {
      for (int px = 0; px < kPitch; ++px) {
        size_t i = size_t(py) * kPitch + px;
        uint16_t want = before[i];
        // Maps the image pixel back to the sprite. With x = 15 and dx = -10, the sprite starts at
        // column 5, and clip column 10 shows its column 5.
        int sx = px - x - s.planes.dx, sy = py - y - s.planes.dy;
        bool in_clip = px >= target.clip_left && px <= target.clip_right && py >= target.clip_top &&
                       py <= target.clip_bottom;
        if (in_clip && sx >= 0 && sy >= 0 && sx < s.planes.width && sy < s.planes.height &&
            s.planes.cover_at(sx, sy) != RLE_COVER_NONE) {
          want = rule(s.planes.cover_at(sx, sy), s.planes.value_at(sx, sy), before[i]);
        }
        // Counts every mismatch but reports only the first five, so a wholly wrong blit doesn't
        // flood the log.
        if (image[i] != want && ++wrong <= 5) ADD_FAILURE() << px << ", " << py;
      }
    }
  }

  static constexpr int kPitch = 64, kRows = 32;
  std::vector<uint16_t> palette;
  uint32_t alpha[256];
  std::vector<uint16_t> image;
  BLIT_TARGET target;
};

TEST_F(Targets, BlitSpriteToDrawsByTheFormatTagInsideTheTargetsClip) {
  auto retag = [](std::vector<uint8_t> bytes, uint8_t tag) {
    // Byte 8 of the encoded sprite is its format tag; the copy taken by value leaves the pixel
    // data unchanged.
    bytes[8] = tag;
    return bytes;
  };
  RleImage picture = test_picture(40, 14, -10, -4, 3);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    // Untyped because the table depends on the tag: 16-bit colours, 32-bit alpha entries, or null
    // for the shadow, whose rule ignores the sprite's values.
    const void* palette;
    std::function<uint16_t(uint8_t, uint16_t, uint16_t)> rule;
  } cases[] = {
      {"0xA1", rle_encode(picture, RLE_TAG_OPAQUE), palette.data(),
       [&](uint8_t, uint16_t v, uint16_t) { return palette[v]; }},
      {"0xA5 as 0xA1", retag(rle_encode(picture, RLE_TAG_OPAQUE), 0xA5), palette.data(),
       [&](uint8_t, uint16_t v, uint16_t) { return palette[v]; }},
      {"0xA2", rle_encode(picture, RLE_TAG_BLEND), palette.data(),
       [&](uint8_t cover, uint16_t v, uint16_t p) {
         uint16_t c = palette[v];
         return cover == RLE_COVER_HALF ? rgb((red(c) + red(p)) / 2, (green(c) + green(p)) / 2, (blue(c) + blue(p)) / 2)
                                        : c;
       }},
      {"0xA3 halves every covered pixel", rle_encode(picture, RLE_TAG_SHADOW), nullptr,
       [&](uint8_t, uint16_t, uint16_t p) { return shadowed(p); }},
      {"0xA9 without a depth test", rle_encode(picture, RLE_TAG_ALPHA), alpha,
       [&](uint8_t, uint16_t v, uint16_t p) {
         int level = int(alpha[v] >> 19);
         // Level 31 keeps the background and ignores the entry's colour, although entry 31 holds a
         // nonzero one.
         return level == 31 ? p : uint16_t(scaled(p, level) + (alpha[v] & 0xFFFF));
       }},
  };
  // Hot spots that cut the sprite at the clip's left and top, right and bottom, and none.
  const int spots[][2] = {{15, 5}, {50, 28}, {30, 12}, {-40, 10}};
  for (const auto& c : cases) {
    TestSprite s = make_sprite(c.bytes);
    for (const auto& spot : spots) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(spot[0]) + ", " + std::to_string(spot[1]));
      // The image isn't reset between draws, so the snapshot must be taken before each blit;
      // blending rules read their background from it.
      std::vector<uint16_t> before = image;
      draw->op.blit_sprite_to(spot[0], spot[1], s.sprite(), c.palette, &target);
      expect_image(before, s, spot[0], spot[1], c.rule);
    }
  }
}

TEST_F(Targets, FadedToCrossFadesInsideTheTarget) {
  TestSprite s = make_sprite(rle_encode(test_picture(40, 14, -10, -4, 3), RLE_TAG_OPAQUE));
  for (int level : {0, 9, 31}) {
    SCOPED_TRACE(level);
    std::vector<uint16_t> before = image;
    draw->op.blit_sprite_faded_to(20, 10, level, palette.data(), s.sprite(), &target);
    expect_image(before, s, 20, 10, [&](uint8_t, uint16_t v, uint16_t p) {
      // The weights add up to 31 of 32, so the two packed colours can be summed without a carry
      // between channels. Level 0 is nearly all sprite, level 31 background only.
      return uint16_t(scaled(p, level) + scaled(palette[v], 31 - level));
    });
  }
  EXPECT_EQ(draw->frame[0], 0) << "targets leave the layers alone";
}

TEST_F(Targets, MaskToStampsOpaquePixelsWithinANarrowerClipOnly) {
  std::vector<uint8_t> map(size_t(kPitch) * kRows, 0xEE);
  TestSprite s = make_sprite(rle_encode(test_picture(40, 14, -10, -4, 3), RLE_TAG_OPAQUE));
  for (const auto& spot : {std::pair{15, 5}, std::pair{50, 28}, std::pair{30, 12}}) {
    // Refilled for each spot, so stamps from the previous position can't hide a missing or extra
    // write.
    std::fill(map.begin(), map.end(), 0xEE);
    draw->op.blit_sprite_mask_to(spot.first, spot.second, s.sprite(), 0x1234, &target, map.data());
    for (int py = 0; py < kRows; ++py) {
      for (int px = 0; px < kPitch; ++px) {
        int sx = px - spot.first + 10, sy = py - spot.second + 4;
        bool in_clip = px >= 10 && px <= 49 && py >= 5 && py <= 24;
        bool opaque = in_clip && sx >= 0 && sy >= 0 && sx < 40 && sy < 14 && s.planes.cover_at(sx, sy);
        // A map entry is one byte, so only the low byte of 0x1234 is expected.
        ASSERT_EQ(map[size_t(py) * kPitch + px], opaque ? 0x34 : 0xEE) << px << ", " << py;
      }
    }
  }
  EXPECT_EQ(image[0], uint16_t(0x8000)) << "the target's own image is not used";
}

TEST_F(Targets, MaskToLeavesTheByteAfterALiteralFollowedByATransparentRepeat) {
  std::vector<uint8_t> map(size_t(kPitch) * kRows, 0xEE);
  // A literal of index 0, a transparent repeat of 2, a literal of 5, a repeat of 7.
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 5, 0, 1, 0, RLE_OPAQUE, 7, 0, 0x01, 0x00, 0x82, 0x00, 0x01, 5, 0x81, 7};
  draw->op.blit_sprite_mask_to(20, 10, reinterpret_cast<const RLE_SPRITE*>(bytes.data()), 9, &target, map.data());
  const uint8_t* row = map.data() + 10 * kPitch + 20;
  // Index 0 counts as opaque in a literal, so it's stamped; only the repeat of 0 leaves the map
  // alone.
  EXPECT_EQ(row[0], 9);
  EXPECT_EQ(row[1], 0xEE);
  EXPECT_EQ(row[2], 0xEE);
  EXPECT_EQ(row[3], 9);
  EXPECT_EQ(row[4], 9);
  // One past the sprite's width: the last repeat must stop after a single pixel.
  EXPECT_EQ(row[5], 0xEE);
}

}  // namespace
