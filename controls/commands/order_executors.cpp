// The order executors and the acknowledgement.
#include "controls/commands/order_executors.h"

#include "controls/commands/formation.h"
#include "controls/commands/order_costs.h"
#include "engine/maths/random.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_ref.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "units/combat/combat.h"
#include "units/unit_orders.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"

// Turns a chain of units into queued orders, feedback and one spoken reply. Callers reset the
// group, link units and then run an executor, which usually clears a receiving unit's ring unless
// Shift is held, pushes the order and shows markers or highlights for units of the local player.
// The cheapest-unit executors cut the chain down to their choice before the reply, so the chosen
// unit is the one that answers. The chain lives in the units' own collection_link, so linking a
// unit into another group breaks the old chain.
SELECTION_GROUP g_selection_group = {};

namespace {

bool appending(const SELECTION_GROUP* g) { return (g->modifiers & MOD_SHIFT) != 0; }
bool local(const UNIT* u) { return u->owner == g_game.local_player; }

int32_t fire_cost(UNIT* u, int32_t x, int32_t y, int32_t, int) { return gaub_fire_cost(u, x, y); }
int32_t salvo_cost(UNIT* u, int32_t x, int32_t y, int32_t, int busy) { return katya_salvo_cost(u, x, y, busy); }
int32_t builder_cost(UNIT* u, int32_t x, int32_t y, int32_t kind, int busy) {
  return gruz_build_cost(u, x, y, kind, busy);
}

// Fire and build orders take a point on the map only.
bool point_allowed(uint8_t code, int32_t x, int32_t y) {
  // Point attacks and the four build codes are checked. The shift turns pixels into 32-pixel
  // cells, so x 100 lies in cell 3. Other codes pass even off the map.
  const bool needs_map = code == ORDER_ATTACK_POINT || (code >= ORDER_BUILD && code <= ORDER_BUILD + 3);
  return !needs_map || map_cell_on_map(x >> 5, y >> 5);
}

// The link is cut as well, or a walk from the unit would run on into the rest of the old chain.
void alone(SELECTION_GROUP* g, UNIT* u) {
  g->first = u;
  u->collection_link = nullptr;
}

void group_move(SELECTION_GROUP* g, int reply, uint8_t code, uint8_t soldier_code, int32_t tx, int32_t ty, int marker,
                int highlight) {
  if (!g->first) return;
  // One record serves the whole loop: it is set up from the full chain, and the units are then
  // placed one by one against the same grid.
  FORMATION f;
  formation_setup(&f, g->first, tx, ty, g->modifiers);
  for (UNIT* u = g->first; u; u = u->collection_link) {
    // Clearing comes before placement, so without Shift a unit that gets no cell is left with no
    // orders.
    if (!appending(g)) u->clear_orders();
    int32_t x = 0, y = 0;
    if (!formation_place(&f, u, local(u) ? marker : MARKER_NONE, &x, &y)) continue;
    const uint8_t c = (u->class_bits() & SOLDIER_DESC_CLASS_BIT) ? soldier_code : code;
    unit_push_order_xy(&u->orders, c, int16_t(x), int16_t(y));
    if (highlight && local(u)) highlight_unit(u);
  }
  if (reply) order_play_reply(g, code);
}

}  // namespace

// The last field keeps the howitzer's existing orders: fire is appended even without Shift.
const POINT_COST HOWITZER_FIRE_COST = {fire_cost, 0, 1};
const POINT_COST SALVO_COST = {salvo_cost, 0, 0};
POINT_COST build_cost(int kind) { return POINT_COST{builder_cost, kind, 0}; }
int32_t tow_cost_of(UNIT* unit, UNIT* target, int busy) { return unit->tow_cost(target, busy); }
int32_t service_cost_of(UNIT* unit, UNIT* target, int busy) { return unit->service_cost(target, busy); }
int32_t engineer_serve_cost_of(UNIT* unit, UNIT* target, int busy) { return gruz_serve_cost(unit, target, busy); }

void group_reset(SELECTION_GROUP* group, uint32_t modifiers) { *group = SELECTION_GROUP{nullptr, nullptr, modifiers}; }

void group_link(SELECTION_GROUP* group, UNIT* unit) {
  unit->collection_link = group->first;
  group->first = unit;
}

// Both chains use the same collection_link, so a unit may be in just one of them at a time.
void group_link_second(SELECTION_GROUP* group, UNIT* unit) {
  unit->collection_link = group->second;
  group->second = unit;
}

int group_size(const SELECTION_GROUP* group) {
  int n = 0;
  for (const UNIT* u = group->first; u; u = u->collection_link) ++n;
  return n;
}

void show_order_marker(int kind, int32_t x, int32_t y) {
  if (kind < 0 || kind >= INTERFACE_MAPACK || !g_mapacklevel) return;
  spawn_effect(static_cast<ANIMAT_DESC*>(g_mapacklevel), x, y, 0, kind, 0, g_mapack[kind], 0);
}

// Restarts the countdown at 15. Clearing the masked bits first drops the old count, and bits
// outside the mask stay.
void highlight_unit(UNIT* unit) {
  unit->flags = uint16_t((unit->flags & ~UF_HIGHLIGHT_MASK) | (15u << UF_HIGHLIGHT_SHIFT));
}

void order_clear_each(SELECTION_GROUP* group, int reply) {
  for (UNIT* u = group->first; u; u = u->collection_link) u->clear_orders();
  if (reply) order_play_reply(group, 0);
}

