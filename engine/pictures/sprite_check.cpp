// Load-time check of run-length sprites: header, rows, codes and widths.
#include "engine/pictures/sprite_check.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t HEADER_BYTES = 9;
enum : uint8_t { TAG_OPAQUE = 0xA1, TAG_BLEND = 0xA2, TAG_SHADOW = 0xA3, TAG_ALPHA = 0xA9 };

uint32_t u16_at(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

int fail(char* reason, size_t reason_size, const char* format, ...) {
  if (reason && reason_size) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, reason_size, format, args);
    va_end(args);
  }
  return 0;
}

// Pixels and data bytes of code c in the row coding of the tag; pixels 0 marks an
// undefined code.
struct CodeRun {
  uint32_t pixels;
  uint32_t data_bytes;
};

CodeRun code_run(uint8_t tag, uint8_t c) {
  switch (tag) {
    case TAG_BLEND: {
      uint32_t n = c & 0x3F;
      uint32_t kind = c >> 6;   // opaque literal, 50 % literal, repeat, skip
      return CodeRun{n, kind <= 1 ? n : kind == 2 ? 1u : 0u};
    }
    case TAG_SHADOW:
      return CodeRun{uint32_t(c & 0x7F), 0};
    default:   // 0xA1 coding, also for 0xA9
      return c & 0x80 ? CodeRun{uint32_t(c & 0x7F), 1} : CodeRun{c, c};
  }
}

}  // namespace

int sprite_validate(const uint8_t* data, size_t size, char* reason, size_t reason_size, size_t* used) {
  if (!data || size < HEADER_BYTES) return fail(reason, reason_size, "sprite header cut short (%zu bytes)", size);
  uint8_t tag = data[8];
  if (tag != TAG_OPAQUE && tag != TAG_BLEND && tag != TAG_SHADOW && tag != TAG_ALPHA) {
    return fail(reason, reason_size, "unknown sprite format 0x%02X", tag);
  }
  uint32_t width = u16_at(data + 4) + 1;
  uint32_t height = u16_at(data + 6);

  size_t at = HEADER_BYTES;
  for (uint32_t row = 0; row < height; ++row) {
    if (size - at < 2) return fail(reason, reason_size, "row %u of %u: byte count past the data", row, height);
    size_t end = at + 2 + u16_at(data + at);
    if (end > size) return fail(reason, reason_size, "row %u of %u: codes past the data", row, height);
    uint32_t pen = 0;
    for (at += 2; at < end;) {
      uint8_t c = data[at++];
      CodeRun run = code_run(tag, c);
      if (run.pixels == 0) return fail(reason, reason_size, "row %u: undefined code 0x%02X", row, c);
      if (end - at < run.data_bytes) return fail(reason, reason_size, "row %u: run data past the row's end", row);
      pen += run.pixels;
      if (pen > width) return fail(reason, reason_size, "row %u: runs past the width %u", row, width);
      at += run.data_bytes;
    }
  }
  if (used) *used = at;
  return 1;
}
