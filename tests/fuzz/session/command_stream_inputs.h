// Entry function of the command-stream fuzzer: arbitrary blocks executed for any player
// slot on a small world of units that accept every order, as one machine or another.
// The corpus replay runs the same function.
#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "controls/commands/command_queue.h"
#include "controls/commands/command_stream.h"
#include "engine/maths/random.h"
#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "fuzz/file_inputs.h"
#include "game/game_mode.h"
#include "game/game_mode_test_seam.h"
#include "game/game_state.h"
#include "game/save/save_test_seam.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace command_stream_inputs {

// Takes every check and every smart action; costs and reach follow its id.
struct WILLING_UNIT : UNIT {
  int can_move_to(int, int) override { return 2; }
  int can_attack_move_to(int, int) override { return 2; }
  int can_attack_unit(UNIT*) override { return 2; }
  int can_attack_point(int, int) override { return 2; }
  int can_take_passenger(int, int) override { return 2; }
  int can_take_in_tow(int, int) override { return 2; }
  int can_release_crew(int, int) override { return 2; }
  int has_occupants() override { return 2; }
  int can_serve_unit(UNIT*) override { return 2; }
  int can_lay_mine(int, int) override { return 2; }
  int can_collect_mines(int, int) override { return 2; }
  int can_repair_bridge(int, int) override { return 2; }
  int can_build_at(int, int, int) override { return 2; }
  int can_salvo_point(int, int) override { return 2; }
  int can_shell_point(int, int) override { return 2; }
  int can_turn_to(int, int) override { return 2; }
  int can_take_cover() override { return 2; }
  int can_scatter() override { return 2; }
  // Asks about the unit doing the towing: a towed gun refuses to hook another gun, and no unit
  // hooks itself.
  int can_hook_gun(UNIT* gun) override { return !(class_bits() & TOWGUN_DESC_CLASS_BIT) && gun != this; }
  // The shift binds tighter than the mask, so id 3 offers action bit 8, while an id with remainder
  // 8 gives 256 & 0xFF, which is 0: a unit with no smart action.
  uint32_t target_actions(const void*) override { return 1u << (id % 9) & 0xFF; }
  int target_reach(const void*, uint32_t action) override { return (id + action) % 3; }
  // The different divisors make the cheapest unit depend on the job: id 7 tows for 0 but serves
  // for 2, id 5 tows for 5 but serves for 0.
  int32_t tow_cost(UNIT*, int busy) override { return int32_t(id % 7) + busy; }
  int32_t service_cost(UNIT*, int busy) override { return int32_t(id % 5) + busy; }
  void halt() override {}
};

class WILLING_DESC : public UNIT_DESC {
 public:
  WILLING_DESC(const char* name, uint32_t bits) : UNIT_DESC(name) { flags = UNIT_DESC_CLASS_BIT | bits; }
  UNIT* make_unit() override {
    // The object is built in place on a mem_alloc block; a failed allocation returns null and
    // constructs nothing.
    void* block = mem_alloc(sizeof(WILLING_UNIT), "unit.willing");
    return block ? new (block) WILLING_UNIT() : nullptr;
  }
  // Reports success without loading anything, so the descriptions need no picture files.
  int load_graphics() override { return 1; }
};

