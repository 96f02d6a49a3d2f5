// Writes the cliffs' two-picture records.
#include "world/land/cliffs_writer.h"

#include <cstddef>

namespace {
// Builds a cliff record: a header of two offsets, then the pictures that exist. An offset stays 0
// for an empty picture.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = uint8_t(v >> (8 * k));
}
}  // namespace

std::vector<uint8_t> cliff_record_encode(const std::vector<uint8_t>& level1, const std::vector<uint8_t>& level2) {
  std::vector<uint8_t> out(8, 0);
  if (!level1.empty()) {
    put_u32(out, 0, uint32_t(out.size()));
    out.insert(out.end(), level1.begin(), level1.end());
  }
  if (!level2.empty()) {
    // The size before the append is the offset: after a 100-byte first picture it is 108.
    put_u32(out, 4, uint32_t(out.size()));
    out.insert(out.end(), level2.begin(), level2.end());
  }
  return out;
}
