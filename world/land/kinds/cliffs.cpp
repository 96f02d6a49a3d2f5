// "cliff": two pictures per type, one per cliff level, at cell corners anywhere on the map;
// only the map file places them.
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "world/land/land_kinds.h"
#include "world/land/land_registry.h"
#include "world/land/kinds/picture_kinds.h"
#include "world/view/view_sprites.h"

namespace {

// Loads and draws cliffs of up to two pictures, each on its own view level. load_type turns a
// record's offsets into pointers into the record's own bytes, so those bytes must stay in place
// while the pictures are in use. draw_record adds a sprite for each picture present, with the same
// index choosing the picture and its level.
class LAND_CLIFF : public LAND_PICTURE_KIND {
 public:
  LAND_CLIFF() : LAND_PICTURE_KIND("cliff", LAND_KIND_CLIFF, "cliff.rs2", "cliff.pl", LAND_GRID_CORNER, false) {}

  // Record: two u32 offsets from the record's start (0: none) to the two pictures.
  int load_type(int type, uint8_t* data, size_t size) override {
    pictures[type][0] = pictures[type][1] = nullptr;
    if (size < 8) return bad(type, "record shorter than its offsets");
    for (int k = 0; k < 2; ++k) {
      uint32_t at = (uint32_t)data[4 * k] | data[4 * k + 1] << 8 | data[4 * k + 2] << 16 | (uint32_t)data[4 * k + 3] << 24;
      if (at == 0) continue;
      // The first 8 bytes are the offsets themselves, so in a 100-byte record a picture may start
      // at 8 to 99.
      if (at < 8 || at >= size) return bad(type, "picture offset past the record");
      if (!land_check_picture(rs2_name, type, data + at, size - at, levels[1 + k])) return 0;
      pictures[type][k] = data + at;
    }
    return 1;
  }
  void unload() override {
    memset(pictures, 0, sizeof pictures);
    LAND_PICTURE_KIND::unload();
  }
  uint16_t put_record(int, int, uint16_t, uint32_t) override { return MAP_NO_RECORD; }
  // Each type spans 64 object indexes: 130 belongs to type 2.
  int type_of(int object_index) override { return object_index >> 6; }
  void draw_record(int x, int y, MAP_OBJECT_RECORD* record) override {
    int px, py;
    point_of(x, y, record, &px, &py);
    for (int k = 0; k < 2; ++k) {
      const uint8_t* picture = pictures[record->code & LAND_TYPE_MASK][k];
      if (!picture) continue;
      VIEW_SPRITE sprite;
      land_sprite_at(&sprite, px, py, picture, colours, map_object_owner(map_object_index(record)));
      add_view_sprite((int)(levels[1 + k] & 7), &sprite);
    }
  }
  // "level1" and "level2"; "level" alone is refused.
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    // A bare "level" has its closing zero at key[5], so it fails both tests.
    if (strncmp(key, "level", 5) != 0 || (key[5] != '1' && key[5] != '2')) return 0;
    // The digit is the index: "level1" fills levels[1], which picture 0 uses.
    return land_parse_level(tokens, &levels[key[5] - '0']);
  }

 private:
  int bad(int type, const char* why) {
    report_error("LAND_BASE", "Bad record in %s, type %i: %s\n", rs2_name, type, why);
    return 0;
  }
  const uint8_t* pictures[LAND_TYPES][2] = {};
};

LAND_CLIFF g_cliff;

}  // namespace
