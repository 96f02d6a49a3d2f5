// Towed gun descriptions: TOWGUN_DESC with atg, gaub and the anti-aircraft gun szenit.
#pragma once
#include <cstdint>

#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/unit_graphics.h"
#include "world/descriptions/units/weapon_record.h"

constexpr uint32_t TOWGUN_SPRITES = 352;
constexpr uint32_t SZENIT_SPRITES = 448;
constexpr uint32_t TOWGUN_REMAINS_SPRITE = 288;   // 288 .. 319 the wreck, 320 .. 351 its shadow

class TOWGUN_DESC : public ENGINE_DESC {
 public:
  explicit TOWGUN_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  int capacity() override { return 2; }
  int may_take(UNIT_DESC* other) override;
  int can_return(int contained) override { return contained == 2; }
  // The wreck picture v (0 .. 31) into the layer, its shadow into the shadow layer.
  void draw_remains(void* draw_record, uint32_t variant, int layer) override;

  UNIT_DESC* crew = nullptr;
  int32_t gun_turn_delay = 0;
  int32_t max_gun_turn = 3;            // turn allowance in facing steps
  WEAPON_RECORD weapon;
  ARMOUR_TABLE protection;
  int32_t bonus_sight = 0;
  float crew_distance = 0.0f;
  RLE_SPRITE* sprites[TOWGUN_SPRITES] = {};
  uint16_t colours[COLOURS_FADED] = {};
  HOT_TABLE hot[3] = {};               // the first converted to map pixels
  void* pack = nullptr;

 protected:
  // Converts the first table and works out the crew distance.
  void finish_hot_points();
};

class ATG_DESC : public TOWGUN_DESC {
 public:
  explicit ATG_DESC(const char* name);
  UNIT* make_unit() override;
};

class GAUB_DESC : public TOWGUN_DESC {
 public:
  explicit GAUB_DESC(const char* name);
  UNIT* make_unit() override;
};

class SZENIT_DESC : public ATG_DESC {
 public:
  explicit SZENIT_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  UNIT* make_unit() override;

  WEAPON_RECORD air_weapon;                 // block 1
  HOT_POINT air_hot[128] = {};              // 1024 bytes after the first table
  RLE_SPRITE* own_sprites[SZENIT_SPRITES] = {};
  void draw_remains(void* draw_record, uint32_t variant, int layer) override;
};

// The crew key (art) of the guns, trucks, emplacements, paratroopers and crates: a soldier
// kind, never the description itself.
int parse_crew_key(UNIT_DESC* desc, const LINE_TOKENIZER* tokens, UNIT_DESC** crew, int allow_none);
// 0 with a report when a class that needs its crew has none.
int check_crew(const UNIT_DESC* desc, const UNIT_DESC* crew);
