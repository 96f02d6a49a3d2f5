// Reinforcements: the call-in of a group, the arrival of one unit per tick at a free spot
// of its entry point, its order into the target zone, and the freeing of what is done.
#include <cstring>

#include "engine/input/interface_texts.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/game_state.h"
#include "interface/text/message_log.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/map/zones.h"
#include "world/players/support_groups.h"

namespace {
constexpr const char* TAG = "RESERV";
constexpr uint32_t ARRIVAL_TEXT = 59;

bool valid_entry_point(int e) { return e >= 0 && e < ENTRY_POINT_COUNT; }

// Quarters a soldier entering with the facing may take: bit q for quarter q.
uint32_t facing_quarters(int facing) {
  // Bit 0 of a quarter picks the column and bit 1 the row, as place_arrival uses them. So 0x5 is
  // the column of lower x and 0x3 the row of lower y.
  if (facing < 8) return 0x5;     // 0 and 2
  if (facing < 16) return 0x1;    // 0
  if (facing < 24) return 0x3;    // 0 and 1
  return 0x2;                     // 1
}

// Whether the description accepts the cell; the soldier's quarter in *quarter.
bool spot_accepts(UNIT_DESC* d, int x, int y, int player, int facing, int* quarter) {
  // The classes are tried in a fixed order, and a description with none of these bits fits
  // nowhere. The quarter is written for soldiers alone.
  if (d->flags & VEHICLE_DESC_CLASS_BIT) return cell_enterable_by(x, y, player, d->whole_cell_flag()) != 0;
  if (d->flags & TOWGUN_DESC_CLASS_BIT) return cell_free_and_passable_for(x, y, player) != 0;
  if (d->flags & SOLDIER_DESC_CLASS_BIT) {
    const uint32_t allowed = facing_quarters(facing);
    for (int q = 0; q < 4; ++q)
      if ((allowed >> q & 1) && cell_free_for(x, y, 1 << q)) {
        *quarter = q;
        return true;
      }
  }
  return false;
}

void wait_busy(REINFORCEMENT* record) {
  const int32_t wait = g_misc_desc.reinforcement_flagbusy_wait;
  // Clamped to the 16 bits of the countdown, so a negative wait means a retry on the next tick.
  record->countdown = uint16_t(wait < 0 ? 0 : wait > 65535 ? 65535 : wait);
}

// A random cell of the target zone for the unit's kind; the map centre when none is found.
void arrival_destination(UNIT_DESC* d, int player, int zone, int* x, int* y) {
  // The search takes a pair of zones; giving the same one twice keeps it to a single zone.
  const ZONE_PAIR pair{uint8_t(zone), uint8_t(zone)};
  int found = 0;
  if (d->flags & SOLDIER_DESC_CLASS_BIT) found = pick_zone_cell_open(pair, x, y);
  else if (d->flags & VEHICLE_DESC_CLASS_BIT) found = pick_zone_cell_passable(pair, x, y, player, d->mover_mode());
  else if (d->flags & TOWGUN_DESC_CLASS_BIT) found = pick_zone_cell_walkable(pair, x, y, player);
  if (!found) {
    *x = g_map.width / 2;
    *y = g_map.height / 2;
  }
}

void place_arrival(UNIT* unit, const SUPPORT_UNIT_ENTRY& entry, const ENTRY_SPOT& spot) {
  // Cells are 32 map units wide: cell 10 covers 320..351 and gives 335, near its middle.
  int32_t px = 32 * spot.x + 15, py = 32 * spot.y + 15;
  if (entry.description->flags & SOLDIER_DESC_CLASS_BIT) {
    // A soldier stands in the middle of a 16-unit quarter: cell 10 with quarter 1 gives 21 * 16 +
    // 8 = 344.
    px = (2 * spot.x + (spot.quarter & 1)) * 16 + 8;
    py = (2 * spot.y + spot.quarter / 2) * 16 + 8;
  }
  unit->init_from_record(&entry.percent, px, py, spot.facing);
  // Entries without a description have no unit to add.
  for (uint32_t k = 0; k < entry.contained_count; ++k)
    if (entry.contained[k].description) unit->add_contained(&entry.contained[k].percent, entry.contained[k].description);
  unit->put_on_map();
}
}  // namespace

int find_entry_spot(int entry_point, UNIT_DESC* description, int player, ENTRY_SPOT* spot) {
  if (!valid_entry_point(entry_point) || !description) return 0;
  const ENTRY_POINT& e = g_entry_points[entry_point];
  // An entry point on the border ring starts one cell further in and is searched along that edge,
  // with a facing fixed by the edge. Left and right are tested before top and bottom, which
  // decides the corners. Elsewhere both steps stay 0, so the same cell is tried each time, and the
  // facing is a random 0..31.
  int x = e.border_x, y = e.border_y, dx = 0, dy = 0, facing = 0;
  if (e.border_x == 3) x = 4, dy = 1, facing = 0;
  else if (e.border_x == g_map.width - 4) x = g_map.width - 5, dy = 1, facing = 16;
  else if (e.border_y == 3) y = 4, dx = 1, facing = 8;
  else if (e.border_y == g_map.height - 4) y = g_map.height - 5, dx = 1, facing = 24;
  else facing = int((random_sync_step() >> 16) & 31);
  // Stands after the random draw, so an entry point without spots still uses up a random step when
  // it is off the border.
  if (e.count <= 0) return 0;
  for (int i = 0; i < e.count && i <= ENTRY_POINT_MAX_SPOTS; ++i, x += dx, y += dy) {
    // A cell outside the interior is passed over but still uses up one of the tries.
    if (!map_cell_interior(x, y)) continue;
    int quarter = 0;
    if (spot_accepts(description, x, y, player, facing, &quarter)) {
      *spot = ENTRY_SPOT{x, y, facing, quarter};
      return 1;
    }
  }
  return 0;
}

