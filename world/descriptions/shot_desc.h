// Shot descriptions of the shots collection: the base with its keys and the flight
// operations (bodies in world/effects/shots.cpp), and the pixel and rocket kinds.
#pragma once
#include <cstdint>

#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc.h"

class EXPL_DESC;
struct HIT_TYPE;
struct LINE_TOKENIZER;
struct SHOT_RECORD;
struct UNIT;

constexpr int SHOT_EXPLOSION_TYPES = 64;   // ground types first, then the boomtypes names
constexpr int SHOT_TRAILS = 4;
constexpr int SHOT_STEPS_MAX = 254;
constexpr uint32_t LAND_MASK_MINES = 1u << 15;
constexpr int32_t SHOT_GROUND_ALWAYS = 256;

// The invisible kind (invis) is the base itself: it flies and hits, and draws nothing.
class SHOT_DESC : public DESC {
 public:
  explicit SHOT_DESC(const char* name) : DESC(name) {}
  int parse_line(LINE_TOKENIZER* tokens) override;   // the base keys

  // Takes the head of the free list onto the waiting list with counter := wait and this
  // description; null when the pool is empty. Other fields keep what they held.
  virtual SHOT_RECORD* take_record(int wait);
  // 0 when the counter is 0 (ready), else counts it down and answers 1.
  virtual int wait_step(SHOT_RECORD* record);
  // Non-zero to fly, 0 to drop: shooter 0 drops; 0xFFFF (a fragment) becomes 0 and
  // launches unowned; otherwise the shooter's weapon_for_target decides (and scatters).
  virtual int launch(SHOT_RECORD* record);
  virtual int launch_unowned(SHOT_RECORD* record);
  // Start point from the shooter's muzzle and the current aim check; shooter, aim point
  // and owner from the unit.
  virtual void start_shot(SHOT_RECORD* record, UNIT* shooter, int weapon);
  // Scatters the aim point with the synchronised generator and sets steps and direction.
  virtual void scatter_shot(SHOT_RECORD* record, int speed, int accuracy, int range, int first_step);
  // One step of the flight: 1 still flying, 0 arrived.
  virtual int fly_step(SHOT_RECORD* record);
  // The arrival: ground, units or aircraft, then the explosion of the largest type.
  virtual void impact(SHOT_RECORD* record);
  // Marks the shot's screen area in the collect step of a drawn frame. Base: nothing.
  virtual void mark_area(SHOT_RECORD* record);
  // Draws the shot after the last draw-list pass. Base: nothing.
  virtual void draw(SHOT_RECORD* record);

  int32_t hit_type = -1;                                      // hitid: index in hitsnames, -1 none
  int32_t check_value = 0;                                    // checkstolb: stored only
  uint32_t land_mask = 0;                                     // destroyland: bit n = land kind n, 15 mines
  int32_t ground_chance = SHOT_GROUND_ALWAYS;                 // explosionrnd x 256
  EXPL_DESC* explosions[SHOT_EXPLOSION_TYPES] = {};           // by explosion type
  int32_t depth_offset = 0;                                   // dz
};

// The hit-type record of a shot description: a zeroed record (range 0, mode 0) for a
// description without hitid or with an index outside the table.
const HIT_TYPE& shot_hit_type(const SHOT_DESC* desc);

// A dot drawn along an arc of useh pixels.
class SHOT_PIXEL_DESC : public SHOT_DESC {
 public:
  explicit SHOT_PIXEL_DESC(const char* name) : SHOT_DESC(name) {}
  int parse_line(LINE_TOKENIZER* tokens) override;
  void mark_area(SHOT_RECORD* record) override;
  void draw(SHOT_RECORD* record) override;

  int32_t arc_height = 0;   // useh
};

// A flying body picture with up to four trails of puffs.
class SHOT_ROCKET_DESC : public SHOT_DESC {
 public:
  explicit SHOT_ROCKET_DESC(const char* name) : SHOT_DESC(name) {}
  int parse_line(LINE_TOKENIZER* tokens) override;
  int fly_step(SHOT_RECORD* record) override;
  void mark_area(SHOT_RECORD* record) override;
  void draw(SHOT_RECORD* record) override;
  // The body's first file, or null.
  const ANI_FILE* body_file() const;

  int32_t arc_height = 0;             // useh
  ANIMAT_DESC* body = nullptr;        // its first file is the flying picture
  int32_t trail_count = 0;            // the largest sled number given
  ANIM_REF trails[SHOT_TRAILS] = {};  // sled <n> <reference>
  int32_t doubling[SHOT_TRAILS] = {}; // sled2x <n> <value>: a second puff at the half step
};
