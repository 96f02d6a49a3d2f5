// Writer of a "most.rs2" record: 512 bytes of colours, u32 type, the 22 x 22 grid, then the
// picture block (ten u32 offsets from the block's start, 0 none, and the pictures).
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> bridge_record_encode(const std::vector<uint8_t>& colours, uint32_t type,
                                          const std::vector<uint8_t>& grid,
                                          const std::vector<std::vector<uint8_t>>& pictures);
