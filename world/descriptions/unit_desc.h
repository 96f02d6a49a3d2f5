// UNIT_DESC, the root of the unit descriptions of the units collection, and its bases
// TURN_DESC, ENGINE_DESC, VEHICLE_DESC and STATIC_DESC: class bits, the generic keys, the
// key parsers the leaf classes and the houses share, boarding answers and make_unit.
#pragma once
#include <cstdint>
#include <typeinfo>

#include "engine/sound/sound_ref.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc.h"
#include "world/descriptions/name_tables.h"

class EXPL_DESC;
struct LINE_TOKENIZER;
struct UNIT;

// Class bits of the flags word: every class sets its own, so the word holds one bit for
// every class of its chain. Bit 11 is never used.
enum : uint32_t {
  UNIT_DESC_CLASS_BIT = 1u << 0,
  TURN_DESC_CLASS_BIT = 1u << 1,
  ENGINE_DESC_CLASS_BIT = 1u << 2,
  VEHICLE_DESC_CLASS_BIT = 1u << 3,
  ARMOUR_DESC_CLASS_BIT = 1u << 4,
  TANK_DESC_CLASS_BIT = 1u << 5,
  TANK2_DESC_CLASS_BIT = 1u << 6,
  MZENIT_DESC_CLASS_BIT = 1u << 7,
  APC_DESC_CLASS_BIT = 1u << 8,
  SAMO_DESC_CLASS_BIT = 1u << 9,
  FURG_DESC_CLASS_BIT = 1u << 10,
  KATYA_DESC_CLASS_BIT = 1u << 12,
  GRUZ_DESC_CLASS_BIT = 1u << 13,
  JEEP_DESC_CLASS_BIT = 1u << 14,
  TOWGUN_DESC_CLASS_BIT = 1u << 15,
  ATG_DESC_CLASS_BIT = 1u << 16,
  SZENIT_DESC_CLASS_BIT = 1u << 17,
  GAUB_DESC_CLASS_BIT = 1u << 18,
  STATIC_DESC_CLASS_BIT = 1u << 19,
  INFANTRY_DESC_CLASS_BIT = 1u << 20,
  SOLDIER_DESC_CLASS_BIT = 1u << 21,
  GUNER_DESC_CLASS_BIT = 1u << 22,
  ART_DESC_CLASS_BIT = 1u << 23,
  MACHINE_DESC_CLASS_BIT = 1u << 24,
  PARA_DESC_CLASS_BIT = 1u << 25,
  CRATE_DESC_CLASS_BIT = 1u << 26,
  HOUSE_DESC_CLASS_BIT = 1u << 27,
};

constexpr int UNIT_RANKS = 4;
constexpr int ORDER_SOUNDS = 32;
constexpr int EVENT_SOUNDS = 5;
constexpr int ARMOUR_SIDES = 3;                  // front, side, rear
constexpr uint32_t UNIT_DISPLAY_NAME_SIZE = 40;  // 39 characters and the terminator
constexpr uint32_t UNIT_FILE_NAME_SIZE = 64;
constexpr int32_t SCORE_CLASS_NONE = 100;
constexpr int PARA_ANIMATIONS = 10;              // paraani and crate ani index 10 kinds
constexpr int32_t CREW_SURVIVORS_MAX = 16;        // the quarters a survivor search can fill

// A value at experience e (0 .. 32768) is base + increment x e >> 15.
struct DESC_PAIR {
  int32_t base;
  int32_t increment;
};

// Damage factor (1/256) and spread of one hit type on one side.
typedef DESC_PAIR ARMOUR_TABLE[HIT_TYPES_MAX][ARMOUR_SIDES];

// A speech record of the event sounds: the sound and the value the unit code reads.
struct EVENT_SOUND {
  SOUND_REF sound;
  int32_t value;
};

// The sound tables spoken by rank: selection, acknowledgement by order sound, events.
struct RANK_SOUNDS {
  SOUND_REF select[UNIT_RANKS];
  SOUND_REF ack[UNIT_RANKS][ORDER_SOUNDS];
  EVENT_SOUND events[UNIT_RANKS][EVENT_SOUNDS];
};

// The scheme value of a selection or acknowledgement sound not given in the file: finish
// copies the rank below into it.
SOUND_SCHEME* const SOUND_NOT_GIVEN = reinterpret_cast<SOUND_SCHEME*>(~uintptr_t(0));

