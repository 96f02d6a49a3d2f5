// Hot points, colour tables and checked sprite packs of the unit and plane descriptions.
#include "world/descriptions/units/unit_graphics.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "engine/files/loaders.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/sprite_check.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/unit_desc.h"

int read_hot_points(const char* file_name, uint32_t offset, HOT_POINT* points, uint32_t n) {
  char path[UNIT_FILE_NAME_SIZE + 8];
  graphics_path(path, sizeof path, file_name, ".hot");
  std::vector<uint8_t> bytes(size_t(n) * 8);
  if (!file_read_range(path, int32_t(offset), bytes.data(), int32_t(bytes.size()))) return 0;
  for (uint32_t i = 0; i < n; ++i) points[i] = {int32_t(le32(&bytes[8 * i])), int32_t(le32(&bytes[8 * i + 4]))};
  return 1;
}

int read_hot_tables(const char* file_name, uint32_t offset, HOT_TABLE* tables, int count) {
  return read_hot_points(file_name, offset, &tables[0][0], uint32_t(count) * FACINGS);
}

void convert_hot_table(HOT_TABLE table) {
  for (int i = 0; i < FACINGS; ++i) {
    HOT_POINT& point = table[i];
    const int32_t h = point.x >> 1;
    const int32_t y = point.y;
    point = {int32_t(uint32_t(y) + uint32_t(h)), int32_t(uint32_t(y) - uint32_t(h))};
  }
}

int register_colour_table(uint32_t kind, const char* file_name, void* destination) {
  char path[UNIT_FILE_NAME_SIZE + 8];
  graphics_path(path, sizeof path, file_name, ".col");
  if (pal_register(kind, path, destination)) return 1;
  pal_unregister(destination);
  return 0;
}

int check_sprite(const uint8_t* data, size_t size, const char* tag, const char* file, uint32_t index,
                 PACK_CODING coding_of) {
  char reason[96] = "";
  // Without a layout the coding is the tag's (body, shadow, remains); with one, the coding
  // of the blit that draws the picture at that index, whatever its tag says.
  const uint8_t coding_tag = data && size > offsetof(RLE_SPRITE, format) ? data[offsetof(RLE_SPRITE, format)] : 0;
  const RowCoding coding = coding_of ? coding_of(index) : row_coding_of_tag(coding_tag);
  if (sprite_validate(data, size, coding, reason, sizeof reason)) return 1;
  report_error(tag, "%s\nsprite %u: %s\n", file, index, reason);
  return 0;
}

void* load_sprite_pack(const char* file_name, RLE_SPRITE** sprites, uint32_t n, PACK_CODING coding_of) {
  char path[UNIT_FILE_NAME_SIZE + 8];
  graphics_path(path, sizeof path, file_name, ".pck");
  std::vector<uint8_t*> items(n);
  uint8_t* block = static_cast<uint8_t*>(pck_load(path, items.data(), n));
  for (uint32_t i = 0; i < n; ++i) sprites[i] = nullptr;
  if (!block) return nullptr;
  // Item i ends where item i + 1 begins, the last one at the end of the data. A pack
  // without data still has a block of one byte, at which every item then starts.
  size_t data_size = mem_size(block);
  if (data_size == 1 && n && items[n - 1] == block) data_size = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* next = i + 1 < n ? items[i + 1] : block + data_size;
    const size_t size = size_t(next - items[i]);
    if (size == 0) continue;
    if (!check_sprite(items[i], size, "ZR_UNITS_DESC", path, i, coding_of)) {
      for (uint32_t k = 0; k < n; ++k) sprites[k] = nullptr;
      mem_free(block);
      return nullptr;
    }
    sprites[i] = reinterpret_cast<RLE_SPRITE*>(items[i]);
  }
  return block;
}

int load_colours_and_pack(uint32_t kind, const char* file, void* colours, RLE_SPRITE** sprites, uint32_t n,
                          void** pack, PACK_CODING coding_of) {
  if (!register_colour_table(kind, file, colours)) return 0;
  *pack = load_sprite_pack(file, sprites, n, coding_of);
  if (*pack) return 1;
  pal_unregister(colours);
  return 0;
}

void free_colours_and_pack(void* colours, void** pack) {
  if (colours) pal_unregister(colours);
  mem_free(*pack);
  *pack = nullptr;
}
