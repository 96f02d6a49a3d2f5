// Writes house records.
#include "world/land/buildings/houses_writer.h"

namespace {
// Serialises one house record into a growing byte vector, low byte first. house_record_encode
// appends each field in file order, so the order of its statements is the file layout.
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}
}  // namespace

std::vector<uint8_t> house_record_encode(const HOUSE_RECORD_FIELDS& f) {
  std::vector<uint8_t> out(f.colours);
  // Short colours are zero-filled and long ones cut, so the type starts at byte 514.
  out.resize(514, 0);
  put_u32(out, f.type);
  std::vector<uint8_t> grid(f.footprint);
  grid.resize(196, 0);
  out.insert(out.end(), grid.begin(), grid.end());
  for (int16_t d : f.depth) {
    // The value is followed by a zero word, not sign-extended: -2 gives FE FF 00 00.
    put_u16(out, uint16_t(d));
    put_u16(out, 0);
  }
  out.push_back(f.open_state);
  out.push_back(uint8_t(f.centre_x));
  out.push_back(uint8_t(f.centre_y));
  put_u32(out, uint32_t(f.places.size()));
  for (const auto& place : f.places) out.insert(out.end(), place.begin(), place.end());
  out.push_back(f.destroyed_state);
  for (uint16_t v : f.values) put_u16(out, v);
  for (const auto& state : f.pictures)
    for (const auto& picture : state) {
      // An empty picture still writes its zero size.
      put_u32(out, uint32_t(picture.size()));
      out.insert(out.end(), picture.begin(), picture.end());
    }
  return out;
}
