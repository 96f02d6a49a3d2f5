// A bounded little-endian cursor over the bytes of an exchange file (mis_mapunits,
// mis_support): every read says whether the bytes were there, so a short file never
// reads past its end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/players/support_groups.h"

struct MISSION_BYTES {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  size_t rest() const { return size - at; }
  bool take(const uint8_t** bytes, size_t n) {
    if (rest() < n) return false;
    *bytes = data + at;
    at += n;
    return true;
  }
  bool skip(size_t n) {
    const uint8_t* ignored;
    return take(&ignored, n);
  }
  bool u8(uint8_t* v) {
    const uint8_t* b;
    if (!take(&b, 1)) return false;
    *v = b[0];
    return true;
  }
  bool u32(uint32_t* v) {
    const uint8_t* b;
    if (!take(&b, 4)) return false;
    *v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool i32(int32_t* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = int32_t(u);
    return true;
  }
  bool percent(PERCENT_RECORD* r) {
    const uint8_t* b;
    if (!take(&b, PERCENT_RECORD_BYTES)) return false;
    *r = PERCENT_RECORD{b[0], b[1], b[2], b[3], b[4]};
    return true;
  }
};

// The whole file into a new block of the tag (null for an empty file); false when it does
// not open, cannot be read or the block cannot be had. Files are read through sysfile.
bool read_exchange_file(const char* path, const char* tag, uint8_t** block, size_t* size, bool* opened);
