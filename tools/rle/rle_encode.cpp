// Sprite encoder: pixels classified per format, then packed into runs.
#include "tools/rle/rle_codec.h"

namespace {

// The kind picks the code: CLEAR becomes a skip, SHADE a bare count without data, OPAQUE a literal
// or a repeat, and HALF a literal only, since no coding has a repeat for half-drawn pixels.
enum PixelKind : uint8_t { CLEAR, OPAQUE, HALF, SHADE };

// With one-byte data a repeat takes 2 bytes, so three equal pixels gain over their 3 literal
// bytes. Two would gain nothing, and could cost one more code byte by splitting a literal.
constexpr int REPEAT_MIN = 3;   // equal pixels worth a repeat run

struct Writer {
  std::vector<uint8_t> bytes;
  void u8(uint32_t v) { bytes.push_back(uint8_t(v)); }
  void u16(uint32_t v) {
    u8(v & 0xFF);
    u8(v >> 8);
  }
};

void write_header(Writer& w, int32_t width, int32_t height, int16_t dx, int16_t dy, uint8_t format) {
  w.u16(uint16_t(dx));
  w.u16(uint16_t(dy));
  // Width is stored less one so that 65,536 fits in 16 bits; the decoder adds the one back. Height
  // is stored as it is, so 0 rows is a valid sprite.
  w.u16(uint32_t(width - 1));
  w.u16(uint32_t(height));
  w.u8(format);
}

// One row to encode: each pixel's kind and value (index or colour).
struct Row {
  std::vector<PixelKind> kind;
  std::vector<uint16_t> value;
  // A row with nothing drawn gives 0 and so encodes to no codes at all, just a row length of 0.
  size_t end() const {   // what is right of the last drawn pixel stays transparent
    size_t n = kind.size();
    while (n > 0 && kind[n - 1] == CLEAR) --n;
    return n;
  }
  // Needs i < end, as the pixel at i is counted untested. The result is at least 1, which keeps
  // encode_row moving and avoids a count of 0, a code the decoder refuses.
  size_t same_run(size_t i, size_t end, size_t limit) const {
    size_t n = 1;
    while (i + n < end && n < limit && kind[i + n] == kind[i] && value[i + n] == value[i]) ++n;
    return n;
  }
  size_t kind_run(size_t i, size_t end, size_t limit) const {
    size_t n = 1;
    while (i + n < end && n < limit && kind[i + n] == kind[i]) ++n;
    return n;
  }
};

// Codes of one run layout: limits, code bases and how data is written.
struct Layout {
  // The count shares its byte with the code base, so the limit must stay below the lowest base bit
  // in use: 127 leaves bit 7 free, 63 leaves bits 6 and 7.
  size_t limit = 127;              // longest run
  uint8_t literal = 0x00, half = 0, repeat = 0x80, skip = 0x80, shade = 0;
  int datum_bytes = 1;             // 0 (shadow), 1 (index) or 2 (colour)
  bool skip_is_repeat = false;     // transparency is a repeat of value 0 (or the colour key)
};

void put_datum(std::vector<uint8_t>& out, const Layout& layout, uint16_t v) {
  out.push_back(uint8_t(v));
  if (layout.datum_bytes == 2) out.push_back(uint8_t(v >> 8));
}

bool repeatable(const Row& row, const Layout& layout, size_t i, size_t end) {
  if (row.kind[i] != OPAQUE || layout.datum_bytes == 0) return false;
  // A repeat of this value would decode as transparent. Drawn pixels that hold it, such as index 0
  // when another index is the transparent one, must go out as literals.
  if (layout.skip_is_repeat && row.value[i] == (layout.datum_bytes == 2 ? RLE_DIRECT_KEY : 0)) return false;
  return row.same_run(i, end, layout.limit) >= REPEAT_MIN;
}

std::vector<uint8_t> encode_row(const Row& row, const Layout& layout) {
  std::vector<uint8_t> out;
  size_t end = row.end();
  size_t i = 0;
  while (i < end) {
    PixelKind kind = row.kind[i];
    if (kind == CLEAR) {
      size_t n = row.kind_run(i, end, layout.limit);
      // Five clear pixels give 0xC5 in the 0xA2 coding, 0x85 in 0xA3, and 0x85 0x00 in 0xA1, where
      // the skip needs its datum.
      out.push_back(uint8_t(layout.skip | n));
      if (layout.skip_is_repeat) put_datum(out, layout, layout.datum_bytes == 2 ? RLE_DIRECT_KEY : 0);
      i += n;
    } else if (kind == SHADE) {
      size_t n = row.kind_run(i, end, layout.limit);
      out.push_back(uint8_t(layout.shade | n));
      i += n;
    } else if (repeatable(row, layout, i, end)) {
      size_t n = row.same_run(i, end, layout.limit);
      out.push_back(uint8_t(layout.repeat | n));
      put_datum(out, layout, row.value[i]);
      i += n;
    } else {
      // A literal: pixels of this kind up to the next repeat worth making.
      size_t n = 0;
      // The pixel at i has already failed the repeat test, so n == 0 passes and at least one pixel
      // is taken. Opaque indices 7 8 9 9 9 become 02 07 08, then 83 09.
      while (i + n < end && n < layout.limit && row.kind[i + n] == kind &&
             (n == 0 || kind == HALF || !repeatable(row, layout, i + n, end))) {
        ++n;
      }
      out.push_back(uint8_t((kind == HALF ? layout.half : layout.literal) | n));
      for (size_t k = 0; k < n; ++k) put_datum(out, layout, row.value[i + k]);
      i += n;
    }
  }
  return out;
}

bool fits(int32_t width, int32_t height) { return width >= 1 && width <= 65536 && height >= 0 && height <= 65535; }

std::vector<uint8_t> encode_rows(int32_t width, int32_t height, int16_t dx, int16_t dy, uint8_t format,
                                 const Layout& layout, const std::vector<Row>& rows) {
  Writer w;
  write_header(w, width, height, dx, dy, format);
  for (const Row& row : rows) {
    std::vector<uint8_t> codes = encode_row(row, layout);
    // The row length field has 16 bits. One row too long, possible near the greatest width when
    // little repeats, gives up the whole sprite rather than writing a cut length.
    if (codes.size() > 0xFFFF) return {};
    w.u16(uint32_t(codes.size()));
    w.bytes.insert(w.bytes.end(), codes.begin(), codes.end());
  }
  return w.bytes;
}

}  // namespace

