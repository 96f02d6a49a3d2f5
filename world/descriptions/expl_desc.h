// Explosion descriptions of the explosions collection: crater, sound, animations and the
// fragments an explosion throws.
#pragma once
#include <cstdint>

#include "engine/sound/sound_ref.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc.h"

class SHOT_DESC;
struct LINE_TOKENIZER;

constexpr int EXPL_CRATER_GROUPS = 16;       // vor 0 .. 15
constexpr int32_t EXPL_ANIMATS_MAX = 256;    // animats lines allocate at most this many references
constexpr int32_t EXPL_FRAGMENTS_MAX = 4096; // addshotnum bound: more could never find a shot record
constexpr float EXPL_SOUND_VOLUME = 0.7f;

// A value drawn between a minimum and a range: minimum + (15 bits x range >> 15).
struct EXPL_SPAN {
  int32_t minimum;
  int32_t range;
};

class EXPL_DESC : public DESC {
 public:
  explicit EXPL_DESC(const char* name) : DESC(name) { sound_ref_init(&sound); }
  int parse_line(LINE_TOKENIZER* tokens) override;
  void destroy() override;   // frees the references and a kept shot name

  int32_t crater_group = -1;              // vor: 0 .. 15, -1 none
  SOUND_REF sound;                        // sound
  int32_t animation_count = 0;            // animats
  ANIM_REF* animations = nullptr;         // "expl anims" block of animation_count references
  int32_t default_answer = 0;             // nodamage: the type hit units answer by default
  char* fragment_shot_name = nullptr;     // addshot, kept ("tmpsname") until resolved
  SHOT_DESC* fragment_shot = nullptr;     // resolved from the name; null none
  int32_t fragment_damage = 0;            // addshotdmg
  int32_t fragment_chance = 0;            // addshotrnd x 255
  EXPL_SPAN fragment_count = {0, 0};      // addshotnum
  EXPL_SPAN fragment_delay = {0, 0};      // addshotdelay, ticks
  EXPL_SPAN fragment_reach = {0, 0};      // addshotaccuracy, map pixels
};

// Turns the explosion's kept shot name into its shot description once every collection
// is loaded; 1 on success, 0 when the name is unknown (reported under ZR_DESC).
int resolve_explosion_shot(DESC* explosion);
