// Vehicle descriptions: the armoured classes (tank, tank2, apc, mzenit, samo) and the
// trucks (furg, gruz, jeep, katya), each with its own graphics layout.
#pragma once
#include <cstdint>

#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/unit_graphics.h"
#include "world/descriptions/units/weapon_record.h"

constexpr int32_t CRUSH_RANGE_AUTO = -999;
constexpr uint32_t TANK_SPRITES = 288;
constexpr uint32_t TANK2_FIRST_SPRITE = 192;    // a tank2's own sprites 192 .. 287
constexpr uint32_t TANK2_SPRITES = 96;
constexpr int32_t APC_STOCK_MAX = 8;
constexpr int32_t FURG_STOCK_MAX = 10;
constexpr int32_t JEEP_STOCK_MAX = 4;
constexpr int GRUZ_OBSTACLES_MAX = 32;          // ez1 and ez2 together
constexpr int GRUZ_ACTIVITIES = 5;              // reload, build ez1, build ez2, fix bridge, build pontoon
constexpr uint8_t GRUZ_SPEED_DEFAULT = 255;     // take the crew's animation speed

class ARMOUR_DESC : public VEHICLE_DESC {
 public:
  explicit ARMOUR_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;

  WEAPON_RECORD weapons[2];                                    // blocks 1 and 2
  DESC_PAIR crush_range = {CRUSH_RANGE_AUTO, CRUSH_RANGE_AUTO};
};

// The graphics block of the tank family, copied whole by a sharer.
struct TANK_GRAPHICS {
  RLE_SPRITE* sprites[TANK_SPRITES];
  uint16_t* colours;        // "tankpal" block of 1024 bytes (kind 1)
  HOT_TABLE hot[3];
  void* pack;
};

class TANK_DESC : public ARMOUR_DESC {
 public:
  explicit TANK_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  void share_graphics(UNIT_DESC* source) override;
  UNIT* make_unit() override;
  uint32_t share_class_bit() const override;
  int can_be_queued() override { return 1; }

  int32_t gun_turn_delay = 0;
  int32_t gun_shot_wait = 0;
  TANK_GRAPHICS graphics = {};

 protected:
  // Copies what a sharer takes from its source (MZENIT_DESC adds its anti-aircraft table).
  virtual void copy_graphics_from(TANK_DESC* source);
  virtual const char* unit_kind() const { return "tank"; }
};

class APC_DESC : public TANK_DESC {
 public:
  explicit APC_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int capacity() override { return stock; }
  int may_take(UNIT_DESC* other) override;

  int32_t stock = 0;

 protected:
  const char* unit_kind() const override { return "apc"; }
};

class MZENIT_DESC : public TANK_DESC {
 public:
  explicit MZENIT_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int load_resources() override;

  int32_t air_scan_delay = -1;
  WEAPON_RECORD air_weapon;          // takes every key of block 2
  HOT_POINT air_hot[256] = {};       // 2048 bytes from byte 256 of the .hot file

 protected:
  void copy_graphics_from(TANK_DESC* source) override;
  const char* unit_kind() const override { return "mzenit"; }
};

class TANK2_DESC : public TANK_DESC {
 public:
  explicit TANK2_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  void share_graphics(UNIT_DESC*) override {}
  uint32_t share_class_bit() const override { return 0; }

  TANK_DESC* base = nullptr;
  uint16_t own_colours[COLOURS_FADED] = {};   // for its own sprites

 protected:
  const char* unit_kind() const override { return "tank2"; }
};

class SAMO_DESC : public ARMOUR_DESC {
 public:
  explicit SAMO_DESC(const char* name);
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  UNIT* make_unit() override;

  RLE_SPRITE* sprites[192] = {};
  uint16_t colours[COLOURS_FADED] = {};
  HOT_TABLE hot[2] = {};
  void* pack = nullptr;
};

