// Writes bridge records.
#include "world/land/buildings/bridges_writer.h"

#include <cstddef>

// Builds the record in the order the bridge loader reads it, padding or cutting the colours to 512
// bytes and the grid to 484.
std::vector<uint8_t> bridge_record_encode(const std::vector<uint8_t>& colours, uint32_t type,
                                          const std::vector<uint8_t>& grid,
                                          const std::vector<std::vector<uint8_t>>& pictures) {
  std::vector<uint8_t> out(colours);
  out.resize(512, 0);
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(type >> (8 * k)));
  std::vector<uint8_t> g(grid);
  g.resize(484, 0);
  out.insert(out.end(), g.begin(), g.end());
  const size_t block = out.size();
  out.resize(block + 40, 0);
  for (size_t p = 0; p < pictures.size() && p < 10; ++p) {
    if (pictures[p].empty()) continue;
    // Offsets count from the block's start, so the first picture lies at 40, past the table, and 0
    // stays free to mean none.
    const uint32_t at = uint32_t(out.size() - block);
    for (int k = 0; k < 4; ++k) out[block + 4 * p + k] = uint8_t(at >> (8 * k));
    out.insert(out.end(), pictures[p].begin(), pictures[p].end());
  }
  return out;
}
