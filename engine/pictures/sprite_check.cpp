// Load-time check of run-length sprites: header, rows, codes and widths in the
// coding the sprite will be drawn with.
#include "engine/pictures/sprite_check.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "renderer/draw_interface.h"

namespace {

// Walks a run-length sprite as a blitter would, but only counts: the header gives the size, then
// each row's codes are stepped through while the pen position and the read position are held to
// their limits. The picture check repeats that walk for a second coding when the sprite's tag asks
// for one.
constexpr size_t HEADER_BYTES = 9;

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

}  // namespace

int sprite_validate(const uint8_t* data, size_t size, RowCoding coding, char* reason, size_t reason_size,
                    size_t* used) {
  if (!data || size < HEADER_BYTES) return fail(reason, reason_size, "sprite header cut short (%zu bytes)", size);
  // The header stores the width less one, so a stored 0 means one pixel.
  uint32_t width = u16_at(data + 4) + 1;
  uint32_t height = u16_at(data + 6);

  size_t at = HEADER_BYTES;
  for (uint32_t row = 0; row < height; ++row) {
    // at never passes size here, so the unsigned subtraction cannot wrap.
    if (size - at < 2) return fail(reason, reason_size, "row %u of %u: byte count past the data", row, height);
    // The count excludes its own two bytes: a row at 9 with count 5 ends at 16, where the next row
    // begins.
    size_t end = at + 2 + u16_at(data + at);
    if (end > size) return fail(reason, reason_size, "row %u of %u: codes past the data", row, height);
    uint32_t pen = 0;
    for (at += 2; at < end;) {
      uint8_t c = data[at++];
      const RowCode run = row_code(coding, c);
      if (run.count == 0) return fail(reason, reason_size, "row %u: undefined code 0x%02X", row, c);
      if (end - at < run.data_bytes) return fail(reason, reason_size, "row %u: run data past the row's end", row);
      pen += run.count;
      // Only too long a row fails; a shorter one is accepted.
      if (pen > width) return fail(reason, reason_size, "row %u: runs past the width %u", row, width);
      at += run.data_bytes;
    }
  }
  if (used) *used = at;
  return 1;
}

int sprite_validate_picture(const uint8_t* data, size_t size, char* reason, size_t reason_size) {
  if (!sprite_validate(data, size, RowCoding::indexed, reason, reason_size)) return 0;
  // The tag is read only after the first pass has refused null or short data.
  const RowCoding tagged = row_coding_of_tag(data[offsetof(RLE_SPRITE, format)]);
  return tagged == RowCoding::indexed || sprite_validate(data, size, tagged, reason, reason_size);
}
