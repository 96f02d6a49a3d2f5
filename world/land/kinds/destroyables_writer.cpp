// Writes the paired-state records of trees, obstacles and "lay" objects.
#include "world/land/kinds/destroyables_writer.h"

#include <cstddef>

namespace {

// Builds each record front to back in a byte vector, little-endian, going back to fill picture
// offsets once the positions are known; this helper overwrites four bytes that must already exist.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = uint8_t(v >> (8 * k));
}
void push_u32(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  put_u32(out, out.size() - 4, v);
}

// Six offsets at `at`, then the pictures appended.
void append_pictures(std::vector<uint8_t>& out, size_t at, const STATE_PICTURE_SET& pictures) {
  // An empty picture keeps its zeroed offset, which readers take as none. A real offset cannot be
  // 0, because the header precedes the pictures.
  for (int k = 0; k < 6; ++k) {
    if (pictures.picture[k].empty()) continue;
    put_u32(out, at + 4 * k, uint32_t(out.size()));
    out.insert(out.end(), pictures.picture[k].begin(), pictures.picture[k].end());
  }
}

}  // namespace

std::vector<uint8_t> tree_record_encode(uint32_t type, uint8_t radius, const STATE_PICTURE_SET& pictures) {
  std::vector<uint8_t> out;
  push_u32(out, type);
  out.push_back(radius);
  // The offset table starts at byte 5 here, so the first picture present lands at 5 + 24 = 29.
  const size_t at = out.size();
  out.resize(at + 24, 0);
  append_pictures(out, at, pictures);
  return out;
}

std::vector<uint8_t> stand_record_encode(uint32_t colour_table, uint32_t footprint_flag, uint8_t radius,
                                         const uint8_t footprint[196], const STATE_PICTURE_SET& pictures) {
  std::vector<uint8_t> out;
  push_u32(out, colour_table);
  push_u32(out, footprint_flag);
  out.push_back(radius);
  out.insert(out.end(), footprint, footprint + 196);
  // Here the table starts at 4 + 4 + 1 + 196 = 205.
  const size_t at = out.size();
  out.resize(at + 24, 0);
  append_pictures(out, at, pictures);
  return out;
}

std::vector<uint8_t> lay_record_encode(uint8_t radius, const LAND_PICTURE_BYTES& intact,
                                       const LAND_PICTURE_BYTES& destroyed) {
  std::vector<uint8_t> out{radius};
  push_u32(out, uint32_t(intact.size()));
  out.insert(out.end(), intact.begin(), intact.end());
  // With radius 0 the destroyed picture is dropped, even if one was passed.
  if (radius) {
    push_u32(out, uint32_t(destroyed.size()));
    out.insert(out.end(), destroyed.begin(), destroyed.end());
  }
  return out;
}