// Answers of a class's own keys: not its key (the base tries), refused, taken.
enum : int { KEY_NOT_MINE = -1, KEY_REFUSED = 0, KEY_TAKEN = 1 };

// What the checked casts of a description found, for a few classes: whether it is one.
// A copy starts empty (it may be of a base class); used by the game thread only.
struct DESC_CAST_MEMO {
  static constexpr int SLOTS = 4;
  const std::type_info* types[SLOTS] = {};
  bool is[SLOTS] = {};
  uint8_t next = 0;
  DESC_CAST_MEMO() = default;
  DESC_CAST_MEMO(const DESC_CAST_MEMO&) {}
  DESC_CAST_MEMO& operator=(const DESC_CAST_MEMO&) { return *this; }
};

// The per-type data of one unit type.
class UNIT_DESC : public DESC {
 public:
  explicit UNIT_DESC(const char* name);
  void destroy() override;   // frees a crew name still kept, and graphics still loaded
  int parse_line(LINE_TOKENIZER* tokens) override;
  int finish() override;

  // A class's own keys first, then its base's; KEY_NOT_MINE when no class knows it.
  virtual int parse_key(LINE_TOKENIZER* tokens);
  // A unit object of the type's class, or null (graphics not loadable, no memory).
  virtual UNIT* make_unit() = 0;
  // Loads the colour table and sprites once; 1 when loaded.
  virtual int load_graphics() = 0;
  // Takes over the source's graphics when this description shares them. Root: nothing.
  virtual void share_graphics(UNIT_DESC* source);
  // Draws the remains of a dead unit of this type (the unit display code's). Root: nothing.
  virtual void draw_remains(void* draw_record, uint32_t variant, int layer);
  // Boarding and return rules of the class.
  virtual int can_be_queued();
  virtual int capacity();
  virtual int may_take(UNIT_DESC* other);
  virtual int may_enter(UNIT_DESC* other);
  virtual int can_return(int contained);

  // The class bit a source must carry for a "file !name" line; 0: the class does not
  // share graphics.
  virtual uint32_t share_class_bit() const;
  // 1 when the class keeps graphics of its own (it needs a file or a source).
  virtual int has_graphics() const;
  // The whole-cell flag (needs empty cells, never crushes) and the mover mode (0 track,
  // 1 wheel), read where the unit classes look for them.
  int whole_cell_flag() const { return mech; }
  virtual int mover_mode() const;
  // The health below which a moving vehicle stands immobile; 0 for other kinds.
  virtual int32_t immobility_threshold() const;

  // Whether the description is a DESC: one checked cast per class, remembered (the
  // dynamic type never changes once built).
  template <class DESC_CLASS>
  bool is_class() const {
    const std::type_info* type = &typeid(DESC_CLASS);
    for (int i = 0; i < DESC_CAST_MEMO::SLOTS; ++i)
      if (cast_memo.types[i] == type) return cast_memo.is[i];
    const bool is = dynamic_cast<const DESC_CLASS*>(this) != nullptr;
    cast_memo.types[cast_memo.next] = type;
    cast_memo.is[cast_memo.next] = is;
    cast_memo.next = uint8_t((cast_memo.next + 1) % DESC_CAST_MEMO::SLOTS);
    return is;
  }

  int32_t graphics_loaded = 0;                       // 1 once the graphics are loaded or shared
  uint32_t flags = UNIT_DESC_CLASS_BIT;              // one bit per class of the chain
  char display_name[UNIT_DISPLAY_NAME_SIZE] = {};    // as written, cut to 39 characters
  char file_name[UNIT_FILE_NAME_SIZE] = {};          // lower case; empty when sharing
  UNIT_DESC* source = nullptr;                       // whose graphics are shared
  int32_t selector = 1;
  int32_t health = 1;
  int32_t ammo1 = 0;
  int32_t ammo2 = 0;
  DESC_PAIR sight = {1, 1};                          // cells
  int32_t target_type = 0;
  int32_t attack_pref[TARGET_TYPES_MAX] = {};        // by target type
  ARMOUR_TABLE armour;
  int32_t scan_delay = -1;
  int32_t mech = 0;
  int32_t refill_time[3] = {};                       // ammo 1, ammo 2, repair: x 256
  int32_t refill_cost[3] = {};
  DESC_PAIR hp_loss = {0, 0};                        // x 256
  int32_t can_be_crushed = 0;
  int32_t can_attack_point = 0;
  DESC_PAIR alarm_range = {5, 1};                    // cells
  int32_t camouflage = 0;
  int32_t radius = 0;
  int32_t selection_type = -1;
  int32_t para_animation = 8;
  int32_t directed_explosion = -1;
  int32_t radial_explosion = -1;
  float return_time_factor = 1.0f;
  char* crew_name = nullptr;                         // "crewunit" block until finish
  UNIT_DESC* crew_unit = nullptr;
  int32_t crew_number = 0;                           // 0 .. CREW_SURVIVORS_MAX
  DESC_PAIR crew_experience = {0, 0};                // x 256
  int32_t score_class = SCORE_CLASS_NONE;
  int32_t score_value = 0;
  EXPL_DESC* death_explosion = nullptr;
  SOUND_REF death_sound;
  RANK_SOUNDS sounds;
  SOUND_REF idle_sound;
  SOUND_REF moving_sound;
  mutable DESC_CAST_MEMO cast_memo;

