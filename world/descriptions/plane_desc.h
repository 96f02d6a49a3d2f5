// PLANE_DESC, the plane types of the avia collection, and load_plane, which makes the
// plane objects of the air wings.
#pragma once
#include <cstdint>

#include "engine/sound/sound_ref.h"
#include "world/descriptions/desc.h"
#include "world/descriptions/units/unit_graphics.h"
#include "world/descriptions/units/weapon_record.h"

class EXPL_DESC;
class UNIT_DESC;
struct PLANE;
struct WING;

constexpr uint32_t PLANE_SPRITES = 128;       // 0 .. 63 the plane by direction, 64 .. 127 its shadow
constexpr uint32_t PLANE_FILE_NAME_SIZE = 128;
constexpr float PLANE_FIRE_SPEED_UNSET = -999.0f;
constexpr float DEGREES_TO_RADIANS = 0.0174527932f;

class PLANE_DESC : public DESC {
 public:
  explicit PLANE_DESC(const char* name);
  int parse_line(LINE_TOKENIZER* tokens) override;
  void destroy() override;         // frees graphics still loaded
  int load_resources() override;   // the hot points
  void free_resources() override;
  int finish() override;           // fire speed; speed and turn must be above 0

  int32_t graphics_loaded = 0;
  char file_name[PLANE_FILE_NAME_SIZE] = {};
  RLE_SPRITE* sprites[PLANE_SPRITES] = {};
  uint16_t colours[COLOURS_PLAIN] = {};      // kind 0
  HOT_POINT hot[128] = {};                   // 1024 bytes, unchanged
  void* pack = nullptr;
  SOUND_REF idle_sound;
  SOUND_REF fall_sound;
  EXPL_DESC* explosion = nullptr;
  int32_t sight = 1;
  int32_t score_value = 0;
  float speed = 0.0f;
  float turn = 0.0f;                         // radians per tick
  float turn_radius = 0.0f;                  // speed / turn
  float shot_ahead = 0.0f;
  int32_t health = 0;
  WEAPON_RECORD weapon;
  float fire_speed = PLANE_FIRE_SPEED_UNSET;
  int32_t spy_fuel = 5;
  int32_t para_reload = 0;
  UNIT_DESC* para = nullptr;                 // the paratrooper it drops
  EXPL_DESC* fly_smoke = nullptr;
  EXPL_DESC* fall_smoke = nullptr;

 private:
  void update_radius();
};

// A new plane of the description (its graphics loaded on first use), initialised by
// plane_init with the wing and value; null when the graphics or memory fail.
PLANE* load_plane(PLANE_DESC* description, WING* wing, uint8_t value);
