// Sprite decoder: every row walked with bounds checks into index and coverage planes.
#include "tools/rle/rle_codec.h"

namespace {

uint32_t u16_at(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// One decoded run.
struct Run {
  uint8_t cover;
  uint32_t count;
  uint32_t data_bytes;   // bytes after the code
  bool literal;          // one datum per pixel, else one for the whole run
};

// The run of code c in the coding of the tag (16-bit colours: the 0xA1 coding);
// false for an undefined code, every code whose count is 0.
bool run_of(uint8_t c, uint8_t format, bool direct, Run& run) {
  uint32_t datum = direct ? 2 : 1;
  if (!direct && format == RLE_TAG_BLEND) {
    run.count = c & 0x3F;
    switch (c >> 6) {
      case 0: run = {RLE_COVER_OPAQUE, run.count, run.count * datum, true}; break;
      case 1: run = {RLE_COVER_HALF, run.count, run.count * datum, true}; break;
      case 2: run = {RLE_COVER_OPAQUE, run.count, datum, false}; break;
      default: run = {RLE_COVER_NONE, run.count, 0, false}; break;
    }
  } else if (!direct && format == RLE_TAG_SHADOW) {
    run = {uint8_t(c & 0x80 ? RLE_COVER_NONE : RLE_COVER_SHADE), uint32_t(c & 0x7F), 0, false};
  } else if (c & 0x80) {
    run = {RLE_COVER_OPAQUE, uint32_t(c & 0x7F), datum, false};
  } else {
    run = {RLE_COVER_OPAQUE, c, c * datum, true};
  }
  return run.count != 0;
}

}  // namespace

bool rle_decode(const uint8_t* data, size_t size, RleDecoded& out, bool direct, size_t* used) {
  if (size < RLE_HEADER_BYTES) return false;
  out.dx = int16_t(u16_at(data));
  out.dy = int16_t(u16_at(data + 2));
  out.width = int32_t(u16_at(data + 4)) + 1;
  out.height = int32_t(u16_at(data + 6));
  out.format = data[8];
  size_t pixels = size_t(out.width) * size_t(out.height);
  out.cover.assign(pixels, RLE_COVER_NONE);
  out.value.assign(pixels, 0);

  size_t at = RLE_HEADER_BYTES;
  for (int32_t y = 0; y < out.height; ++y) {
    if (size - at < 2) return false;
    size_t end = at + 2 + u16_at(data + at);
    if (end > size) return false;
    at += 2;
    uint32_t x = 0;
    while (at < end) {
      Run run{};
      if (!run_of(data[at++], out.format, direct, run)) return false;
      if (end - at < run.data_bytes || x + run.count > uint32_t(out.width)) return false;
      for (uint32_t k = 0; k < run.count; ++k, ++x) {
        uint32_t offset = run.literal ? k * (direct ? 2 : 1) : 0;
        uint32_t value = 0;
        if (run.data_bytes) value = direct ? u16_at(data + at + offset) : data[at + offset];
        // In the 0xA1 coding a repeat of index 0 (or of the colour key) is transparent.
        bool keyed = !run.literal && run.data_bytes && (direct || out.format != RLE_TAG_BLEND);
        bool clear = run.cover == RLE_COVER_NONE || (keyed && value == (direct ? RLE_DIRECT_KEY : 0u));
        size_t i = size_t(y) * size_t(out.width) + x;
        out.cover[i] = clear ? uint8_t(RLE_COVER_NONE) : run.cover;
        out.value[i] = clear ? 0 : uint16_t(value);
      }
      at += run.data_bytes;
    }
  }
  if (used) *used = at;
  return true;
}