 protected:
  // Steps 2 to 4 of make_unit: own graphics, then the object of the class (unit_kind is
  // the class's keyword).
  UNIT* make_unit_of(const char* unit_kind);
  // Step 1 for the classes with a crew, then make_unit_of.
  UNIT* make_crewed_unit(UNIT_DESC* crew, const char* unit_kind);
};

class TURN_DESC : public UNIT_DESC {
 public:
  explicit TURN_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;

  DESC_PAIR turn_delay = {0, 0};
};

class ENGINE_DESC : public TURN_DESC {
 public:
  explicit ENGINE_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int mover_mode() const override;
  int can_be_queued() override;
  int can_return(int contained) override;

  int32_t track_type = 0;           // 0 track, 1 wheel
  DESC_PAIR move_speed = {0, 0};    // x 256
  DESC_PAIR crush_experience = {0, 0};
};

class VEHICLE_DESC : public ENGINE_DESC {
 public:
  explicit VEHICLE_DESC(const char* name);
  int parse_key(LINE_TOKENIZER* tokens) override;
  int32_t immobility_threshold() const override;

  int32_t moving_damage = 0;
  ANIM_REF move_smoke;
  SOUND_REF move_smoke_sound;
};

class STATIC_DESC : public UNIT_DESC {
 public:
  explicit STATIC_DESC(const char* name);
};

// Key parsers shared with other classes. Each answers 1 when the line is taken, 0 when it
// is refused (reported where a lookup or the count says why).
// The armour of one hit type from token first on: hit type name, six integers.
int parse_armor(int first, const LINE_TOKENIZER* tokens, ARMOUR_TABLE table);
// sayack from key on: rank 1 .. 4, order-sound name, sound reference.
int parse_order_sound(int key, const LINE_TOKENIZER* tokens, SOUND_REF (*table)[ORDER_SOUNDS]);
// scream from token first on: rank 1 .. 4, value, event name, sound reference.
int parse_event_sound(int first, const LINE_TOKENIZER* tokens, EVENT_SOUND (*table)[EVENT_SOUNDS]);
// sayselect from key on: rank 1 .. 4, sound reference.
int parse_select_sound(int key, const LINE_TOKENIZER* tokens, SOUND_REF* table);
// Marks the selection and acknowledgement sounds of ranks 2 to 4 as not given, rank 1 and
// every event as silence.
void init_rank_sounds(RANK_SOUNDS* sounds);
// Copies each entry of ranks 2 to 4 still not given from the rank below.
void finish_rank_sounds(RANK_SOUNDS* sounds);

// Helpers of the key parsers.
// 0 and "to few params (%i) for %s" under ZR_UNITS_DESC when the line has fewer tokens.
int check_params(const LINE_TOKENIZER* tokens, int minimum);
// (a, b - a) of tokens i and i + 1, wrapping as the format's 32-bit words do.
DESC_PAIR pair_of(const LINE_TOKENIZER* tokens, int i);
// value x factor + add truncated toward zero, saturated at the 32-bit bounds (NaN: 0).
int32_t scale_float(float value, float factor, float add);
// A unit description of units by name (not quiet; "none" allowed as asked) that has the
// class bit wanted; 0 with a report when it is missing, is of another class or is desc.
int find_unit_of_class(const char* name, UNIT_DESC** result, int allow_none, uint32_t wanted, const UNIT_DESC* desc,
                       const char* key);
// "%s<suffix>" of the graphics file name into buffer.
void graphics_path(char* buffer, uint32_t size, const char* file_name, const char* suffix);
