// The rocket truck's think (mode 10): back to the zones, random moves, and the salvo
// decision over a grid of 8 x 8-cell blocks rated by attackable enemies and seen allies.
#include <cstring>

#include "engine/maths/random.h"
#include "units/ai/ai_patterns.h"
#include "units/ai/vehicle_ai.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "units/unit_table.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace {

// Gives each phase of the truck's think one job: phase 5 weighs a salvo, 6 brings a truck outside
// its zones back, 7 wanders. The salvo path passes its checks and its delay, counts units into a
// coarse grid in one pass, then scans the blocks for the best sum and queues an attack on that
// point. The delays live in KATYA_AI, seeded by katya_ai_place.
constexpr uint8_t MODE_SALVO = 10;
constexpr int kBlocks = 32;   // 8 x 8-cell blocks across a map of at most 256 cells

const AI_CLASS& katya_class() {
  static const AI_CLASS cls{0,
                            0,
                            ORDER_MOVE,
                            ACTION_MOVE,
                            0,
                            AI_PICK_PASSABLE,
                            AI_PICK_OPEN_MORE,
                            nullptr,
                            &g_misc_desc.ai_katyawaittozonemove,
                            &g_misc_desc.ai_katyawaitrndmove};
  return cls;
}

// Clamped so that a cell off the map still indexes the grid: -3 gives 0, 100 gives 12, 300 gives
// 31.
int block_of(int cell) { return cell < 0 ? 0 : cell >> 3 >= kBlocks ? kBlocks - 1 : cell >> 3; }

int has_salvo_ammo(const UNIT* truck) {
  const auto* d = dynamic_cast<const KATYA_DESC*>(truck->description);
  return d && int32_t(truck->ammunition[d->weapon.ammo_counter & 1]) >= d->weapon.ammo_per_shot;
}

void salvo_decision(TRUCK_UNIT* truck, KATYA_AI* ai, uint32_t flags) {
  if ((flags & AIG_BUILD) || truck->action != ACTION_STAND || !has_salvo_ammo(truck)) return;
  // Asked after the checks above, so the delay is left alone while the truck is busy or short of
  // ammunition.
  if (!ai_delay_due(&ai->ai_fire_delay, g_misc_desc.ai_katyawaitfire)) return;
  int32_t x = 0, y = 0;
  if (!katya_choose_salvo_point(truck, &x, &y)) return;
  truck->clear_orders();
  unit_push_order_xy(&truck->orders, ORDER_ATTACK_POINT, int16_t(x), int16_t(y));
}

}  // namespace

int katya_choose_salvo_point(TRUCK_UNIT* truck, int32_t* x, int32_t* y) {
  int16_t grid[kBlocks][kBlocks];
  std::memset(grid, 0, sizeof grid);
  const int owner = truck->owner;
  const uint32_t allies = owner <= 12 ? g_ally_masks[owner] : 0;
  for (UNIT* v = g_unit_table.first; v; v = v->next_unit) {
    int16_t& block = grid[block_of(v->cell_y)][block_of(v->cell_x)];
    if (v->is_attackable_by(owner)) ++block;
    // A seen ally outweighs one enemy: three attackable units and one such ally leave the block at
    // 1.
    if ((allies >> v->owner & 1) && v->is_visible_to(owner)) block = int16_t(block - 2);
  }
  // A rating must exceed this, not equal it; on a tie the earlier block stays.
  int32_t best = g_misc_desc.ai_katyaminfireunits;
  int found = 0;
  // Keeps the 3 x 3 sum inside the map: 128 cells make 16 blocks, so the last centre is 14. Under
  // 24 cells nothing is scanned.
  const int last_x = g_map.width / 8 - 2, last_y = g_map.height / 8 - 2;
  for (int by = 1; by <= last_y; ++by)
    for (int bx = 1; bx <= last_x; ++bx) {
      int32_t rating = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) rating += grid[by + j][bx + i];
      // Rated first: the truck's test only decides between blocks that would win.
      if (rating <= best) continue;
      // The middle of cell 4 of the block, at 32 pixels a cell: block 3 gives 912, in cell 28.
      const int32_t px = bx * 256 + 144, py = by * 256 + 144;
      if (!truck->can_salvo_point(px, py)) continue;
      best = rating, *x = px, *y = py, found = 1;
    }
  return found;
}

void katya_ai_place(KATYA_AI* ai) {
  ai->ai_fire_delay = uint16_t(random_sync_step() >> 16 & 63);
  ai->ai_zone_delay = uint8_t(random_sync_step() >> 16 & 63);
  ai->ai_wander_delay = uint16_t(random_sync_step() >> 16 & 63);
}

void katya_ai_think(TRUCK_UNIT* truck, KATYA_AI* ai, int phase) {
  AI_CALL call{};
  call.unit = truck;
  call.cls = &katya_class();
  call.delays = {nullptr, nullptr, &ai->ai_zone_delay, &ai->ai_wander_delay};
  if (!ai_group_view(truck, &call.view)) return;
  // A truck already firing at a point is left alone, so neither the return nor wandering breaks
  // off its salvo.
  if (call.view.mode != MODE_SALVO || truck->action == ACTION_ATTACK_POINT) return;
  if (phase == 6 && !ai_in_zones(truck, call.view.zones)) {
    ai_return_to_zones(call);
  } else if (phase == 7) {
    call.immobile = truck->immobile != 0;
    ai_wander(call);
  } else if (phase == 5) {
    salvo_decision(truck, ai, call.view.flags);
  }
}
