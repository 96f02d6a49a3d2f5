// The game mode of a session: the rule book of single play ("cgame_single") or of the
// network flag game ("cgame_flags"), one object whose 30 operations the session, the
// frame, the units, the command stream and the network call. The base class holds what
// both modes keep: how the local player's game ended and every player's statistics.
#pragma once
#include <cstdint>

struct DRAW_RECORD;
struct LINE_TOKENIZER;
struct UNIT;
struct UNIT_SNAPSHOT;
class PLANE_DESC;

constexpr int CGAME_PLAYERS = 12;
constexpr int CGAME_CATEGORIES = 5;      // tank, gun, sold, avia, car
constexpr int CGAME_CATEGORY_AVIA = 3;
constexpr int32_t CGAME_NO_RESULT = 5;   // local_result before the local player's end

// A player's result as the session command carries it.
enum : int32_t {
  SIDE_DRAW = 0,
  SIDE_VICTORY = 1,
  SIDE_DEFEAT = 2,
  SIDE_QUIT = 3,
  SIDE_LEFT = 4,
  SIDE_DROPPED = 5,
};

struct cgame {
  virtual ~cgame() = default;

  // 0 .. 6: keys, loading and the tick.
  virtual const char* key_file();
  virtual int parse_key(const LINE_TOKENIZER* tokens);   // 1 a known key
  virtual int load_keys();            // 0 when the key file is missing
  virtual int read_mission_desc();
  virtual int on_start();             // loading step 17
  virtual void on_end();              // the session unloads
  virtual void tick();                // every world tick, after the shots and effects
  // 7 .. 9: statistics from the death paths and the air wings.
  virtual void unit_destroyed(UNIT* unit);
  // A unit that existed only as a record (passenger, crew) of a destroyed container.
  virtual void unit_lost(const UNIT* container, const UNIT_SNAPSHOT* record);
  // A plane of the owner's wing shot down by the shooter (12 nobody).
  virtual void plane_shot_down(int owner, const PLANE_DESC* plane, int shooter);
  // 10 .. 14: the map view, the minimap, the statistics line, the pointer.
  virtual void draw_map();
  virtual void draw_record(const DRAW_RECORD* node);
  virtual void draw_minimap(int shift);
  virtual void show_side_stats();
  virtual void pointer_at(int x, int y);
  // 15 .. 22: the mission start.
  virtual int setup_starts();         // before the scripts' first run
  virtual void check_objects(int g0, int g1, int g2, int delay);
  virtual void add_reserve(uint32_t mask, int g0, int g1, int g2, int delay);
  virtual void add_plane_award(uint32_t mask, int count, int kind);
  virtual void add_bombs(uint32_t mask, int count, int kind);
  virtual void add_phrase(uint32_t mask, int phrase);
  virtual int bind_groups();          // after the scripts' first run
  virtual int start_view();           // the first camera position
  // 23 .. 26: saving. The name ends with its NUL, the identity is 16 bytes.
  virtual void execute_save(int player, const char* name, const uint8_t* identity);
  virtual int save_state(void* stream);
  virtual int load_state(void* file);
  virtual void relocate();
  // 27 .. 29: the ends of the players.
  virtual void side_result(int player, int result);
  // A player dropped by the network (reason 0 mismatch, 1 silent, 2 left).
  virtual void side_left(int player, uint32_t reason);
  // The local player's end: kind -1 only sends the result, else leave_kind := kind.
  virtual void report_end(int result, int kind);

  virtual const char* tag() const;    // the class name, also the block's tag

  int32_t local_result = CGAME_NO_RESULT;
  int32_t leave_kind = 0;
  int32_t kills[CGAME_PLAYERS][CGAME_CATEGORIES] = {};
  int32_t losses[CGAME_PLAYERS][CGAME_CATEGORIES] = {};
  int32_t score[CGAME_PLAYERS] = {};

 protected:
  void clear_statistics();
  // The statistics rule: nothing for a unit of its destroyer or of category 100.
  void count_loss(int owner, int destroyer, int category, int32_t value);
  // The base side result; false when nothing was recorded (bad player or result, or a
  // player no longer in command).
  bool record_side_result(int player, int result);
};

// Creates the session's mode in a heap block tagged with its class name: the flag
// game in network play, else single play. Null when memory runs out.
cgame* cgame_create(int network_play);
// Destroys and frees it; null is ignored.
void cgame_destroy(cgame* mode);
