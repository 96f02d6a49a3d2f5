// Stand-ins of the kind managers not built yet: they take their
// "level" keys, cover no object index, load and draw nothing, and keep every map-file
// record in the clipped-records file, except the remains of units, which are dropped.
#include "world/land/land_kinds.h"

#include <cstring>

#include "engine/files/tokenizer.h"
#include "world/land/clipped_records.h"
#include "world/land/land_registry.h"

namespace {

class LAND_KIND_STANDIN : public LAND_BASE {
 public:
  LAND_KIND_STANDIN(uint32_t index) : LAND_BASE(LAND_KIND_NAMES[index], index) { land_register_levels((int)index, levels); }

  int load_graphics() override { return 1; }
  void unload() override {}
  uint16_t make_code(int a, int, int) override { return (uint16_t)(index << 11 | (a & 0x7F)); }
  int describe_record(int, int, MAP_OBJECT_RECORD*, uint8_t*) override { return 0; }
  uint16_t put_record(int, int, uint16_t, uint32_t) override { return MAP_NO_RECORD; }
  uint16_t place_file_record(const uint8_t file_record[8], uint32_t) override {
    // Remains in the map file are dropped, not clipped.
    if (index != LAND_KIND_UNIT) write_clipped_record(file_record);
    return MAP_NO_RECORD;
  }
  int impact_ground(int, int, MAP_OBJECT_RECORD*, SHOT_RECORD*) override { return -1; }
  void cell_wiped(int, int, MAP_OBJECT_RECORD*, int) override {}
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int, int, MAP_OBJECT_RECORD*, uint32_t) override {}
  int type_of(int) override { return -1; }
  void index_range(int* low, int* high) override { *low = *high = 0; }
  void draw_record(int, int, MAP_OBJECT_RECORD*) override {}
  int parse_kind_key(const char* key, LINE_TOKENIZER* tokens) override {
    if (strcmp(key, "level") != 0) return 0;
    levels[1] = (uint32_t)tokens->int_value[0];
    return 1;
  }

  uint32_t levels[3] = {};
};

LAND_KIND_STANDIN g_dom(LAND_KIND_DOM);

}  // namespace
