// The sprite codec: round trips of every format, the runs it writes, and the
// malformed sprites the decoder refuses.
#include <gtest/gtest.h>

#include <string>

#include "tools/rle/rle_codec.h"

namespace {

// Builds a repeatable picture for the round trips: the same size, transparent index and seed give
// the same pixels, so a failure can be reproduced. The offsets follow the size so that both signs
// are tried: 300 x 5 gives dx -150 and dy -2, while 1 x 1 gives dx 0 and dy 2.
RleImage random_image(int width, int height, int transparent, uint32_t seed) {
  RleImage image;
  image.width = width;
  image.height = height;
  image.dx = int16_t(-width / 2);
  image.dy = int16_t(3 - height);
  image.transparent = transparent;
  for (int i = 0; i < width * height; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 18 of the draw choose the kind and bits 24 to 31 give the noise, so the two share
    // no bits. With transparent -1, kinds 3 and 4 write an ordinary index 0.
    int kind = (seed >> 16) % 8;
    // Long equal stretches, transparent stretches and noise.
    uint8_t v = kind < 3 ? uint8_t(i / 37) : kind < 5 ? uint8_t(transparent < 0 ? 0 : transparent)
                                                      : uint8_t(seed >> 24);
    image.index.push_back(v);
    image.mask.push_back(uint8_t((i / 5 + (seed >> 29)) % 3 == 0));
  }
  return image;
}

// What the decoder must give back for a pixel of the picture.
uint8_t expected_cover(const RleImage& image, uint8_t format, size_t i) {
  // The order of the tests matters. A shadow looks at its mask alone, whatever the index, and a
  // transparent pixel of a blend stays empty even where the mask is set. RLE_TAG_ALPHA falls
  // through to the index test, so the mask has no effect on it.
  if (format == RLE_TAG_SHADOW) return image.mask[i] ? RLE_COVER_SHADE : RLE_COVER_NONE;
  if (image.transparent >= 0 && image.index[i] == image.transparent) return RLE_COVER_NONE;
  if (format == RLE_TAG_BLEND && image.mask[i]) return RLE_COVER_HALF;
  return RLE_COVER_OPAQUE;
}

TEST(RleCodec, EveryFormatRoundTrips) {
  // Rows of 300 and 1000 pixels are wider than the 127 or 63 pixels one run can hold; 1 x 1 is the
  // smallest picture.
  const int sizes[][2] = {{1, 1}, {7, 3}, {64, 9}, {300, 5}, {1000, 2}};
  for (uint8_t format : {RLE_TAG_OPAQUE, RLE_TAG_BLEND, RLE_TAG_SHADOW, RLE_TAG_ALPHA}) {
    for (int transparent : {0, 17, -1}) {
      for (const auto& size : sizes) {
        SCOPED_TRACE("format " + std::to_string(format) + ", transparent " + std::to_string(transparent) + ", " +
                     std::to_string(size[0]) + " x " + std::to_string(size[1]));
        RleImage image = random_image(size[0], size[1], transparent, uint32_t(size[0] * 31 + transparent));
        std::vector<uint8_t> bytes = rle_encode(image, format);
        ASSERT_FALSE(bytes.empty());
        RleDecoded out;
        size_t used = 0;
        ASSERT_TRUE(rle_decode(bytes.data(), bytes.size(), out, false, &used));
        // The decoder must consume the whole sprite; a smaller count would mean that the encoder
        // wrote bytes nobody reads.
        EXPECT_EQ(used, bytes.size());
        EXPECT_EQ(out.format, format);
        EXPECT_EQ(out.dx, image.dx);
        EXPECT_EQ(out.dy, image.dy);
        ASSERT_EQ(out.width, image.width);
        ASSERT_EQ(out.height, image.height);
        for (size_t i = 0; i < image.index.size(); ++i) {
          uint8_t cover = expected_cover(image, format, i);
          ASSERT_EQ(out.cover[i], cover) << i;
          // The index is compared only where the pixel shows it; for empty and shaded pixels the
          // cover alone counts.
          if (cover == RLE_COVER_OPAQUE || cover == RLE_COVER_HALF) {
            ASSERT_EQ(out.value[i], image.index[i]) << i;
          }
        }
      }
    }
  }
}

TEST(RleCodec, DirectColoursRoundTripWithTheKeyTransparent) {
  std::vector<uint16_t> colours;
  // Every 50 pixels hold 10 of the key, 20 of one colour and 20 that change from pixel to pixel.
  // The largest colour, 599 x 91 = 54509, still fits 16 bits.
  for (int i = 0; i < 200 * 3; ++i) colours.push_back(i % 50 < 10 ? RLE_DIRECT_KEY : i % 50 < 30 ? 0x1234 : i * 91);
  std::vector<uint8_t> bytes = rle_encode_direct(200, 3, 1, 2, colours);
  RleDecoded out;
  ASSERT_TRUE(rle_decode(bytes.data(), bytes.size(), out, true));
  for (size_t i = 0; i < colours.size(); ++i) {
    bool clear = colours[i] == RLE_DIRECT_KEY;
    ASSERT_EQ(out.cover[i], clear ? RLE_COVER_NONE : RLE_COVER_OPAQUE) << i;
    if (!clear) {
      ASSERT_EQ(out.value[i], colours[i]) << i;
    }
  }
}

TEST(RleCodec, RowsUseTheShortestRunsTheCodingsAllow) {
  RleImage image;
  image.width = 10;
  image.height = 1;
  image.index = {5, 5, 5, 5, 0, 9, 0, 0, 0, 0};
  image.mask.assign(10, 0);
  // A repeat of 4, a transparent repeat, a literal; the trailing transparency is left out.
  std::vector<uint8_t> a1 = rle_encode(image, RLE_TAG_OPAQUE);
  // The 9 bytes skipped are the header, with the format tag last. The row then starts with its
  // length in two bytes, low byte first: 6 for the three pairs of code and index.
  EXPECT_EQ(std::vector<uint8_t>(a1.begin() + 9, a1.end()), (std::vector<uint8_t>{6, 0, 0x84, 5, 0x81, 0, 0x01, 9}));
  // 0xA2: the same with a skip; index 0 opaque when nothing is transparent.
  std::vector<uint8_t> a2 = rle_encode(image, RLE_TAG_BLEND);
  EXPECT_EQ(std::vector<uint8_t>(a2.begin() + 9, a2.end()), (std::vector<uint8_t>{5, 0, 0x84, 5, 0xC1, 0x01, 9}));
  image.transparent = -1;
  std::vector<uint8_t> opaque_zero = rle_encode(image, RLE_TAG_OPAQUE);
  EXPECT_EQ(std::vector<uint8_t>(opaque_zero.begin() + 9, opaque_zero.end()),
            (std::vector<uint8_t>{9, 0, 0x84, 5, 0x06, 0, 9, 0, 0, 0, 0}));
  // Runs longer than a code holds are split: 127 for 0xA1, 63 for 0xA2.
  image.width = 300;
  image.index.assign(300, 4);
  image.mask.assign(300, 0);
  std::vector<uint8_t> long_a1 = rle_encode(image, RLE_TAG_OPAQUE);
  // 300 = 127 + 127 + 46, and a repeat sets bit 7 of its count, so 46 becomes 0xAE.
  EXPECT_EQ(std::vector<uint8_t>(long_a1.begin() + 9, long_a1.end()),
            (std::vector<uint8_t>{6, 0, 0xFF, 4, 0xFF, 4, 0xAE, 4}));
  std::vector<uint8_t> long_a2 = rle_encode(image, RLE_TAG_BLEND);
  // 300 = 4 x 63 + 48, so five repeats of two bytes follow the header and the row length.
  EXPECT_EQ(long_a2.size(), 9u + 2u + 5u * 2u);
}

TEST(RleCodec, EncoderRefusesPicturesThatDoNotFit) {
  RleImage none;
  EXPECT_TRUE(rle_encode(none, RLE_TAG_OPAQUE).empty()) << "no width";
  RleImage wrong = random_image(4, 4, 0, 1);
  wrong.index.pop_back();
  EXPECT_TRUE(rle_encode(wrong, RLE_TAG_OPAQUE).empty()) << "index plane too short";
  RleImage no_mask = random_image(4, 4, 0, 1);
  no_mask.mask.clear();
  EXPECT_TRUE(rle_encode(no_mask, RLE_TAG_SHADOW).empty()) << "a shadow needs its mask";
  EXPECT_FALSE(rle_encode(no_mask, RLE_TAG_BLEND).empty()) << "a blend without a mask is opaque";
  EXPECT_TRUE(rle_encode_direct(2, 2, 0, 0, {1, 2, 3}).empty());
}

TEST(RleCodec, DecoderRefusesMalformedSprites) {
  const struct {
    const char* name;
    // Apart from the first, which ends before its tag, each case has 4 offset bytes, the width 3,
    // the height, the tag, and then a length and codes for the row. The last one repeats 3 pixels
    // and adds 2 more, 5 in a row of 3.
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"header cut short", {0, 0, 0, 0, 3, 0, 1, 0}},
      {"row missing", {0, 0, 0, 0, 3, 0, 2, 0, 0xA1, 2, 0, 0x81, 1}},
      {"row past the data", {0, 0, 0, 0, 3, 0, 1, 0, 0xA1, 5, 0, 0x81, 1}},
      {"run of 0", {0, 0, 0, 0, 3, 0, 1, 0, 0xA1, 1, 0, 0x00}},
      {"0xA2 skip of 0", {0, 0, 0, 0, 3, 0, 1, 0, 0xA2, 1, 0, 0xC0}},
      {"literal data past the row", {0, 0, 0, 0, 3, 0, 1, 0, 0xA1, 2, 0, 0x03, 1}},
      {"runs past the width", {0, 0, 0, 0, 3, 0, 1, 0, 0xA3, 2, 0, 0x83, 0x02}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RleDecoded out;
    EXPECT_FALSE(rle_decode(c.bytes.data(), c.bytes.size(), out));
  }
}

}  // namespace
