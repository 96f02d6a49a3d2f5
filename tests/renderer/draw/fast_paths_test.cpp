// The fast drawing paths against the plain bodies beside them, bit for bit, over
// tables of random cases: clips, ring origins that wrap, both pixel formats, both
// fog destinations, and depth layers of ground, objects and flagged pixels.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/renderer/draw_fixture.h"
#include "renderer/draw/fog.h"
#include "renderer/draw/sprites.h"
#include "renderer/draw/terrain.h"

namespace {

struct Format {
  const char* name;
  uint32_t red, green, blue;
};
const Format kFormats[] = {{"565", 0xF800, 0x07E0, 0x001F}, {"555", 0x7C00, 0x03E0, 0x001F}};

class FastPaths : public DrawTest {
 protected:
  std::mt19937 rng{20261219};
  int random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  // Pixel (0, 0) somewhere in the ring, mostly so that the screen wraps.
  void random_origin() {
    int row = random(0, 3) == 0 ? 0 : random(1, SCREEN_HEIGHT - 1);
    set_origin(origin_at(row, random(0, SCREEN_WIDTH / 2 - 1) * 2));
  }
  void random_clip() {
    int left = random(0, 300), top = random(0, 200);
    set_clip(left, top, random(left, SCREEN_WIDTH - 1), random(top, SCREEN_HEIGHT - 1));
  }
  // Every word of the three layers random, the depth words ground, objects or
  // pixels flagged with any of the three flags.
  void random_layers() {
    for (size_t i = 0; i < LAYER_BYTES / 2; ++i) {
      draw->frame[i] = uint16_t(rng());
      draw->background[i] = uint16_t(rng());
      uint32_t r = rng();
      uint16_t word = uint16_t((r >> 8) % SCREEN_HEIGHT * 32);
      if ((r & 7) == 0) word = uint16_t(0x8000 | (r >> 12 & 0x7FE0));   // an object
      if ((r & 0x70) == 0) word |= uint16_t(1 << (r >> 20) % 3);        // a flag
      draw->depth[i] = word;
    }
  }

  struct Layers {
    std::vector<uint16_t> frame, background, depth;
    bool operator==(const Layers&) const = default;
  };
  Layers save() const {
    const size_t n = LAYER_BYTES / 2;
    return Layers{{draw->frame, draw->frame + n}, {draw->background, draw->background + n},
                  {draw->depth, draw->depth + n}};
  }
  void restore(const Layers& l) const {
    std::copy(l.frame.begin(), l.frame.end(), draw->frame);
    std::copy(l.background.begin(), l.background.end(), draw->background);
    std::copy(l.depth.begin(), l.depth.end(), draw->depth);
  }
  // The first word where two pictures of the layers differ, for the failure text.
  static std::string first_difference(const Layers& a, const Layers& b) {
    const std::vector<uint16_t>* pa[3] = {&a.frame, &a.background, &a.depth};
    const std::vector<uint16_t>* pb[3] = {&b.frame, &b.background, &b.depth};
    const char* names[3] = {"frame", "background", "depth"};
    for (int l = 0; l < 3; ++l) {
      for (size_t i = 0; i < pa[l]->size(); ++i) {
        if ((*pa[l])[i] != (*pb[l])[i]) {
          return std::string(names[l]) + " word " + std::to_string(i) + ": fast " + std::to_string((*pa[l])[i]) +
                 ", plain " + std::to_string((*pb[l])[i]);
        }
      }
    }
    return "";
  }

