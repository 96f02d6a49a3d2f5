// Little-endian fields appended to a byte string, for the wave files the sound tests write.
#pragma once
#include <cstdint>
#include <string>

namespace wave_bytes {

inline void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace wave_bytes
