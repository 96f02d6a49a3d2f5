// Writer of animation files.
#include "world/descriptions/ani_file_writer.h"

namespace {
// Packs finished frames behind a header and an offset table, with put32 writing the words low byte
// first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> ani_file_encode(uint8_t format, const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> out;
  put32(out, 0xB5000000u | format);
  put32(out, uint32_t(frames.size()));
  // Frame bytes follow the 8 header bytes and 4 per offset: with 3 frames the first offset is 20.
  uint32_t at = uint32_t(8 + 4 * frames.size());
  for (const auto& frame : frames) {
    put32(out, at);
    at += uint32_t(frame.size());
  }
  for (const auto& frame : frames) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}
