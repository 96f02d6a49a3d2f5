// The sound system's start, end and frame work, its clocks, and what it asks of the game
// field, the units and the air wings.
#pragma once
#include <cstdint>

struct SOUND_DEVICE;
struct SOUND_REF;
struct UNIT;
struct PLANE;

// The clocks of the sound system: the multimedia clock for play times and the system tick
// count for the device slots' start ticks. Tests replace them; null restores the platform's.
typedef uint32_t (*SOUND_CLOCK)();
uint32_t sound_time();
uint32_t sound_ticks();
void sound_set_clocks(SOUND_CLOCK time, SOUND_CLOCK ticks);

// The game field's view: camera (screen pixels of its top-left corner) and size.
struct SOUND_VIEW {
  int32_t camera_x, camera_y;
  int32_t width, height;
};

// Source kinds of attached channels and ambient candidates.
enum : uint32_t { SOUND_SOURCE_UNIT = 0, SOUND_SOURCE_PLANE = 1, SOUND_SOURCE_WOOFER = 2 };

// Receives ambient sound sources: kind, object, the reference it sounds and its map point.
class SOUND_SOURCE_VISITOR {
 public:
  virtual void visit(uint32_t kind, void* source, const SOUND_REF* ref, int32_t x, int32_t y) = 0;

 protected:
  ~SOUND_SOURCE_VISITOR() = default;
};

// What positional sound needs of the world. The session installs the real answers; until
// then a stand-in places units by their fields but hears none, hears the planes of the
// wings, and has a view of the field (the renderer's screen at 0, 0 before the field starts).
class SOUND_WORLD {
 public:
  virtual ~SOUND_WORLD() = default;
  virtual SOUND_VIEW view() = 0;
  // Map pixels of a unit (cell x 32 + sub-cell offset >> 8) and of a plane (x and y less
  // its height, truncated).
  virtual void unit_point(const UNIT* unit, int32_t* x, int32_t* y) = 0;
  virtual void plane_point(const PLANE* plane, int32_t* x, int32_t* y) = 0;
  // Every unit of the unit list that is alive and seen by the local side, with its ambient
  // sound reference, in list order.
  virtual void visit_units(SOUND_SOURCE_VISITOR& visitor) = 0;
  // Every plane of every wing, with its "fallsound" reference when its health is 0, else its
  // "idlesound" reference.
  virtual void visit_planes(SOUND_SOURCE_VISITOR& visitor) = 0;
};
SOUND_WORLD* sound_world();
void sound_set_world(SOUND_WORLD* world);

// Session start: the bank, the channels, the volumes and the music. 1 on success, also
// without a sound device (everything then stays silent); 0 with a report under "SOUND".
int sound_init();
// Session end: stops the music and every channel and frees the bank.
void sound_done();
// End of every frame; tick_flag is 1 when the world ticked in this frame.
void sound_tick(int tick_flag);
