// Writer of a "houses.rs2" record: 514 bytes of colours, u32 type, the 14 x 14 footprint,
// the depth offsets, open state, centre, the occupant places, destroyed state, three
// values, then 16 pictures (states 0 to 3, pictures 0 to 3), each a u32 size and its bytes.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct HOUSE_RECORD_FIELDS {
  std::vector<uint8_t> colours;    // cut or padded to 514 bytes
  uint32_t type = 0;
  std::vector<uint8_t> footprint;  // 196 bytes, padded
  int16_t depth[2] = {0, 0};
  uint8_t open_state = 0;
  int8_t centre_x = 0, centre_y = 0;
  std::vector<std::array<uint8_t, 9>> places;
  uint8_t destroyed_state = 3;
  uint16_t values[3] = {0, 0, 0};
  std::vector<uint8_t> pictures[4][4];   // empty: none
};

std::vector<uint8_t> house_record_encode(const HOUSE_RECORD_FIELDS& fields);
