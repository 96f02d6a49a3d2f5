// Writers of hot-point, soldier graphics and paratrooper picture files.
#include "world/descriptions/units/unit_graphics_writer.h"

namespace {
// Builds three kinds of graphics file as byte vectors in memory and leaves saving them to the
// caller. Counts, sizes, offsets and coordinates all go through put_u32, low byte first, so the
// bytes don't depend on the host's byte order.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> hot_encode(const std::vector<std::pair<int32_t, int32_t>>& points) {
  std::vector<uint8_t> out;
  for (const auto& [x, y] : points) {
    put_u32(out, uint32_t(x));
    put_u32(out, uint32_t(y));
  }
  return out;
}

std::vector<uint8_t> soldier_graphics_encode(const std::vector<std::vector<std::vector<uint8_t>>>& groups) {
  std::vector<uint8_t> out;
  for (const auto& group : groups) {
    std::vector<uint8_t> bytes;
    // Offsets count from the group's first byte and skip the table itself: sprites of 10 and 6
    // bytes get offsets 8 and 18, and the group's size is 24.
    uint32_t at = uint32_t(group.size()) * 4;
    for (const auto& sprite : group) {
      put_u32(bytes, at);
      at += uint32_t(sprite.size());
    }
    for (const auto& sprite : group) bytes.insert(bytes.end(), sprite.begin(), sprite.end());
    put_u32(out, uint32_t(group.size()));
    put_u32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

std::vector<uint8_t> para_pictures_encode(const std::vector<std::vector<uint8_t>>& sprites) {
  std::vector<uint8_t> out;
  put_u32(out, uint32_t(sprites.size() / 2));
  // Here offsets count from the file's start, past the count word: four sprites put the first at 4
  // + 16 = 20.
  uint32_t at = 4 + uint32_t(sprites.size()) * 4;
  for (const auto& sprite : sprites) {
    put_u32(out, at);
    at += uint32_t(sprite.size());
  }
  for (const auto& sprite : sprites) out.insert(out.end(), sprite.begin(), sprite.end());
  return out;
}
