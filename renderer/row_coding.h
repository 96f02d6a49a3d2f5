// The four row codings of run-length sprites: what one code byte means. The
// drawing skeleton and the load-time sprite check both read codes through this
// one table, so a sprite that passes the check for a coding is exactly what the
// operations that draw that coding expect.
#pragma once
#include <cstdint>

// How a row's code bytes are read.
enum class RowCoding {
  indexed,   // 0xA1 (also 0xA9 and every unknown tag): literal runs of indices, repeat runs (index 0 transparent)
  blend,     // 0xA2: opaque and 50 % literal runs, opaque repeats, skips
  shadow,    // 0xA3: shaded runs and skips, no data
  direct,    // 0xA1 layout with 16-bit colours; a repeat of the colour key is transparent
};

enum RunKind : uint8_t { RUN_LITERAL, RUN_REPEAT, RUN_SKIP };

// One code byte: its run's kind and pixel count and the data bytes that follow it.
// A count of 0 marks a code the coding leaves undefined. A repeat is transparent
// when its datum is 0 (indexed) or the colour key (direct); that depends on the
// datum, so it stays a repeat here.
struct RowCode {
  RunKind kind;
  bool half;             // a 50 % literal run of the blend coding
  uint8_t count;         // pixels
  uint8_t data_bytes;    // data bytes after the code byte
};

constexpr RowCode row_code(RowCoding coding, uint32_t code) {
  switch (coding) {
    case RowCoding::blend: {
      const uint8_t n = uint8_t(code & 0x3F);
      switch (code >> 6) {
        case 0: return RowCode{RUN_LITERAL, false, n, n};
        case 1: return RowCode{RUN_LITERAL, true, n, n};
        case 2: return RowCode{RUN_REPEAT, false, n, 1};
        default: return RowCode{RUN_SKIP, false, n, 0};
      }
    }
    case RowCoding::shadow:
      return RowCode{(code & 0x80) ? RUN_SKIP : RUN_LITERAL, false, uint8_t(code & 0x7F), 0};
    case RowCoding::direct:
      return (code & 0x80) ? RowCode{RUN_REPEAT, false, uint8_t(code & 0x7F), 2}
                           : RowCode{RUN_LITERAL, false, uint8_t(code), uint8_t(2 * code)};
    default:
      return (code & 0x80) ? RowCode{RUN_REPEAT, false, uint8_t(code & 0x7F), 1}
                           : RowCode{RUN_LITERAL, false, uint8_t(code), uint8_t(code)};
  }
}

// The coding blit_sprite_to draws a sprite of the format tag with: 0xA2 and 0xA3
// their own, 0xA9 and every other tag the 0xA1 coding.
constexpr RowCoding row_coding_of_tag(uint8_t tag) {
  return tag == 0xA2 ? RowCoding::blend : tag == 0xA3 ? RowCoding::shadow : RowCoding::indexed;
}