int add_reinforcement(int player, SUPPORT_GROUP* group, int entry_point, int zone, int countdown) {
  if (player < 0 || player >= SUPPORT_QUEUES) {
    report_error(TAG, "reinforcement player %d out of range\n", player);
    return 0;
  }
  if (!valid_entry_point(entry_point)) {
    report_error(TAG, "reinforcement entry point %d out of range\n", entry_point);
    return 0;
  }
  if (!group) {
    report_error(TAG, "reinforcement without a group\n");
    return 0;
  }
  // Nothing is linked or referenced until both allocations have succeeded, so a failure only has
  // to free the record.
  auto* record = static_cast<REINFORCEMENT*>(mem_alloc(sizeof(REINFORCEMENT), "reinfor"));
  if (!record) return 0;
  uint8_t* arrived = nullptr;
  // A group without units gets no array; the first arrival step after the countdown then frees the
  // record.
  if (group->unit_count) {
    arrived = static_cast<uint8_t*>(mem_alloc(group->unit_count, "arrived"));
    if (!arrived) {
      mem_free(record);
      return 0;
    }
    // Entries without a description count as arrived from the start. Otherwise find_entry_spot
    // would refuse them each time and hold up the units behind them.
    for (uint32_t i = 0; i < group->unit_count; ++i) arrived[i] = group->units[i].description ? 0 : 1;
  }
  // The record's own hold on the group, given back by free_reinforcement.
  support_group_ref(group);
  *record = REINFORCEMENT{g_reinforcements, uint16_t(countdown < 0 ? 0 : countdown > 65535 ? 65535 : countdown),
                         uint8_t(entry_point), uint8_t(zone), group, arrived, uint8_t(player)};
  g_reinforcements = record;
  return 1;
}

void tick_reinforcements() {
  for (REINFORCEMENT* r = g_reinforcements; r;) {
    // Fetched first, because the step may free the record.
    REINFORCEMENT* next = r->next;
    reinforcement_arrival_step(r);
    r = next;
  }
}

void reinforcement_arrival_step(REINFORCEMENT* record) {
  // A countdown of 2 uses up two ticks, and the third one brings the first unit.
  if (record->countdown > 0) {
    --record->countdown;
    return;
  }
  SUPPORT_GROUP* group = record->group;
  uint32_t i = 0;
  while (i < group->unit_count && record->arrived[i]) ++i;
  // Reached on the tick after the last unit came in, as each call places at most one.
  if (i == group->unit_count) {
    free_reinforcement(record);
    return;
  }
  const SUPPORT_UNIT_ENTRY& entry = group->units[i];
  ENTRY_SPOT spot;
  if (!find_entry_spot(record->entry_point, entry.description, record->player, &spot)) {
    // The arrived flag stays clear, so the same unit is tried again after the wait.
    wait_busy(record);
    return;
  }
  UNIT* unit = create_unit(entry.description, record->player);
  if (!unit) {
    wait_busy(record);
    return;
  }
  // Index 0 ties the message to the group's first entry, so later units arrive without one.
  if (g_game.network_play && record->player == g_game.local_player && i == 0) {
    const char* text = interface_text(ARRIVAL_TEXT);
    // The text goes through "%s", so a per cent sign in it is not read as a format.
    show_game_message(&g_message_log, spot.x, spot.y, "%s", text ? text : "");
  }
  // Set once the unit exists, so that a failed creation is repeated and a successful one is not.
  record->arrived[i] = 1;
  place_arrival(unit, entry, spot);
  int x = 0, y = 0;
  arrival_destination(entry.description, record->player, record->zone, &x, &y);
  const uint8_t order = unit->can_attack_move_to(x, y) ? ORDER_ATTACK_MOVE : ORDER_MOVE;
  unit_push_order_xy(&unit->orders, order, int16_t(x), int16_t(y));
}

void free_reinforcement(REINFORCEMENT* record) {
  // Walks the links rather than the records, so the head and a later record are unlinked in the
  // same way.
  for (REINFORCEMENT** link = &g_reinforcements; *link; link = &(*link)->next)
    if (*link == record) {
      *link = record->next;
      break;
    }
  // Saved because the record is freed before the group is released.
  SUPPORT_GROUP* group = record->group;
  mem_free(record->arrived);
  mem_free(record);
  if (group) support_group_release(group);
}

void cancel_player_support(int player) {
  if (player < 0 || player >= SUPPORT_QUEUES) {
    report_error(TAG, "support player %d out of range\n", player);
    return;
  }
  empty_support_queue(&g_support_queues[player]);
  for (REINFORCEMENT* r = g_reinforcements; r;) {
    // Taken before the record can be freed.
    REINFORCEMENT* next = r->next;
    if (r->player == player) free_reinforcement(r);
    r = next;
  }
}
