// Running animations: starting an effect in its cell's chain, queueing it for the row
// draw list, drawing it, and taking it out of its chain.
#include "world/effects/effects.h"

#include "engine/maths/dirty_grid.h"
#include "game/game_state.h"
#include "interface/windows/window_manager.h"
#include "world/descriptions/animat_desc.h"
#include "world/map/map_state.h"
#include "world/view/row_draw_list.h"

// Keeps short-lived animations in a fixed pool whose records sit either on the free list or in the
// chain of one map cell, both linked through the same next field. Starting an effect moves a
// record from the free list to its cell's chain, and unlinking moves it back. For each frame,
// queueing turns a record into a draw node holding its screen place and age, and drawing works
// from that node. Nothing can start until the pool is allocated and its free list linked.
EFFECT_POOL g_effect_pool = {nullptr, EFFECT_NONE, 0};

namespace {

constexpr int CELL_PIXELS = 32;
constexpr int HEIGHT_ZERO = 48;   // the code of height 0

// Halving lets one byte cover a wider span: height 20 gives 58, anything from -96 down gives 0 and
// anything from 414 up gives 255. Without the clamp, the byte would wrap.
uint8_t height_code(int height) {
  const int code = (height >> 1) + HEIGHT_ZERO;
  return uint8_t(code < 0 ? 0 : code > 255 ? 255 : code);
}

}  // namespace

// EFFECT_NONE lies beyond the pool, so the end of a chain also yields null and loops can stop on
// it.
EFFECT* effect_at(uint16_t index) {
  if (!g_effect_pool.effects || index >= EFFECT_POOL_SIZE) return nullptr;
  return &g_effect_pool.effects[index];
}

const ANI_FILE* effect_file(const EFFECT* effect) {
  const ANIMAT_DESC* a = effect->animation;
  if (!a || effect->file >= a->file_count) return nullptr;
  return a->files[effect->file];
}

// Subtracting in 16 bits survives the wrap of the tick: a start at 65530 and a low tick of 4 give
// age 10.
uint32_t effect_age(const EFFECT* effect) { return uint16_t(uint16_t(g_game.game_tick) - effect->start_tick); }

// An effect without a file counts as over, so that it is removed instead of staying in its chain.
// With a loop of 40 ticks, age 39 still runs and age 40 is over.
bool effect_expired(const EFFECT* effect) {
  const ANI_FILE* file = effect_file(effect);
  return !file || int64_t(effect_age(effect)) >= file->ticks_per_loop;
}

// Afterwards *link already names the successor, so a caller walking the chain must not advance
// link as well.
void effect_unlink(uint16_t* link) {
  EFFECT* effect = effect_at(*link);
  if (!effect) return;
  // Saved first, because the next assignment overwrites the index that the free list needs.
  const uint16_t index = *link;
  *link = effect->next;
  effect->next = g_effect_pool.free_head;
  g_effect_pool.free_head = index;
}

EFFECT* spawn_effect(ANIMAT_DESC* animation, int x, int y, int height, int file, int group, int id, int always) {
  // Tested before the division, which truncates toward zero and would put x = -5 in cell 0.
  if (x < 0 || y < 0) return nullptr;
  const int cx = x / CELL_PIXELS, cy = y / CELL_PIXELS;
  if (cx >= g_map.width || cy >= g_map.height) return nullptr;
  if (!animation || file < 0 || file >= animation->file_count) return nullptr;
  if (id < 0 || id > EFFECT_PASS_LAST) return nullptr;
  const uint16_t index = g_effect_pool.free_head;
  EFFECT* effect = effect_at(index);
  if (!effect) return nullptr;
  // The record leaves the free list only after every check has passed, so a refused start loses
  // none.
  g_effect_pool.free_head = effect->next;
  uint16_t& head = g_map.effect_heads[map_cell_index(cx, cy)];
  effect->next = head;
  head = index;
  const int mx = x % CELL_PIXELS, my = y % CELL_PIXELS;
  effect->animation = animation;
  // For the point (70, 40) the cell is (2, 1) and the remainders are 6 and 8, giving dx -2 and dy
  // 7.
  effect->dx = int8_t(mx - my);
  effect->dy = uint8_t((mx + my) >> 1);
  effect->height_code = height_code(height);
  effect->file = uint8_t(file);
  effect->group = uint8_t(group);
  // With id at most 5, the shifted bit cannot collide with EFFECT_ALWAYS.
  effect->pass = uint8_t((1u << id) | (always ? EFFECT_ALWAYS : 0));
  effect->cell_x = uint8_t(cx);
  effect->cell_y = uint8_t(cy);
  effect->start_tick = uint16_t(g_game.game_tick);
  return effect;
}

int queue_effect(EFFECT* effect, int cell_x, int cell_y, int visible) {
  const ANI_FILE* file = effect_file(effect);
  const uint32_t age = effect_age(effect);
  if (!file || int64_t(age) >= file->ticks_per_loop) return 0;
  // Returns 1 although nothing is queued, since 0 would make the caller unlink an effect that is
  // still running.
  if (!visible && !(effect->pass & EFFECT_ALWAYS)) return 1;
  const int x = cell_x + effect->dx;
  const int row = cell_y + effect->dy;
  // Doubling undoes the halving in the height code: code 58 lifts the picture by 20 pixels. The
  // row leaves the lift out, so the sort key stays at the ground point.
  const int y = row + 2 * (HEIGHT_ZERO - effect->height_code);
  if (const RLE_SPRITE* frame = ani_frame(file, effect->group, age))
    dirty_grid_mark_sprite(&g_window_manager.screen_grid, x, y, frame, EFFECT_MARK_BITS);
  DRAW_RECORD record = {};
  record.flags = uint16_t(effect->pass & ~EFFECT_ALWAYS);
  record.x = int16_t(x);
  record.y = int16_t(y);
  record.row_key = int16_t(row);
  record.id = uint16_t(effect - g_effect_pool.effects);
  // The age travels with the node, so drawing picks the same frame that was marked here.
  record.extra = uint16_t(age);
  add_draw_node(&record, DRAW_KIND_EFFECT);
  return 1;
}

void draw_effect(EFFECT* effect, const DRAW_RECORD* node) {
  const ANI_FILE* file = effect_file(effect);
  const RLE_SPRITE* frame = ani_frame(file, effect->group, node->extra);
  if (!frame) return;
  ani_draw(file, node->x, node->y, node->row_key, frame);
  dirty_grid_mark_sprite(&g_window_manager.screen_grid, node->x, node->y, frame, uint8_t(file->dirty_bits));
}
