// What the unit and plane descriptions load their graphics with: hot-point tables, colour
// tables and sprite packs, each checked before anything draws from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "renderer/row_coding.h"

struct RLE_SPRITE;

constexpr int FACINGS = 32;
constexpr uint32_t HOT_TABLE_BYTES = FACINGS * 8;   // 32 entries of two i32
constexpr uint32_t COLOURS_FADED = 512;             // kind 1: 256 colours and their faded variants
constexpr uint32_t COLOURS_PLAIN = 256;             // kind 0

// One hot-point entry: screen pixels in the file, map pixels once converted.
struct HOT_POINT {
  int32_t x, y;
};
typedef HOT_POINT HOT_TABLE[FACINGS];

// Reads the first tables x 256 bytes of "<file>.hot" from byte offset into consecutive
// tables; 0 reported (the file layer's report) when the file is missing or shorter.
int read_hot_tables(const char* file_name, uint32_t offset, HOT_TABLE* tables, int count);
// Reads n entries of "<file>.hot" from byte offset, field by field.
int read_hot_points(const char* file_name, uint32_t offset, HOT_POINT* points, uint32_t n);
// Each entry (x, y) becomes the map offset (y + h, y - h), h = x >> 1 (arithmetic).
void convert_hot_table(HOT_TABLE table);
// Registers "<file>.col" under the kind into destination; a failing load unregisters it.
int register_colour_table(uint32_t kind, const char* file_name, void* destination);
// The row coding a pack's picture at an index is drawn with (a class whose layers draw
// each table with one blit, whatever the pictures' tags say).
typedef RowCoding (*PACK_CODING)(uint32_t index);
// Loads "<file>.pck" of n sprites into sprites and checks each: an empty item stays null,
// every other must pass the sprite check, in the coding of its tag or, with coding_of, in
// the coding its layer draws it with. The pack's block, or null (reported; the table all
// null) when the file is missing, damaged or holds a broken sprite.
void* load_sprite_pack(const char* file_name, RLE_SPRITE** sprites, uint32_t n, PACK_CODING coding_of = nullptr);
// Registers the colour table and loads n sprites into *pack; nothing stays registered on
// failure.
int load_colours_and_pack(uint32_t kind, const char* file, void* colours, RLE_SPRITE** sprites, uint32_t n,
                          void** pack, PACK_CODING coding_of = nullptr);
// Frees a pack with the colour table registered for it (none when colours is null);
// clears the pack reference.
void free_colours_and_pack(void* colours, void** pack);
// 1 when size bytes at data hold a sound sprite (in the coding of its tag, or of coding_of
// at the index); 0 reported under tag with the file and the index.
int check_sprite(const uint8_t* data, size_t size, const char* tag, const char* file, uint32_t index,
                 PACK_CODING coding_of = nullptr);
// Little-endian 32-bit word at p.
inline uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