// A 40 x 40 map with a wall, players 0 to 3 on three sides, each with a vehicle, a
// towed gun and soldiers, and a crate of nobody.
inline void reset_world() {
  // The descriptions are static because they serve every input, while the units made from them are
  // freed and rebuilt each time.
  static WILLING_DESC vehicle("vehicle", TURN_DESC_CLASS_BIT | VEHICLE_DESC_CLASS_BIT);
  static WILLING_DESC gun("gun", TURN_DESC_CLASS_BIT | TOWGUN_DESC_CLASS_BIT);
  static WILLING_DESC soldier("soldier", INFANTRY_DESC_CLASS_BIT | SOLDIER_DESC_CLASS_BIT);
  // The pools and the game mode are kept from input to input and made again only after
  // release_world.
  if (!g_effect_pool.effects) alloc_effect_pools();
  if (!g_game.game_mode) g_game.game_mode = cgame_create(0);
  set_exit_box_opener([](int) {});   // the harness has no interface pictures
  set_save_writer([](const char*, int, const uint8_t*) { return 0; });   // nor a save folder
  for (int32_t& n : net_machine().session.slot_to_net) n = -1;   // a leave drops nobody
  // The units must go before the table is cleared, since clearing it loses the head of their list.
  free_units();
  g_unit_table = UNIT_TABLE{};
  g_map.width = g_map.height = 40;
  std::memset(g_map.flags, 0, sizeof g_map.flags);
  std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
  // The wall fills column 20 from row 10 to row 29, leaving ways round it above and below.
  for (int y = 10; y < 30; ++y) g_map.flags[map_cell_index(20, y)] = CELL_IMPASSABLE;
  const int sides[4] = {0, 0, 1, 2};
  for (int p = 0; p < PLAYER_RECORDS; ++p) g_players[p] = PLAYER_RECORD{};
  std::memset(g_side_bits, 0, sizeof g_side_bits);
  for (int p = 0; p < 4; ++p) {
    g_players[p].state = PLAYER_HUMAN;
    g_players[p].side = uint8_t(sides[p]);
    g_side_bits[p] = uint8_t(1u << sides[p]);
  }
  // Each mask has one bit per player: 0x0004 is player 2, and 0x000B is players 0, 1 and 3. So
  // player 3 is no enemy of players 0 and 1, though on another side.
  g_enemy_masks[0] = g_enemy_masks[1] = g_enemy_masks[3] = 0x0004;
  g_enemy_masks[2] = 0x000B;
  g_game.pause_flags = 0;
  command_session_reset();
  // Fixed random states make an input replay the same way.
  random_set_states(1, 1);
  int n = 0;
  for (int p = 0; p < 4; ++p)
    for (UNIT_DESC* d : {&vehicle, &gun, &soldier, &soldier}) {
      UNIT* u = create_unit(d, p);
      // The steps scatter the units over cells 5 to 34, inside the map: n = 5 gives x = 5 + 35 %
      // 30 = 10 and y = 5 + 15 = 20.
      u->cell_x = int16_t(5 + (n * 7) % 30);
      u->cell_y = int16_t(5 + (n * 3) % 30);
      // Sixteen units are made here, so every value from 0 to 15 occurs once.
      u->team_sight = uint8_t(n % 16);
      ++n;
    }
  create_unit(&soldier, UNIT_OWNER_NOBODY)->team_sight = 0xF;
}

// Frees what reset_world made (the replay test's end).
inline void release_world() {
  free_units();
  free_effect_pools();
  cgame_destroy(g_game.game_mode);
  // reset_world tests this pointer to decide whether to create a new mode.
  g_game.game_mode = nullptr;
  command_session_reset();
}

// Byte 0: the player slot whose block it is (0 to 13, so 12 and 13 run nothing); byte 1:
// this machine's player; the rest: the block.
inline file_inputs::FEED_RESULT feed_command_stream(const uint8_t* data, size_t size) {
  file_inputs::FEED_RESULT result;
  reset_world();
  const int slot = size ? data[0] % 14 : 0;
  g_game.local_player = size > 1 ? data[1] % 12 : 0;
  const uint8_t* block = size > 2 ? data + 2 : nullptr;
  const uint32_t length = size > 2 ? uint32_t(size - 2) : 0;
  const uint32_t reports = file_inputs::reports_now();
  // A refusal shows only as a rise of this counter, so a block that runs nothing counts as
  // accepted.
  const uint32_t refused = g_refused_command_streams;
  std::vector<uint8_t> before;
  // The snapshot holds each unit's raw order bytes and owner in list order, so an added or removed
  // unit shows too; changes to other fields do not.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&u->orders);
    before.insert(before.end(), p, p + sizeof u->orders);
    before.push_back(u->owner);
  }
  cmd_stream_execute(slot, block, length);
  result.accepted = g_refused_command_streams == refused;
  result.reports = file_inputs::reports_now() - reports;
  std::vector<uint8_t> after;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    // These two range checks hold for accepted and refused blocks alike.
    if (u->orders.head >= ORDER_RING_SIZE || u->orders.tail >= ORDER_RING_SIZE) result.broken = "a ring index past the ring";
    if (u->owner > UNIT_OWNER_NOBODY) result.broken = "an owner past nobody";
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&u->orders);
    after.insert(after.end(), p, p + sizeof u->orders);
    after.push_back(u->owner);
  }
  // A refusal must be all or nothing: no order may be queued before the block is turned down.
  if (!result.accepted && after != before) result.broken = "a refused block changed the units";
  // Slots 12 and 13 and blocks under 3 bytes must be ignored without counting as refused; a 4-byte
  // input leaves a 2-byte block, for example.
  if (!result.accepted && (slot >= 12 || length < 3)) result.broken = "a block that runs nothing was refused";
  return result;
}

}  // namespace command_stream_inputs
