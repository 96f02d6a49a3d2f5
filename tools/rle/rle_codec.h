// Run-length sprite codec: indexed 8-bit pictures to sprite byte arrays of the four
// formats, and sprites back to index and coverage planes. It stands apart from the
// renderer's blitters so that tests can check their pictures against it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Format tags of the sprite header.
enum : uint8_t { RLE_TAG_OPAQUE = 0xA1, RLE_TAG_BLEND = 0xA2, RLE_TAG_SHADOW = 0xA3, RLE_TAG_ALPHA = 0xA9 };
constexpr size_t RLE_HEADER_BYTES = 9;
constexpr uint16_t RLE_DIRECT_KEY = 0xF81F;   // transparent colour of the 16-bit coding

// An indexed picture, one byte per pixel, row after row.
struct RleImage {
  int32_t width = 0;
  int32_t height = 0;
  int16_t dx = 0;               // hot-spot offsets written to the header
  int16_t dy = 0;
  std::vector<uint8_t> index;   // palette (or alpha palette) indices
  std::vector<uint8_t> mask;    // 0xA2: non-zero = drawn 50 %; 0xA3: non-zero = shaded; else unused
  int transparent = 0;          // index left transparent (0xA1, 0xA2, 0xA9); -1: none
};

// Encodes the picture in the coding of the format tag (0xA1 and 0xA9 share one);
// an 0xA3 sprite is made from the mask alone. Empty when the picture does not fit
// a sprite (no width, more than 65,535 rows or row bytes, planes of the wrong size).
std::vector<uint8_t> rle_encode(const RleImage& image, uint8_t format);

// The 0xA1 coding with 16-bit colours in place of indices; RLE_DIRECT_KEY pixels
// are transparent (and the colour key itself cannot be drawn).
std::vector<uint8_t> rle_encode_direct(int32_t width, int32_t height, int16_t dx, int16_t dy,
                                       const std::vector<uint16_t>& colours);

// What a decoded pixel is.
enum : uint8_t {
  RLE_COVER_NONE = 0,     // transparent: the picture beneath stays
  RLE_COVER_OPAQUE = 1,   // drawn with its value
  RLE_COVER_HALF = 2,     // 0xA2: drawn 50 % with its value
  RLE_COVER_SHADE = 3,    // 0xA3: shaded
};

// A sprite as planes of width x height pixels.
struct RleDecoded {
  int16_t dx = 0, dy = 0;
  int32_t width = 0, height = 0;
  uint8_t format = 0;
  std::vector<uint8_t> cover;    // RLE_COVER_*
  std::vector<uint16_t> value;   // index, level byte, or 16-bit colour; 0 where not drawn
  uint8_t cover_at(int32_t x, int32_t y) const { return cover[size_t(y) * width + x]; }
  uint16_t value_at(int32_t x, int32_t y) const { return value[size_t(y) * width + x]; }
};

// Decodes a sprite by its format tag (0xA2 and 0xA3 their codings, every other tag
// the 0xA1 coding; `direct` reads 16-bit colours). False, with `out` left partly filled,
// when the bytes are not a well-formed sprite; `used` gets the sprite's length.
bool rle_decode(const uint8_t* data, size_t size, RleDecoded& out, bool direct = false, size_t* used = nullptr);
