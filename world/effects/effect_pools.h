// The shot pool with its waiting, flying and free lists, the per-tick driver of shots and
// effects, the row sweep, and the unit-id bookkeeping inside shots.
#pragma once
#include <cstdint>

#include "units/unit_services.h"

class SHOT_DESC;

constexpr uint32_t SHOT_POOL_SIZE = 4096;
constexpr uint16_t SHOT_NONE = 0xFFFF;
constexpr UNIT_ID SHOT_NO_SHOOTER = 0xFFFF;   // explosion fragments
constexpr int EXPIRE_ROWS_PER_TICK = 8;

// One projectile. Lists are linked by pool index, so a saved game restores them in order.
struct SHOT_RECORD {
  uint16_t next;          // waiting, flying or free list; SHOT_NONE
  SHOT_DESC* description;
  UNIT_ID shooter;        // 0 gone (dropped at launch), SHOT_NO_SHOOTER none
  UNIT_ID target;         // target unit or 0
  uint16_t target_x, target_y;   // aim point, map pixels
  uint16_t damage;
  uint8_t step;           // steps flown
  uint8_t steps;          // steps of the flight, at most 254
  uint16_t start_x, start_y;
  uint8_t direction;      // 0 .. 31 from start to aim point
  uint8_t counter;        // ticks to wait before launch; in flight the rocket's animation tick
  uint8_t owner;          // player who fired
  uint8_t spare;
};

struct SHOT_POOL {
  SHOT_RECORD* records;   // "shots" block of SHOT_POOL_SIZE, null while no mission runs
  uint16_t free_head;
  uint16_t waiting_head;
  uint16_t flying_head;
};
extern SHOT_POOL g_shot_pool;

// The record of a pool index, null for none; the index of a pool record.
SHOT_RECORD* shot_at(uint16_t index);
uint16_t shot_index(const SHOT_RECORD* record);
// Position at the current step in map pixels (steps 0 counts as 1).
void shot_position(const SHOT_RECORD* record, int* x, int* y);

// Allocates and clears both pools and chains their free lists; 0 (reported) without memory.
int alloc_effect_pools();
// Frees both pools (each only when present).
void free_effect_pools();
// Once per game tick: waiting shots, then flying shots, then the row sweep.
void tick_effects();
// Eight rows of the map per call: every expired effect leaves its chain.
void expire_effects();
// In every waiting and flying shot a shooter or target equal to the unit's id becomes
// new_id; forget_shot_unit puts 0.
void replace_shot_unit(const UNIT* unit, UNIT_ID new_id);
void forget_shot_unit(const UNIT* unit);
// Every flying shot's mark_area, and its draw, in list order (the map view's passes).
void mark_flying_shots();
void draw_flying_shots();
