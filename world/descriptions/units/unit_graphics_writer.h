// Writers of the unit graphics formats for the tools and tests: hot-point files, soldier
// graphics files and paratrooper picture files.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// A ".hot" file of (x, y) entries, two little-endian i32 each.
std::vector<uint8_t> hot_encode(const std::vector<std::pair<int32_t, int32_t>>& points);
// A soldier ".rs2": per group a u32 sprite count, a u32 byte size and the group's bytes
// (the sprite offsets from the group's start, then the sprites).
std::vector<uint8_t> soldier_graphics_encode(const std::vector<std::vector<std::vector<uint8_t>>>& groups);
// A paratrooper ".pck": u32 frame count n, then 2n file offsets of the canopy sprites and
// their shadows, then the sprites; sprites holds the 2n pictures in that order.
std::vector<uint8_t> para_pictures_encode(const std::vector<std::vector<uint8_t>>& sprites);
