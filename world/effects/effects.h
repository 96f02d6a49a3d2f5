// Running animations: the EFFECT record, its pool chained per map cell, and starting,
// queueing and drawing an effect.
#pragma once
#include <cstdint>

class ANIMAT_DESC;
struct ANI_FILE;
struct DRAW_RECORD;

constexpr uint32_t EFFECT_POOL_SIZE = 8192;
constexpr uint16_t EFFECT_NONE = 0xFFFF;
constexpr int EFFECT_PASS_LAST = 5;         // draw-list ids 0 (fl_lay) .. 5 (fl_smoke)
constexpr uint8_t EFFECT_ALWAYS = 0x80;    // in the pass byte: drawn also where the local side does not see
constexpr uint8_t EFFECT_MARK_BITS = 0x58; // screen-grid bits a queued effect's picture gets

// One running animation.
struct EFFECT {
  ANIMAT_DESC* animation;
  uint16_t next;         // next of the cell chain or the free list; EFFECT_NONE
  int8_t dx;             // screen x from the cell's top corner: (x mod 32) - (y mod 32)
  uint8_t dy;            // screen y from the top corner: ((x mod 32) + (y mod 32)) >> 1
  uint8_t height_code;   // (height >> 1) + 48, clamped to 0 .. 255
  uint8_t file;          // the variant
  uint8_t group;
  uint8_t pass;          // 1 << draw-list id, | EFFECT_ALWAYS
  uint8_t cell_x, cell_y;
  uint16_t start_tick;   // low 16 bits of the game tick at the start
};

// The effects and their free list; the cell chains start in the map's effect_heads.
struct EFFECT_POOL {
  EFFECT* effects;       // "animats" block of EFFECT_POOL_SIZE, null while no mission runs
  uint16_t free_head;
  int32_t sweep_row;     // the map row expire_effects swept last
};
extern EFFECT_POOL g_effect_pool;

// The effect of a pool index, null for one outside the pool or with no pool.
EFFECT* effect_at(uint16_t index);
// The file an effect plays, null when its variant is not in its description.
const ANI_FILE* effect_file(const EFFECT* effect);
// The effect's age in game ticks, modulo 65536.
uint32_t effect_age(const EFFECT* effect);
// Whether the effect's run is over.
bool effect_expired(const EFFECT* effect);
// Takes the effect *link names out of its cell chain (link is the cell's head or the
// predecessor's next) and pushes it on the free list.
void effect_unlink(uint16_t* link);

// Starts an effect at a map pixel point in the cell's chain; null off the map, with the
// pool full, for a variant the description lacks, or a draw-list id outside 0 .. 5.
EFFECT* spawn_effect(ANIMAT_DESC* animation, int x, int y, int height, int file, int group, int id, int always);
// Queues an effect of a walked cell (its top corner at view (cell_x, cell_y)): 0 when its
// run is over (the caller unlinks it), else 1, having marked its picture and added a
// draw node when the cell is visible or the effect is always drawn.
int queue_effect(EFFECT* effect, int cell_x, int cell_y, int visible);
// Draws a queued effect with its node, and marks its picture with the file's bits.
void draw_effect(EFFECT* effect, const DRAW_RECORD* node);
