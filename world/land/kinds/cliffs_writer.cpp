// Writes the cliffs' two-picture records.
#include "world/land/kinds/cliffs_writer.h"

#include <algorithm>
#include <cstddef>

namespace {
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = uint8_t(v >> (8 * k));
}
}  // namespace

std::vector<uint8_t> cliff_record_encode(const std::vector<uint8_t>& level1, const std::vector<uint8_t>& level2) {
  // Two offsets (0: no picture), then the pictures in order.
  std::vector<uint8_t> out(8 + level1.size() + level2.size(), 0);
  if (!level1.empty()) put_u32(out, 0, 8);
  if (!level2.empty()) put_u32(out, 4, uint32_t(8 + level1.size()));
  std::copy(level1.begin(), level1.end(), out.begin() + 8);
  std::copy(level2.begin(), level2.end(), out.begin() + 8 + std::ptrdiff_t(level1.size()));
  return out;
}
