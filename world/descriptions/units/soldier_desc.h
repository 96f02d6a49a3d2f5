// Soldier descriptions: INFANTRY_DESC and SOLDIER_DESC with guner (the ordinary soldier)
// and art (the crew soldier), the soldier graphics file and the module-wide soldier
// colour block.
#pragma once
#include <cstdint>

#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/weapon_record.h"

constexpr int SOLDIER_GROUPS = 80;           // 10 picture kinds x 8 directions
constexpr int SOLDIER_SEQUENCES = 5;         // stop, fire, run, throw, die
constexpr int SOLDIER_SPEED_PAIRS = 10;      // sequence x 2 + posture
constexpr uint32_t SOLDIER_COLOUR_BYTES = 16384;   // 16 camouflage tables of 1024 bytes
constexpr int32_t CROUCH_NEVER = 65535;
constexpr int32_t GUNER_MINE_STOCK = 100000;

// The soldier graphics block: sprite count and group block of each picture group. A group
// block holds its count of sprite pointers, then the group's bytes from the file.
struct SOLDIER_GRAPHICS {
  int32_t counts[SOLDIER_GROUPS];
  void* groups[SOLDIER_GROUPS];
};

// The soldier animation sequence of a lower-case name: stop 0, fire 1, run 2, throw 3,
// die 4, -1 for any other; no message.
int32_t soldier_sequence_index(const char* name);

// The sprites of group g of a loaded block.
inline struct RLE_SPRITE** soldier_group_sprites(const SOLDIER_GRAPHICS* graphics, int g) {
  return static_cast<struct RLE_SPRITE**>(graphics->groups[g]);
}
// Reads a soldier graphics file: 80 groups, each a u32 sprite count n, a u32 byte size s
// and s bytes whose first n words are the offsets of its sprites inside the group. Every
// group lies inside the file, n x 4 <= s, each sprite lies inside its group and passes
// the sprite check; each group gets a block tagged "soldgr <owner>". 0 reported under
// ZR_UNITS_DESC (a missing file under ZRFILE), nothing kept.
int read_soldier_graphics(const char* path, const char* owner, SOLDIER_GRAPHICS* graphics);
// Frees the group blocks; the block is all zero afterwards.
void free_soldier_graphics(SOLDIER_GRAPHICS* graphics);

// The colour tables of every soldier (kind 2 from "sold.pl"), null while no soldier
// graphics are loaded.
extern uint16_t* g_soldier_colours;

class INFANTRY_DESC : public STATIC_DESC {
 public:
  explicit INFANTRY_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;

  DESC_PAIR move_speed = {0, 0};   // x 256
};

class SOLDIER_DESC : public INFANTRY_DESC {
 public:
  explicit SOLDIER_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  void free_resources() override;
  int load_graphics() override;
  void share_graphics(UNIT_DESC* source) override;
  uint32_t share_class_bit() const override { return SOLDIER_DESC_CLASS_BIT; }
  int can_be_queued() override { return 1; }
  int may_enter(UNIT_DESC* other) override;
  int can_return(int) override { return 1; }
  // A dead soldier's body: v = camouflage x 256 + heading x 2 + posture.
  void draw_remains(void* draw_record, uint32_t variant, int layer) override;
  // Animation-speed pair n = sequence x 2 + posture (0 .. 9).
  const DESC_PAIR& speed_pair(int n) const { return anim_speed[n / 2][n % 2]; }

  SOLDIER_GRAPHICS graphics = {};
  DESC_PAIR anim_speed[SOLDIER_SEQUENCES][2] = {};   // standing, crouched
  DESC_PAIR crouch_sight = {0, 0};
  int32_t crouch_experience = 0;
  int32_t crouch_to_fire = 0;
  DESC_PAIR crouch_move_speed = {0, 0};
  RANK_SOUNDS gun_sounds;                            // spoken while serving a gun
};

class GUNER_DESC : public SOLDIER_DESC {
 public:
  explicit GUNER_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int finish() override;
  UNIT* make_unit() override;

  WEAPON_RECORD weapons[2];   // blocks 1 and 2
  int32_t mine_stock = GUNER_MINE_STOCK;
  DESC_PAIR lay_mine_time = {0, 0};
  DESC_PAIR get_mine_time = {0, 0};
};

// The crew soldier of guns and trucks: created only as a contained unit.
class ART_DESC : public SOLDIER_DESC {
 public:
  explicit ART_DESC(const char* name);
  UNIT* make_unit() override { return nullptr; }
};
