// Writers of the records of "tree.rs2", "stand.rs2" and "lay.rs2".
#pragma once
#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> LAND_PICTURE_BYTES;

// The six pictures of a state pair, in the readers' order: depth-layer pictures of states
// 0 and 1, their shadows, the draw-level pictures of states 0 and 1 (empty: none).
struct STATE_PICTURE_SET {
  LAND_PICTURE_BYTES picture[6];
};

// u32 type, u8 radius, six offsets, the pictures.
std::vector<uint8_t> tree_record_encode(uint32_t type, uint8_t radius, const STATE_PICTURE_SET& pictures);
// u32 colour-table number, u32 footprint flag, u8 radius, 14 x 14 footprint, six offsets, the pictures.
std::vector<uint8_t> stand_record_encode(uint32_t colour_table, uint32_t footprint_flag, uint8_t radius,
                                         const uint8_t footprint[196], const STATE_PICTURE_SET& pictures);
// u8 radius, u32 size and the intact picture; with a radius, u32 size and the destroyed one.
std::vector<uint8_t> lay_record_encode(uint8_t radius, const LAND_PICTURE_BYTES& intact,
                                       const LAND_PICTURE_BYTES& destroyed);
