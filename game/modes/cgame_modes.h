// The two game modes: single play, and the network flag game with its flag groups,
// start positions and countdown.
#pragma once
#include <cstdint>

#include "game/game_mode.h"

class ANIMAT_DESC;
struct SUPPORT_GROUP;

class cgame_single : public cgame {
 public:
  void tick() override;   // the script countdown on the mode clock
  void unit_destroyed(UNIT* unit) override;
  void unit_lost(const UNIT* container, const UNIT_SNAPSHOT* record) override;
  void side_result(int player, int result) override;
  const char* tag() const override;
};

constexpr int FLAG_OBJECTS = 32;
constexpr int FLAG_GROUPS = 12;
constexpr int FLAG_RESERVES = 8;
constexpr int FLAG_PLANES = 4;
constexpr int FLAG_PHRASES = 8;
constexpr int FLAG_NATIONS = 3;
constexpr int FLAG_SIDES = 4;

struct FLAG_AWARD {
  int32_t kind;    // plane slot 0 .. 3
  int32_t count;
};

struct FLAG_GROUP {
  int32_t flags;         // bit i: flag object i
  int32_t open_sides;    // bit t: side t may still capture it
  int32_t reserve_count;
  SUPPORT_GROUP* reserves[FLAG_RESERVES][FLAG_NATIONS];   // by the receiver's nation
  int32_t reserve_delay[FLAG_RESERVES];
  int32_t plane_count;
  FLAG_AWARD planes[FLAG_PLANES];
  int32_t bomb_count;
  FLAG_AWARD bombs[FLAG_PLANES];
  int32_t phrase_count;
  int32_t phrases[FLAG_PHRASES];
};

class cgame_flags : public cgame {
 public:
  const char* key_file() override;
  int parse_key(const LINE_TOKENIZER* tokens) override;
  void tick() override;
  void draw_map() override;
  void draw_record(const DRAW_RECORD* node) override;
  void draw_minimap(int shift) override;
  void pointer_at(int x, int y) override;
  int setup_starts() override;
  void check_objects(int g0, int g1, int g2, int delay) override;
  void add_reserve(uint32_t mask, int g0, int g1, int g2, int delay) override;
  void add_plane_award(uint32_t mask, int count, int kind) override;
  void add_bombs(uint32_t mask, int count, int kind) override;
  void add_phrase(uint32_t mask, int phrase) override;
  int bind_groups() override;
  int start_view() override;
  int save_state(void* stream) override;
  int load_state(void* file) override;
  void side_result(int player, int result) override;
  const char* tag() const override;

  // The group of exactly that mask, appended when new; null after a report.
  FLAG_GROUP* group_of_mask(uint32_t mask);
  void flag_scan();           // phase 14
  void local_countdown();     // phase 15
  void capture(int group, int side);

  int32_t once = 0;
  uint32_t side_flags[FLAG_SIDES] = {};
  int32_t start_entry[CGAME_PLAYERS] = {};
  int32_t group_of_flag[FLAG_OBJECTS] = {};
  int32_t flag_owner[FLAG_OBJECTS] = {};
  int32_t group_count = 0;
  FLAG_GROUP groups[FLAG_GROUPS] = {};
  int32_t countdown = -1;     // the local player's; -1 not running
  int32_t lit_group = -1;     // the local minimap's
  int32_t capture_range = 1;  // cells
  int32_t no_flags_time = 7500;
  int32_t no_units_time = 3000;
  ANIMAT_DESC* flag_animation = nullptr;
  uint16_t variant_colours[13] = {};   // user.pl entries 128 .. 140
};

// The flag game's side allocation over the 16 entry points (the synchronised generator
// in a fixed order); entry points it gives a side hold that side, the others side 4.
void allocate_flag_sides();