// The van's graphics block; its hitch table is converted to map pixels.
struct FURG_GRAPHICS {
  RLE_SPRITE* sprites[256];
  uint16_t* colours;            // its own table, or the source's
  float hitch[FACINGS][2];
  void* pack;
};

class FURG_DESC : public VEHICLE_DESC {
 public:
  explicit FURG_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  void share_graphics(UNIT_DESC* source) override;
  UNIT* make_unit() override;
  uint32_t share_class_bit() const override { return FURG_DESC_CLASS_BIT; }
  int capacity() override { return stock; }
  int may_take(UNIT_DESC* other) override;

  int32_t stock = 0;
  DESC_PAIR heal_delay = {-1, -1};
  DESC_PAIR heal_experience = {0, 0};
  int32_t trailer = 0;
  FURG_GRAPHICS graphics = {};
  uint16_t colours[COLOURS_FADED] = {};
};

// One work animation of the engineer truck's two parts.
struct GRUZ_ANIMATION {
  uint8_t animation;   // the crew's animation-speed pair number 0 .. 9
  uint8_t speed;       // GRUZ_SPEED_DEFAULT: from the crew
};

class GRUZ_DESC : public VEHICLE_DESC {
 public:
  explicit GRUZ_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  void free_resources() override;
  int load_graphics() override;
  UNIT* make_unit() override;

  UNIT_DESC* crew = nullptr;
  int32_t scan_range = 1;
  uint8_t obstacles[GRUZ_OBSTACLES_MAX] = {};   // the ez1 list, then the ez2 list
  int32_t ez1_count = 0;
  int32_t ez2_count = 0;
  DESC_PAIR build_time[3] = {};                 // ez1, ez2, pontoon
  int32_t build_cost[3] = {};
  GRUZ_ANIMATION work[GRUZ_ACTIVITIES][2];
  SOUND_REF work_sounds[4];                     // reload, build obstacle, fix bridge, build pontoon
  DESC_PAIR ammo_regen[2] = {};                 // x 256
  DESC_PAIR reload_experience = {0, 0};
  RLE_SPRITE* sprites[160] = {};
  uint16_t colours[COLOURS_FADED] = {};
  void* pack = nullptr;
};

struct JEEP_GRAPHICS {
  RLE_SPRITE* sprites[160];
  uint16_t* colours;
  HOT_POINT hot[128];   // 1024 bytes, unchanged
  void* pack;
};

class JEEP_DESC : public VEHICLE_DESC {
 public:
  explicit JEEP_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  void share_graphics(UNIT_DESC* source) override;
  UNIT* make_unit() override;
  uint32_t share_class_bit() const override { return JEEP_DESC_CLASS_BIT; }
  int capacity() override { return stock; }
  int may_take(UNIT_DESC* other) override;

  int32_t stock = 0;
  int32_t bonus_sight = 0;
  int32_t bonus_shot_range = 0;
  int32_t bonus_shot_dead_zone = 0;
  JEEP_GRAPHICS graphics = {};
  uint16_t colours[COLOURS_FADED] = {};
};

class KATYA_DESC : public VEHICLE_DESC {
 public:
  explicit KATYA_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int load_resources() override;
  void free_resources() override;
  int load_graphics() override;
  UNIT* make_unit() override;

  WEAPON_RECORD weapon;
  int32_t siege_speed = 0;
  SOUND_REF siege_sound;
  SOUND_REF unsiege_sound;
  RLE_SPRITE* sprites[256] = {};
  uint16_t colours[COLOURS_FADED] = {};
  HOT_POINT hot[256] = {};   // 2048 bytes, unchanged
  void* pack = nullptr;
};

// 1 when the description is a soldier kind (class bit 21).
inline int is_soldier(const UNIT_DESC* d) { return d && (d->flags & SOLDIER_DESC_CLASS_BIT) != 0; }
// The stock key's value, cut to maximum.
inline int32_t stock_of(int32_t value, int32_t maximum) { return value > maximum ? maximum : value; }
