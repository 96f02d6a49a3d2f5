// Little-endian words of files and packets, read byte by byte whatever the host's order.
#pragma once
#include <cstdint>

inline uint16_t get_u16_le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t get_u32_le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
