// The shot and effect pools: allocation, the per-tick driver, the row sweep and the
// unit-id bookkeeping inside shots.
#include "world/effects/effect_pools.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"

SHOT_POOL g_shot_pool = {nullptr, SHOT_NONE, SHOT_NONE, SHOT_NONE};

namespace {

// Pushes a record at the head of a list.
void push(uint16_t* head, uint16_t index) {
  g_shot_pool.records[index].next = *head;
  *head = index;
}

template <typename FN>
void for_each_shot(uint16_t head, FN fn) {
  for (uint16_t i = head; i != SHOT_NONE;) {
    SHOT_RECORD* r = shot_at(i);
    if (!r) return;
    i = r->next;
    fn(r);
  }
}

// Waiting shots count down; those ready are launched onto the flying list or dropped.
// The successor is read before the launch: a shot the launch takes joins the list's head
// and waits its first tick out in the next one.
void step_waiting() {
  uint16_t* link = &g_shot_pool.waiting_head;
  while (*link != SHOT_NONE) {
    const uint16_t index = *link;
    SHOT_RECORD* r = shot_at(index);
    if (!r) return;
    if (r->description->wait_step(r)) {
      link = &r->next;
      continue;
    }
    const uint16_t next = r->next;
    *link = next;
    push(r->description->launch(r) ? &g_shot_pool.flying_head : &g_shot_pool.free_head, index);
    // Step over what the launch put in front of the successor.
    while (*link != next && *link != SHOT_NONE) {
      SHOT_RECORD* taken = shot_at(*link);
      if (!taken) return;
      link = &taken->next;
    }
  }
}

// Flying shots step; those arriving hit and go back to the free list. The impacts' fragments
// join the waiting list, which this walk does not touch.
void step_flying() {
  uint16_t* link = &g_shot_pool.flying_head;
  while (*link != SHOT_NONE) {
    const uint16_t index = *link;
    SHOT_RECORD* r = shot_at(index);
    if (!r) return;
    if (r->description->fly_step(r)) {
      link = &r->next;
      continue;
    }
    r->description->impact(r);
    *link = r->next;
    push(&g_shot_pool.free_head, index);
  }
}

void rename_in_list(uint16_t head, UNIT_ID old_id, UNIT_ID new_id) {
  for_each_shot(head, [&](SHOT_RECORD* r) {
    if (r->shooter == old_id) r->shooter = new_id;
    if (r->target == old_id) r->target = new_id;
  });
}

}  // namespace

SHOT_RECORD* shot_at(uint16_t index) {
  if (!g_shot_pool.records || index >= SHOT_POOL_SIZE) return nullptr;
  return &g_shot_pool.records[index];
}

uint16_t shot_index(const SHOT_RECORD* record) {
  if (!g_shot_pool.records || record < g_shot_pool.records || record >= g_shot_pool.records + SHOT_POOL_SIZE)
    return SHOT_NONE;
  return uint16_t(record - g_shot_pool.records);
}

void shot_position(const SHOT_RECORD* r, int* x, int* y) {
  const int64_t steps = r->steps > 0 ? r->steps : 1;
  *x = int(r->start_x + (int64_t(r->target_x) - r->start_x) * r->step / steps);
  *y = int(r->start_y + (int64_t(r->target_y) - r->start_y) * r->step / steps);
}

int alloc_effect_pools() {
  free_effect_pools();
  g_shot_pool.records = static_cast<SHOT_RECORD*>(mem_alloc(sizeof(SHOT_RECORD) * SHOT_POOL_SIZE, "shots"));
  g_effect_pool.effects = static_cast<EFFECT*>(mem_alloc(sizeof(EFFECT) * EFFECT_POOL_SIZE, "animats"));
  if (!g_shot_pool.records || !g_effect_pool.effects) {
    free_effect_pools();
    report_error("ZR_EFFECTS", "No memory for the shot and effect pools\n");
    return 0;
  }
  memset(g_shot_pool.records, 0, sizeof(SHOT_RECORD) * SHOT_POOL_SIZE);
  memset(g_effect_pool.effects, 0, sizeof(EFFECT) * EFFECT_POOL_SIZE);
  for (uint32_t i = 0; i < SHOT_POOL_SIZE; ++i)
    g_shot_pool.records[i].next = i + 1 < SHOT_POOL_SIZE ? uint16_t(i + 1) : SHOT_NONE;
  for (uint32_t i = 0; i < EFFECT_POOL_SIZE; ++i)
    g_effect_pool.effects[i].next = i + 1 < EFFECT_POOL_SIZE ? uint16_t(i + 1) : EFFECT_NONE;
  g_shot_pool.free_head = 0;
  g_shot_pool.waiting_head = g_shot_pool.flying_head = SHOT_NONE;
  g_effect_pool.free_head = 0;
  g_effect_pool.sweep_row = 0;
  // The chains start empty: no effect of an earlier mission may stay on the map.
  for (uint16_t& head : g_map.effect_heads) head = EFFECT_NONE;
  return 1;
}

void free_effect_pools() {
  mem_free(g_shot_pool.records);
  mem_free(g_effect_pool.effects);
  g_shot_pool = {nullptr, SHOT_NONE, SHOT_NONE, SHOT_NONE};
  g_effect_pool = {nullptr, EFFECT_NONE, 0};
  for (uint16_t& head : g_map.effect_heads) head = EFFECT_NONE;
}

void tick_effects() {
  if (!g_shot_pool.records || !g_effect_pool.effects) return;
  step_waiting();
  step_flying();
  expire_effects();
}

void expire_effects() {
  if (!g_effect_pool.effects || g_map.height <= 0) return;
  for (int n = 0; n < EXPIRE_ROWS_PER_TICK; ++n) {
    if (++g_effect_pool.sweep_row >= g_map.height) g_effect_pool.sweep_row = 0;
    const int y = g_effect_pool.sweep_row;
    for (int x = 0; x < g_map.width; ++x) {
      uint16_t* link = &g_map.effect_heads[map_cell_index(x, y)];
      while (EFFECT* e = effect_at(*link)) {
        if (effect_expired(e)) effect_unlink(link);
        else link = &e->next;
      }
    }
  }
}

void replace_shot_unit(const UNIT* unit, UNIT_ID new_id) {
  if (!unit || !g_shot_pool.records) return;
  const UNIT_ID old_id = unit->id;
  rename_in_list(g_shot_pool.waiting_head, old_id, new_id);
  rename_in_list(g_shot_pool.flying_head, old_id, new_id);
}

void forget_shot_unit(const UNIT* unit) { replace_shot_unit(unit, 0); }

void mark_flying_shots() {
  if (!g_shot_pool.records) return;
  for_each_shot(g_shot_pool.flying_head, [](SHOT_RECORD* r) { r->description->mark_area(r); });
}

void draw_flying_shots() {
  if (!g_shot_pool.records) return;
  for_each_shot(g_shot_pool.flying_head, [](SHOT_RECORD* r) { r->description->draw(r); });
}
