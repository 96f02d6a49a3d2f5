// Interface picture packs: .rs2 record files of pictures, fonts, palettes and
// rectangle tables, each record the caller uses checked once when the pack loads.
#pragma once
#include <cstdint>

struct RLE_SPRITE;
struct FONT;

// What a record is used as.
enum : uint8_t {
  PACK_UNUSED = 0,
  PACK_PICTURE = 1,      // a run-length sprite (sprite_validate)
  PACK_FONT = 2,         // a bitmap font (font_check)
  PACK_PALETTE = 3,      // 256 RGB565 colours or more (512 bytes and up)
  PACK_RECT_TABLE = 4,   // whole 16-byte entries {left, top, right, bottom}
};

// One record the caller names with its kind.
struct PACK_USE {
  uint32_t record;
  uint8_t kind;
};

struct PACK_ENTRY {
  uint8_t kind;            // PACK_UNUSED for records nobody asked for
  uint32_t size;
  const uint8_t* data;
  int32_t* rects;          // PACK_RECT_TABLE: an aligned copy, size / 16 entries
};

struct INTERFACE_PACK {
  void* block;             // the whole file (rs2_load)
  uint32_t count;          // records in the file
  PACK_ENTRY* entries;     // count entries
};

// Loads the pack and checks every record named in uses. An absent record, or one that
// is not what its kind says, is reported under I_GRAPH and fails the load (0, the pack
// left empty); so does a file that cannot be read (reported by the file layer).
int interface_pack_load(INTERFACE_PACK* pack, const char* name, const PACK_USE* uses, uint32_t use_count);
// Frees what the load took; an empty pack is accepted.
void interface_pack_free(INTERFACE_PACK* pack);

// A record checked as the kind asked for, or null (not loaded, not named, other kind).
const RLE_SPRITE* pack_picture(const INTERFACE_PACK* pack, uint32_t record);
const FONT* pack_font(const INTERFACE_PACK* pack, uint32_t record);
// The raw RGB565 bytes of a palette record (at least 512 bytes).
const uint8_t* pack_palette(const INTERFACE_PACK* pack, uint32_t record);
// A rectangle table and its entry count (0 and null when not a checked table).
int32_t* pack_rect_table(const INTERFACE_PACK* pack, uint32_t record, uint32_t* entries);
