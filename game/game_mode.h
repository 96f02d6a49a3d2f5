// The game mode of a session: single play ("cgame_single") or the network flag game
// ("cgame_flags"), one object with a table of operations that the session, the frame
// and the network call.
#pragma once
#include <cstdint>

struct DRAW_RECORD;

struct cgame {
  virtual ~cgame() = default;
  virtual int load_keys() = 0;            // the mode's key file
  virtual int read_mission_desc() = 0;    // operation 3
  virtual int on_start() = 0;             // loading step 17
  virtual int setup_starts() = 0;         // start positions, after the screen opened
  virtual int bind_groups() = 0;          // after the scripts' first run
  virtual int start_view() = 0;           // the first camera position
  virtual void tick() = 0;                // the mode's rules, every world tick
  // Operation 10, every drawn frame's collect step: queues the mode's own records
  // (add_draw_node, 0x4000) and marks their areas.
  virtual void draw_map() = 0;
  // Operation 11: draws one of those records in each pass whose bit its node carries.
  virtual void draw_record(const DRAW_RECORD* node) = 0;
  virtual void on_end() = 0;              // the session unloads
  // Operation 23: a save request of the command stream (the name ends with its NUL,
  // the identity is 16 bytes). Every machine runs it.
  virtual void execute_save(int player, const char* name, const uint8_t* identity) { (void)player, (void)name, (void)identity; }
  // Operation 27: a player's result from the command stream.
  virtual void side_result(int player, int result) { (void)player, (void)result; }
  // Operation 28: a player dropped by the network (reason 0 mismatch, 1 silent, 2 left).
  virtual void side_left(int player, uint32_t reason) { (void)player, (void)reason; }
  // The info key: the sides' statistics.
  virtual void show_side_stats() {}
  virtual const char* tag() const = 0;    // the class name, also the block's tag
};

// Creates the session's mode in a heap block tagged with its class name: the flag
// game in network play, else single play. Null when memory runs out.
cgame* cgame_create(int network_play);
// Destroys and frees it; null is ignored.
void cgame_destroy(cgame* mode);