void order_each(SELECTION_GROUP* group, int reply, uint8_t code, int highlight) {
  if (!group->first) return;
  for (UNIT* u = group->first; u; u = u->collection_link) {
    if (!appending(group)) u->clear_orders();
    unit_push_order(&u->orders, code);
    if (highlight && local(u)) highlight_unit(u);
  }
  if (reply) order_play_reply(group, code);
}

void order_to_point(SELECTION_GROUP* group, int reply, uint8_t code, int32_t x, int32_t y, int marker, int highlight) {
  // A refused point returns before any ring is cleared, so the units carry on with what they had.
  if (!group->first || !point_allowed(code, x, y)) return;
  bool marked = false;
  for (UNIT* u = group->first; u; u = u->collection_link) {
    if (!appending(group)) u->clear_orders();
    unit_push_order_xy(&u->orders, code, int16_t(x), int16_t(y));
    if (!local(u)) continue;
    if (marker >= 0 && !marked) {
      show_order_marker(marker, x, y);
      marked = true;
    }
    if (highlight) highlight_unit(u);
  }
  if (reply) order_play_reply(group, code);
}

void order_group_move(SELECTION_GROUP* group, int reply, uint8_t code, int32_t cell_x, int32_t cell_y, int marker,
                      int highlight) {
  group_move(group, reply, code, code, cell_x, cell_y, marker, highlight);
}

void order_group_move_soldiers(SELECTION_GROUP* group, int reply, uint8_t code, uint8_t soldier_code, int32_t cell_x,
                               int32_t cell_y, int marker, int highlight) {
  group_move(group, reply, code, soldier_code, cell_x, cell_y, marker, highlight);
}

void order_on_unit(SELECTION_GROUP* group, int reply, UNIT* target, uint8_t code) {
  if (!group->first || !target) return;
  for (UNIT* u = group->first; u; u = u->collection_link) {
    if (!appending(group)) u->clear_orders();
    unit_push_order_unit(&u->orders, code, target);
    if (local(u)) highlight_unit(target);
  }
  if (reply) order_play_reply(group, code);
}

void order_cheapest_at_point(SELECTION_GROUP* group, int reply, int32_t x, int32_t y, const POINT_COST& cost,
                             uint8_t code) {
  if (!point_allowed(code, x, y)) return;
  const int busy = cost.always_append ? 1 : int(group->modifiers & MOD_SHIFT);
  // Starting at the refusal cost with a strict comparison rules out units that cannot take the
  // order. Costs of 300, 16777215, 120 and 120 pick the third unit. If nobody qualifies, orders
  // and chain stay as they were.
  int32_t best = ORDER_COST_NONE;
  UNIT* chosen = nullptr;
  int asked = 0;
  for (UNIT* u = group->first; u; u = u->collection_link) {
    ++asked;
    const int32_t c = cost.cost(u, x, y, cost.kind, busy);
    if (c < best) {
      best = c;
      chosen = u;
    }
  }
  if (!chosen) return;
  if (!appending(group) && !cost.always_append) chosen->clear_orders();
  unit_push_order_xy(&chosen->orders, code, int16_t(x), int16_t(y));
  if (local(chosen)) {
    show_order_marker(code == ORDER_ATTACK_POINT ? MARKER_ATTACK : MARKER_MOVE, x, y);
    // The highlight shows which of several units was chosen; a lone unit gets none.
    if (asked > 1) highlight_unit(chosen);
  }
  alone(group, chosen);
  if (reply) order_play_reply(group, code);
}

void order_cheapest_on_unit(SELECTION_GROUP* group, int reply, UNIT* target, UNIT_COST cost, uint8_t code) {
  if (!target) return;
  const int busy = int(group->modifiers & MOD_SHIFT);
  int32_t best = ORDER_COST_NONE;
  UNIT* chosen = nullptr;
  int asked = 0;
  for (UNIT* u = group->first; u; u = u->collection_link) {
    ++asked;
    const int32_t c = cost(u, target, busy);
    if (c < best) {
      best = c;
      chosen = u;
    }
  }
  if (!chosen) return;
  if (!appending(group)) chosen->clear_orders();
  unit_push_order_unit(&chosen->orders, code, target);
  if (local(chosen)) {
    highlight_unit(target);
    if (asked > 1) highlight_unit(chosen);
  }
  alone(group, chosen);
  if (reply) order_play_reply(group, code);
}

void order_play_reply(const SELECTION_GROUP* group, uint8_t code) {
  const UNIT* first = group->first;
  if (!first || !local(first)) return;
  // A sound without a scheme counts as none. Both passes below use this same test, so the index
  // drawn over the count lands on a unit that can speak.
  auto sound_of = [code](UNIT* u) -> const SOUND_REF* {
    const int rank = unit_rank(u);
    const SOUND_REF* ref = static_cast<const SOUND_REF*>(u->ack_sound(rank, code));
    return ref && ref->scheme ? ref : nullptr;
  };
  int count = 0;
  for (UNIT* u = group->first; u; u = u->collection_link)
    if (sound_of(u)) ++count;
  if (!count) return;
  // Scales a draw below 32768 to 0 .. count - 1: 20000 with five speakers gives 100000 >> 15 = 3.
  // Machines of other players have already returned, so a synchronised generator must not be used
  // here.
  int index = int((int64_t(random_local()) * count) >> 15);
  for (UNIT* u = group->first; u; u = u->collection_link) {
    const SOUND_REF* ref = sound_of(u);
    // The index falls only at units with a sound: at index 1, with the first and third units able
    // to speak, the third plays.
    if (ref && index-- == 0) {
      sound_play(ref->scheme, ref->volume, ref->repeat_ms);
      return;
    }
  }
}
