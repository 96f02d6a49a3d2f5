// What a unit showed in the last drawn frame (its SCREEN_RECORD), the bits of its picture
// choice and the screen-grid flags the display marks.
#pragma once
#include <cstdint>

constexpr int16_t SCREEN_HIDDEN = -32000;   // y of a record the local side does not see
constexpr uint8_t BAR_NONE = 255;           // health_bar: no bars; an ammunition bar: not shown
constexpr uint8_t BAR_SHOWN_BELOW = 63;     // ammunition and experience bars of 63 or more are not drawn
constexpr int BAR_HALF_WIDTH_MAX = 127;     // 2W stays below BAR_NONE

// Screen-grid flags as the units use them.
enum : uint8_t {
  DIRTY_DRAWN = 0x02,     // a picture was drawn over the cell in this frame
  DIRTY_SHADOW = 0x04,    // a shadow was drawn over it
  DIRTY_RESTORE = 0x08,   // restore the cell from the background before the layers
  DIRTY_PRESENT = 0x10,   // copy the cell to the screen through the fog
  DIRTY_PRESENT_PLAIN = 0x20,   // the compositor's: copy it to the screen without the fog
  DIRTY_REPEAT = 0x40,    // after presenting, restore and present it again next frame
  MARK_CHANGED = DIRTY_RESTORE | DIRTY_PRESENT,                  // 24: an area that changed
  MARK_RUNNING = DIRTY_RESTORE | DIRTY_PRESENT | DIRTY_REPEAT,   // 88: flashes, highlighted units
};

// Bits of SCREEN_RECORD::sprite_bits.
enum : uint16_t {
  SPRITE_TURRET_MASK = 0x001F,
  SPRITE_CLASS_FLAG = 0x0020,     // the anti-aircraft vehicle's air mode
  SPRITE_TURRET_BITS = 0x003F,    // what a turret-only change touches
  SPRITE_HULL_SHIFT = 6,
  SPRITE_CONDITION_SHIFT = 11,
  SPRITE_SEE_THROUGH = 1u << 13,
  SPRITE_BODY_BITS = 0x3FC0,      // hull facing, condition, see-through
};
enum : int { CONDITION_INTACT = 0, CONDITION_IMMOBILE = 1, CONDITION_WRECK = 2 };

// Parts of a record that are marked separately.
enum : int { PART_OVERLAY = 1, PART_BODY = 2, PART_TURRET = 4, PARTS_ALL = 7 };

// A crew soldier a gun or an emplacement shows: its screen offset from the weapon's point
// (dy CREW_MARK_NONE: nobody there), its health bar (0 .. 15, BAR_NONE) and picture bits
// (bits 0-2 direction, 3-7 frame, 8-15 animation set).
constexpr int8_t CREW_MARK_NONE = -127;
struct CREW_MARK {
  int8_t dx = 0, dy = CREW_MARK_NONE;
  uint8_t bar = BAR_NONE;
  uint16_t bits = 0;
};

// Absolute screen coordinates (before the camera); created hidden with no bars, so a
// unit's first shown frame marks its whole area.
struct SCREEN_RECORD {
  int16_t x = 0;                       // px - py
  int16_t y = SCREEN_HIDDEN;           // (px + py) >> 1, or SCREEN_HIDDEN
  uint8_t health_bar = BAR_NONE;
  uint8_t experience_bar = BAR_NONE;
  uint8_t ammo_bars[2] = {BAR_NONE, BAR_NONE};
  uint8_t group_mark = 0;              // group key shown as a digit; 0 none
  uint16_t sprite_bits = 0;
  uint32_t pips = 0;                   // carriers: two bits per load box
  int8_t bar_dx = 0, bar_dy = 0;       // soldiers: the true point minus the drawn anchor
  CREW_MARK crew[2];                   // guns, emplacements, the engineer truck's workers
};

inline int record_hull(const SCREEN_RECORD& r) { return (r.sprite_bits >> SPRITE_HULL_SHIFT) & 31; }
inline int record_turret(const SCREEN_RECORD& r) { return r.sprite_bits & SPRITE_TURRET_MASK; }
inline int record_condition(const SCREEN_RECORD& r) { return (r.sprite_bits >> SPRITE_CONDITION_SHIFT) & 3; }
inline bool record_see_through(const SCREEN_RECORD& r) { return (r.sprite_bits & SPRITE_SEE_THROUGH) != 0; }
inline bool record_hidden(const SCREEN_RECORD& r) { return r.y == SCREEN_HIDDEN; }
// Placing a unit on the map: hidden, x 0, no bars, no digit, sprite bits 0.
inline void reset_screen_record(SCREEN_RECORD* r) { *r = SCREEN_RECORD{}; }