  // Runs fast and plain from the same layers and expects the same layers after.
  template <class Fast, class Plain>
  void expect_same(const std::string& what, Fast&& fast, Plain&& plain) {
    const Layers start = save();
    fast();
    const Layers by_fast = save();
    restore(start);
    plain();
    const Layers by_plain = save();
    EXPECT_TRUE(by_fast == by_plain) << what << ": " << first_difference(by_fast, by_plain);
  }
};

TEST_F(FastPaths, ShadowsShadeAndFlagAsThePlainBody) {
  for (const Format& f : kFormats) {
    draw->op.set_pixel_masks(f.red, f.green, f.blue);
    for (int round = 0; round < 10; ++round) {
      random_layers();
      random_origin();
      random_clip();
      const int width = random(1, 90), height = random(1, 40);
      RleImage image = test_picture(std::max(3, width), height, int16_t(-random(0, 40)), int16_t(-random(0, 20)),
                                    0, uint32_t(round + 1));
      for (size_t i = 0; i < image.mask.size(); ++i) image.mask[i] = image.index[i] != 0 || random(0, 3) == 0;
      TestSprite s = make_sprite(rle_encode(image, RLE_TAG_SHADOW));
      const int flag = random(0, 7);
      for (int spot = 0; spot < 6; ++spot) {
        int x = random(draw->clip_left - 60, draw->clip_right + 60);
        int y = random(draw->clip_top - 40, draw->clip_bottom + 40);
        std::string what = std::string(f.name) + " round " + std::to_string(round) + " at " + std::to_string(x) +
                           ", " + std::to_string(y);
        expect_same(what + " frame", [&] { draw->op.blit_shadow(x, y, flag, s.sprite()); },
                    [&] { plain::blit_shadow(x, y, flag, s.sprite()); });
        expect_same(what + " background", [&] { draw->op.blit_shadow_back(x, y, flag, s.sprite()); },
                    [&] { plain::blit_shadow_back(x, y, flag, s.sprite()); });
      }
    }
  }
}

TEST_F(FastPaths, OpaqueAndTranslucentBlitsDrawAsThePlainBody) {
  std::vector<uint16_t> palette = test_palette();
  // Another palette for the long 50 % runs, so that they fall on colours of their
  // own and not on the same picture drawn just before (a mean of equal colours
  // would hide any fault of the mean).
  std::vector<uint16_t> other(palette.rbegin(), palette.rend());
  for (uint16_t& c : other) c ^= 0x5A5A;
  for (int round = 0; round < 24; ++round) {
    // The 50 % runs' mean depends on the channels' low bits.
    const Format& f = kFormats[round % 2];
    draw->op.set_pixel_masks(f.red, f.green, f.blue);
    random_layers();
    random_origin();
    random_clip();
    const int d = round == 0 ? -64 : round == 1 ? 959 : random(-64, 959);
    // Ties: some words hold the sprite's own depth word.
    const uint16_t D = uint16_t((d + 0x440) * 32);
    for (size_t i = 0; i < LAYER_BYTES / 2; i += 1 + rng() % 5) draw->depth[i] = D;
    const int width = random(3, 100), height = random(1, 40);
    RleImage image = test_picture(width, height, int16_t(-random(0, 50)), int16_t(-random(0, 20)), round % 3,
                                  uint32_t(round + 7));
    TestSprite opaque = make_sprite(rle_encode(image, RLE_TAG_OPAQUE));
    TestSprite blend = make_sprite(rle_encode(image, RLE_TAG_BLEND));
    // 50 % runs from 1 to 40 pixels long, most of them eight or more.
    RleImage halves = image;
    const int stretch = random(1, 40);
    for (size_t i = 0; i < halves.mask.size(); ++i) {
      halves.mask[i] = uint8_t((int(i % size_t(width)) / stretch + int(i / size_t(width))) % 3 != 0);
    }
    TestSprite translucent = make_sprite(rle_encode(halves, RLE_TAG_BLEND));
    // Literal runs of every length from 1 to 60, as unit pictures are: noise
    // between transparent gaps.
    RleImage noise = image;
    const int period = random(2, 61);
    for (size_t i = 0; i < noise.index.size(); ++i) {
      const int column = int(i % size_t(width)), row = int(i / size_t(width));
      noise.index[i] = (column + 7 * row) % period == 0 ? uint8_t(round % 3) : uint8_t(3 + rng() % 250);
      noise.mask[i] = 0;
    }
    TestSprite literals = make_sprite(rle_encode(noise, RLE_TAG_BLEND));
    for (int spot = 0; spot < 6; ++spot) {
      int x = random(draw->clip_left - 60, draw->clip_right + 60);
      int y = random(draw->clip_top - 30, draw->clip_bottom + 30);
      std::string what = std::string(f.name) + " round " + std::to_string(round) + " at " + std::to_string(x) + ", " +
                         std::to_string(y);
      expect_same(what + " slot 31", [&] { draw->op.blit_sprite_depth(x, y, d, palette.data(), opaque.sprite()); },
                  [&] { plain::blit_sprite_depth(x, y, d, palette.data(), opaque.sprite()); });
      expect_same(what + " slot 32",
                  [&] { draw->op.blit_sprite_blend_depth(x, y, d, palette.data(), blend.sprite()); },
                  [&] { plain::blit_sprite_blend_depth(x, y, d, palette.data(), blend.sprite()); });
      expect_same(what + " slot 32, long literal runs",
                  [&] { draw->op.blit_sprite_blend_depth(x, y, d, other.data(), literals.sprite()); },
                  [&] { plain::blit_sprite_blend_depth(x, y, d, other.data(), literals.sprite()); });
      expect_same(what + " slot 30, long 50 % runs",
                  [&] { draw->op.blit_sprite_blend(x, y, other.data(), translucent.sprite()); },
                  [&] { plain::blit_sprite_blend(x, y, other.data(), translucent.sprite()); });
      expect_same(what + " slot 32, long 50 % runs",
                  [&] { draw->op.blit_sprite_blend_depth(x, y, d, other.data(), translucent.sprite()); },
                  [&] { plain::blit_sprite_blend_depth(x, y, d, other.data(), translucent.sprite()); });
    }
  }
}

TEST_F(FastPaths, AlphaBlitsDrawAsThePlainBody) {
  for (int round = 0; round < 24; ++round) {
    const Format& f = kFormats[round % 2];
    draw->op.set_pixel_masks(f.red, f.green, f.blue);
    random_layers();
    random_origin();
    random_clip();
    const int d = round == 0 ? -64 : round == 1 ? 959 : random(-64, 959);
    const uint16_t D = uint16_t((d + 0x440) * 32);
    for (size_t i = 0; i < LAYER_BYTES / 2; i += 1 + rng() % 5) draw->depth[i] = D;
    // Every level from 0 to 31, 31 more often (it leaves the pixel); the ignored
    // bits 16-18 set at random, and now and then a spare byte that is not 0.
    uint32_t alpha[256];
    for (uint32_t& e : alpha) {
      const uint32_t level = random(0, 5) == 0 ? 31 : uint32_t(random(0, 31));
      e = (rng() & 0xFFFF) | uint32_t(random(0, 7)) << 16 | level << 19;
      if (random(0, 40) == 0) e |= uint32_t(random(1, 255)) << 24;
    }
    // Rows of literal, repeat and transparent runs from 1 to 60 pixels each.
    const int width = random(3, 120), height = random(1, 40);
    RleImage image;
    image.width = width;
    image.height = height;
    image.dx = int16_t(-random(0, 60));
    image.dy = int16_t(-random(0, 20));
    image.transparent = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width;) {
        const int kind = random(0, 2), length = std::min(width - x, random(1, 60));
        const uint8_t flat = uint8_t(random(1, 255));
        for (int k = 0; k < length; ++k, ++x) {
          image.index.push_back(kind == 0 ? 0 : kind == 1 ? flat : uint8_t(random(1, 255)));
          image.mask.push_back(0);
        }
      }
    }
    TestSprite s = make_sprite(rle_encode(image, RLE_TAG_ALPHA));
    for (int spot = 0; spot < 6; ++spot) {
      int x = random(draw->clip_left - 60, draw->clip_right + 60);
      int y = random(draw->clip_top - 30, draw->clip_bottom + 30);
      std::string what = std::string(f.name) + " round " + std::to_string(round) + " at " + std::to_string(x) + ", " +
                         std::to_string(y);
      expect_same(what + " slot 34", [&] { draw->op.blit_sprite_alpha_depth(x, y, d, alpha, s.sprite()); },
                  [&] { plain::blit_sprite_alpha_depth(x, y, d, alpha, s.sprite()); });
    }
  }
}

