// The light classes: the emplacement (machine), the falling paratrooper (para), the
// ammunition crate (crate) and the unit side of a building (house).
#pragma once
#include <cstdint>

#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/unit_graphics.h"
#include "world/descriptions/units/weapon_record.h"

constexpr uint32_t MACHINE_SPRITES = 66;

class MACHINE_DESC : public STATIC_DESC {
 public:
  explicit MACHINE_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  UNIT* make_unit() override;
  int capacity() override { return 1; }
  int may_take(UNIT_DESC* other) override;
  int may_enter(UNIT_DESC* other) override;

  uint16_t colours[COLOURS_FADED] = {};
  RLE_SPRITE* sprites[MACHINE_SPRITES] = {};
  HOT_TABLE hot[2] = {};      // muzzles, then the crew places (converted)
  void* pack = nullptr;
  UNIT_DESC* crew = nullptr;
  int32_t gun_turn_delay = 0;
  int32_t animation = 0;      // aninum
  WEAPON_RECORD weapon;
};

// The paratrooper's pictures: a frame count n, then the rest of the file, whose first 2n
// words are file offsets of the n canopy pictures and their n shadows.
struct PARA_PICTURES {
  int32_t frames;
  void* block;               // "parapic": 2n sprite pointers, then the rest of the file
};
inline RLE_SPRITE** para_sprites(const PARA_PICTURES* p) { return static_cast<RLE_SPRITE**>(p->block); }
// Reads a paratrooper ".pck": the 2n offsets inside the file and past their table, each
// sprite inside the file and sound. 0 reported (missing file: ZRFILE), nothing kept.
int read_para_pictures(const char* path, PARA_PICTURES* pictures);
void free_para_pictures(PARA_PICTURES* pictures);

class PARA_DESC : public STATIC_DESC {
 public:
  explicit PARA_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  void free_resources() override;
  int load_graphics() override;
  UNIT* make_unit() override;

  PARA_PICTURES pictures = {};
  uint16_t colours[COLOURS_PLAIN] = {};   // kind 0
  int32_t animation_centre = 0;
  int32_t frame_delay = 0;
  UNIT_DESC* crew = nullptr;              // the soldier that lands
  int32_t fall_speed = 0;                 // x 256
};

class CRATE_DESC : public STATIC_DESC {
 public:
  explicit CRATE_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  int load_graphics() override;           // its art description's
  UNIT* make_unit() override;
  int has_graphics() const override { return 0; }

  UNIT_DESC* crew = nullptr;              // whose pictures draw the crate
  int32_t animation_group = 0;            // ani: picture kind 0 .. 9
};

class HOUSE_DESC : public UNIT_DESC {
 public:
  explicit HOUSE_DESC(const char* name);
  int load_graphics() override;
  UNIT* make_unit() override;
  int has_graphics() const override { return 0; }
  int may_take(UNIT_DESC* other) override;
};
