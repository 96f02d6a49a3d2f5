// Writer of a "cliff.rs2" record: two u32 offsets from the record's start (0: none), then
// the pictures of the two cliff levels.
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> cliff_record_encode(const std::vector<uint8_t>& level1, const std::vector<uint8_t>& level2);