// Fog maps of uniform stretches (seen, unseen) and edges, as the game writes them.
void random_fog_map(DRAW_INTERFACE* draw, std::mt19937& rng) {
  const uint8_t values[] = {0, 0, 0, 0x80, 0x80, 0x80, 0x40, 0x20, 0x60, 0x7F, 0x01};
  for (int r = 0; r < FOG_ROWS; ++r) {
    uint8_t value = values[rng() % 11];
    for (int c = 0; c < FOG_COLUMNS; ++c) {
      if (rng() % 6 == 0) value = values[rng() % 11];
      draw->fog_map[r][c] = value;
    }
  }
}

TEST_F(FastPaths, FogInPlaceAndOnTheWayToTheScreenAsThePlainBody) {
  std::vector<uint16_t> fast_surface(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
  std::vector<uint16_t> plain_surface(fast_surface.size());
  for (const Format& f : kFormats) {
    draw->op.set_pixel_masks(f.red, f.green, f.blue);
    for (int round = 0; round < 12; ++round) {
      random_layers();
      random_origin();
      random_fog_map(draw, rng);
      int left = random(0, SCREEN_CELL_COLUMNS - 1), top = random(0, SCREEN_CELL_ROWS - 1);
      int right = random(left, SCREEN_CELL_COLUMNS - 1), bottom = random(top, SCREEN_CELL_ROWS - 1);
      if (round < 2) left = top = 0, right = SCREEN_CELL_COLUMNS - 1, bottom = SCREEN_CELL_ROWS - 1;
      const int l = left * 16, t = top * 8, r = right * 16 + 15, b = bottom * 8 + 7;
      std::string what = std::string(f.name) + " round " + std::to_string(round);
      expect_same(what + " apply_fog", [&] { draw->op.apply_fog(l, t, r, b); },
                  [&] { plain::apply_fog(l, t, r, b); });

      for (auto* surface : {&fast_surface, &plain_surface}) {
        std::fill(surface->begin(), surface->end(), 0x5A5A);
        draw->locked_surface = surface->data();
        draw->locked_pitch = SCREEN_WIDTH * 2;
        if (surface == &fast_surface) {
          draw->op.present_fogged(l, t, r, b);
        } else {
          plain::present_fogged(l, t, r, b);
        }
      }
      draw->locked_surface = nullptr;
      EXPECT_TRUE(fast_surface == plain_surface) << what << " present_fogged";
    }
  }
}

TEST_F(FastPaths, TerrainDiamondsLightAndDitherAsThePlainBody) {
  uint8_t tile[RHOMB_TILE_BYTES];
  for (auto& b : tile) b = uint8_t(rng());
  for (int row = 0; row < 64; ++row) {
    for (int b = 0; b < 256; ++b) draw->terrain_palette[row][b] = uint16_t(rng());
  }
  random_layers();
  for (int round = 0; round < 120; ++round) {
    random_origin();
    if (round % 4 == 0) random_clip();
    else set_clip(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1);
    const int x = random(draw->clip_left - 40, draw->clip_right + 40);
    int y = random(draw->clip_top - 40, draw->clip_bottom + 10);
    // Every fifth diamond straddles the ring's wrap row.
    if (round % 5 == 1 && draw->ring_rows > 32 && draw->ring_rows < SCREEN_HEIGHT - 1) {
      y = draw->ring_rows - random(1, 31);
    }
    // Corner levels from equal (one span per row) to as far apart as they go.
    const int base = random(0, 31), spread = random(0, 3) == 0 ? 0 : random(1, 31);
    const int left = (base + random(0, spread)) % 32, right = (base + random(0, spread)) % 32;
    const int top = (base + random(0, spread)) % 32, bottom = (base + random(0, spread)) % 32;
    const uint32_t phase = rhomb_dither_phase();
    const Layers start = save();
    draw->op.draw_rhomb_back(x, y, left, right, top, bottom, tile);
    const Layers by_fast = save();
    const uint32_t phase_after = rhomb_dither_phase();
    restore(start);
    // Bring the phase back: a diamond's walk toggles it the same number of times
    // either way, so one more diamond outside the clip leaves it; a frame diamond
    // with its upper half visible toggles it once.
    if (phase_after != phase) draw->op.blend_rhomb(draw->clip_left + 40, draw->clip_top, 0);
    ASSERT_EQ(rhomb_dither_phase(), phase);
    restore(start);
    plain::draw_rhomb_back(x, y, left, right, top, bottom, tile);
    EXPECT_EQ(rhomb_dither_phase(), phase_after);
    const Layers by_plain = save();
    EXPECT_TRUE(by_fast == by_plain) << "round " << round << " at " << x << ", " << y << " levels " << left << " "
                                     << right << " " << top << " " << bottom << ": "
                                     << first_difference(by_fast, by_plain);
  }
}

}  // namespace