std::vector<uint8_t> rle_encode(const RleImage& image, uint8_t format) {
  // Negative sizes are clamped first, because a cast to size_t would turn them into huge counts.
  size_t pixels = size_t(image.width > 0 ? image.width : 0) * size_t(image.height > 0 ? image.height : 0);
  if (!fits(image.width, image.height)) return {};
  bool shadow = format == RLE_TAG_SHADOW, blend = format == RLE_TAG_BLEND;
  if (!shadow && image.index.size() != pixels) return {};
  // A blend picture may come without a mask and is then drawn fully opaque; a shadow has no other
  // source, so its mask must match the picture size.
  if ((shadow || (blend && !image.mask.empty())) && image.mask.size() != pixels) return {};

  // Shadow codes use the top bit to tell skip from shade. Blend codes use the top two bits for
  // four run types, which leaves six for the count. Any other format tag gets the 0xA1 layout and
  // is written to the header unchanged.
  Layout layout = shadow  ? Layout{.skip = 0x80, .shade = 0x00, .datum_bytes = 0}
                  : blend ? Layout{.limit = 63, .half = 0x40, .skip = 0xC0}
                          : Layout{.skip_is_repeat = true};
  std::vector<Row> rows(static_cast<size_t>(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    Row& row = rows[size_t(y)];
    for (int32_t x = 0; x < image.width; ++x) {
      size_t at = size_t(y) * size_t(image.width) + size_t(x);
      bool masked = !image.mask.empty() && image.mask[at] != 0;
      PixelKind kind = OPAQUE;
      uint16_t value = 0;
      if (shadow) {
        kind = masked ? SHADE : CLEAR;
      } else {
        value = image.index[at];
        // With transparent at -1 no index is skipped, and index 0 is then drawn too. Transparency
        // is tested before the mask, so a masked pixel of the transparent index stays clear.
        if (image.transparent >= 0 && value == image.transparent) {
          kind = CLEAR;
        } else if (blend && masked) {
          kind = HALF;
        }
      }
      if (kind == CLEAR) value = 0;
      row.kind.push_back(kind);
      row.value.push_back(value);
    }
  }
  return encode_rows(image.width, image.height, image.dx, image.dy, format, layout, rows);
}

std::vector<uint8_t> rle_encode_direct(int32_t width, int32_t height, int16_t dx, int16_t dy,
                                       const std::vector<uint16_t>& colours) {
  if (!fits(width, height) || colours.size() != size_t(width) * size_t(height)) return {};
  Layout layout{.datum_bytes = 2, .skip_is_repeat = true};
  std::vector<Row> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint16_t c = colours[size_t(y) * size_t(width) + size_t(x)];
      rows[size_t(y)].kind.push_back(c == RLE_DIRECT_KEY ? CLEAR : OPAQUE);
      rows[size_t(y)].value.push_back(c);
    }
  }
  // The header carries the same tag as an indexed 0xA1 sprite, so nothing in the bytes tells them
  // apart: rle_decode must be called with direct set.
  return encode_rows(width, height, dx, dy, RLE_TAG_OPAQUE, layout, rows);
}
