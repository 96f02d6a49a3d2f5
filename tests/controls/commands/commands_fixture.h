// A small world for the command tests: a 64 x 64 passable map, four players on three
// sides, unit doubles whose answers the tests set, the game mode, an effect pool with
// the marker animation, and the queue, stream state and unit table emptied around
// every test.
#pragma once
#include <cstdio>
#include <new>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "controls/commands/command_queue.h"
#include "controls/commands/command_stream.h"
#include "controls/commands/order_executors.h"
#include "controls/selection.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/net/net_session_hooks.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_manager.h"
#include "engine/sound/sound_ref.h"
#include "game/game_mode.h"
#include "game/modes/cgame_modes.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "units/unit_orders.h"
#include "units/unit_services.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

namespace commands_test {

// A unit whose checks, smart-order answers and costs the test sets.
struct DOUBLE_UNIT : UNIT {
  // The default 2 is nonzero, so a new double passes these checks until a test sets 0 to make it
  // refuse.
  int answer = 2;                          // every can_... check and can_hook_gun (nullptr)
  uint32_t actions = 0;                    // target_actions
  // An action with no entry here reads as 0, which the dispatch tests rely on as "cannot reach". A
  // test therefore has to list each action the unit may join.
  std::map<uint32_t, int> reach;           // target_reach by action
  int32_t cost = 0;                        // tow_cost and service_cost
  std::map<const UNIT*, int32_t> costs;    // service_cost by gun, when given
  std::map<const UNIT*, int> hooks;        // can_hook_gun by gun, when given (else answer)
  // Left null, the unit has nothing to say. A test that wants speech points this at a sound
  // reference such as voice_.
  const SOUND_REF* ack = nullptr;
  int ack_calls = 0;
  int serve_checks = 0;

  int can_move_to(int, int) override { return answer; }
  int can_attack_move_to(int, int) override { return answer; }
  int can_attack_unit(UNIT*) override { return answer; }
  int can_attack_point(int, int) override { return answer; }
  int can_take_passenger(int, int) override { return answer; }
  int can_take_in_tow(int, int) override { return answer; }
  int can_release_crew(int, int) override { return answer; }
  int has_occupants() override { return answer; }
  // The comma operator counts the call first and then returns the answer, so a test can tell a
  // unit that was asked and refused from one that was never asked.
  int can_serve_unit(UNIT*) override { return ++serve_checks, answer; }
  int can_lay_mine(int, int) override { return answer; }
  int can_collect_mines(int, int) override { return answer; }
  int can_repair_bridge(int, int) override { return answer; }
  int can_build_at(int, int, int) override { return answer; }
  int can_salvo_point(int, int) override { return answer; }
  int can_shell_point(int, int) override { return answer; }
  int can_turn_to(int, int) override { return answer; }
  int can_take_cover() override { return answer; }
  int can_scatter() override { return answer; }
  uint32_t target_actions(const void*) override { return actions; }
  int target_reach(const void*, uint32_t action) override {
    // A lookup with find leaves the map as the test wrote it, where operator[] would add an entry
    // for each action that is asked about.
    auto it = reach.find(action);
    return it == reach.end() ? 0 : it->second;
  }
  int32_t tow_cost(UNIT*, int) override { return cost; }
  int32_t service_cost(UNIT* gun, int) override {
    auto it = costs.find(gun);
    return it == costs.end() ? cost : it->second;
  }
  int can_hook_gun(UNIT* gun) override {
    // Null is the general question whether this unit hooks guns at all, so it skips the per-gun
    // table. With hooks = {{g2, 0}} and the default answer, null gives 2, g2 gives 0 and another
    // gun gives 2.
    if (!gun) return answer;
    auto it = hooks.find(gun);
    return it == hooks.end() ? answer : it->second;
  }
  const void* ack_sound(int, int) override {
    ++ack_calls;
    return ack;
  }
  void halt() override {}
};

// The single-play mode with its side results and saves recorded (what the command stream
// hands the mode is the test's matter, not what the mode then does).
struct MODE_CALLS {
  uint32_t side_results;
  int result_player, result;
  uint32_t saves;
  int save_player;
  char save_name[16];
  uint8_t save_identity[16];
};
// The record lives outside the mode because SetUp builds the mode and TearDown destroys it. SetUp
// clears the record, so the counts start from 0 in each test.
inline MODE_CALLS g_mode_calls = {};
struct RECORDING_MODE : cgame_single {
  void execute_save(int player, const char* name, const uint8_t* identity) override {
    MODE_CALLS& c = g_mode_calls;
    ++c.saves;
    c.save_player = player;
    // The copy holds at most 15 characters and the terminator, so a longer name is cut. A null
    // name is recorded as an empty one.
    std::snprintf(c.save_name, sizeof c.save_name, "%s", name ? name : "");
    // A null identity leaves the bytes of the previous save in place, so compare save_identity
    // only after a save that passed one.
    if (identity) std::memcpy(c.save_identity, identity, sizeof c.save_identity);
  }
  void side_result(int player, int result) override {
    ++g_mode_calls.side_results;
    g_mode_calls.result_player = player;
    g_mode_calls.result = result;
  }
};

class DOUBLE_DESC : public UNIT_DESC {
 public:
  DOUBLE_DESC(const char* name, uint32_t class_bits) : UNIT_DESC(name) {
    flags = UNIT_DESC_CLASS_BIT | class_bits;
    health = 100;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override {
    // The block has to be as large as the type built in it. A descriptor for a bigger double must
    // override make_unit with its own size and type, as CONTROL_DESC does. A failed allocation
    // gives null, which callers must expect.
    void* block = mem_alloc(sizeof(DOUBLE_UNIT), "unit.%s", display_name);
    return block ? new (block) DOUBLE_UNIT() : nullptr;
  }
  // Reports success without loading anything, so the doubles need no graphics files.
  int load_graphics() override { return 1; }
};

// One marker on the map: its cell, variant and draw-list pass.
struct MARKER {
  int x, y, variant, pass;
  bool operator==(const MARKER&) const = default;
};

class CommandsTest : public ::testing::Test {
 protected:
  // Derived fixtures must call this before adding their own state, because it overwrites g_game
  // and the unit table as a whole.
  void SetUp() override {
    g_net_session_hooks = NET_SESSION_HOOKS{};
    g_unit_table = UNIT_TABLE{};
    g_game = GAME_STATE{};
    g_map.width = g_map.height = 64;
    std::memset(g_map.flags, 0, sizeof g_map.flags);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    std::memset(g_map.buildings, 0, sizeof g_map.buildings);
    for (int p = 0; p < PLAYER_RECORDS; ++p) g_players[p] = PLAYER_RECORD{};
    // Players 0 and 1 share side 0, player 2 has side 1 and player 3 has side 2. The side bits
    // below therefore come out as 1, 1, 2 and 4.
    const int sides[4] = {0, 0, 1, 2};
    for (int p = 0; p < 4; ++p) {
      g_players[p].state = PLAYER_HUMAN;
      g_players[p].side = uint8_t(sides[p]);
    }
    std::memset(g_side_bits, 0, sizeof g_side_bits);
    std::memset(g_ally_masks, 0, sizeof g_ally_masks);
    std::memset(g_enemy_masks, 0, sizeof g_enemy_masks);
    for (int p = 0; p < 4; ++p) g_side_bits[p] = uint8_t(1u << sides[p]);
    // These masks hold one bit for each player, not for each side. 0x000B is bits 0, 1 and 3, so
    // player 3 is an ally of 0 and 1 although its side differs, and player 2 is the enemy of all
    // three.
    g_ally_masks[0] = g_ally_masks[1] = g_ally_masks[3] = 0x000B;
    g_ally_masks[2] = 0x0004;
    g_enemy_masks[0] = g_enemy_masks[1] = g_enemy_masks[3] = 0x0004;
    g_enemy_masks[2] = 0x000B;
    g_game.game_mode = new (mem_alloc(sizeof(RECORDING_MODE), "cgame_single")) RECORDING_MODE();
    g_mode_calls = MODE_CALLS{};
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_EQ(alloc_effect_pools(), 1);
    marker_.file_count = 2;
    g_mapacklevel = &marker_;
    // The ids start at 2, so entry 0 is level 2 and entry 1 is level 3. That is why the tests
    // expect passes of 1 << 2 for move markers and 1 << 3 for attack markers.
    for (int k = 0; k < INTERFACE_MAPACK; ++k) g_mapack[k] = k + 2;
    command_session_reset();
    g_refused_command_streams = 0;
    // Fixed states make each draw repeatable. The first is the synchronised generator, the second
    // the local one.
    random_set_states(0x1234567, 0x7654321);
    error_report_trace_reset();
    std::memset(&scheme_, 0, sizeof scheme_);
    scheme_.next_allowed = 0xFFFFFFF0u;   // every play is refused before it reaches a device
    voice_.scheme = &scheme_;
  }
  // Runs before the fixture's members are destroyed, so the units and effects go while the
  // descriptors and the marker they refer to still exist.
  void TearDown() override {
    command_session_reset();
    free_units();
    free_effect_pools();
    // The global points into this fixture object and would dangle once the test is over.
    g_mapacklevel = nullptr;
    cgame_destroy(g_game.game_mode);
    g_game.game_mode = nullptr;
  }

  // The downcast holds because the descriptor is a DOUBLE_DESC, whose make_unit builds a
  // DOUBLE_UNIT or a type derived from it. The cell is written straight into the unit without a
  // link_cell call, so a test that looks units up through the map links them itself, as place does
  // in the controls fixture.
  DOUBLE_UNIT* make(DOUBLE_DESC* desc, int player, int x, int y) {
    UNIT* u = create_unit(desc, player);
    if (!u) return nullptr;
    u->cell_x = int16_t(x);
    u->cell_y = int16_t(y);
    // All four low bits are set, which covers the side bits 1, 2 and 4 in use here. A test hides
    // the unit by writing 0.
    u->team_sight = 0xF;
    u->last_damage = UNIT_OWNER_NOBODY;
    return static_cast<DOUBLE_UNIT*>(u);
  }
  DOUBLE_UNIT* tank(int player, int x, int y) { return make(&tank_, player, x, y); }
  DOUBLE_UNIT* soldier(int player, int x, int y) { return make(&soldier_, player, x, y); }
  // Marks are only added. A unit marked earlier in the test still takes part in later commands
  // until its flag is cleared by hand.
  static void mark(std::initializer_list<UNIT*> units) {
    for (UNIT* u : units) u->flags |= UF_COMMAND_MARK;
  }
  static void select(std::initializer_list<UNIT*> units) {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) selection_set_unit(u, false);
    for (UNIT* u : units) selection_set_unit(u, true);
  }

  // The orders waiting in the ring, oldest first: code and argument (cell or point).
  struct ORDER {
    // Unit orders leave x and y at 0 and point orders leave unit null, so the defaulted comparison
    // can compare whole orders. The helpers at and on build the two forms.
    int code, x, y;
    UNIT* unit;
    bool operator==(const ORDER&) const = default;
  };
  static std::vector<ORDER> orders(const UNIT* u) {
    std::vector<ORDER> out;
    // Walks the ring without changing it. The index wraps at ORDER_RING_SIZE, and head equal to
    // tail means empty.
    for (int i = u->orders.head; i != u->orders.tail; i = (i + 1) % ORDER_RING_SIZE) {
      const ORDER_ENTRY& e = u->orders.entries[i];
      // The code decides which reading of the argument is valid, so the point and the unit must
      // not be read the wrong way round.
      if (e.code >= ORDER_FIRST_UNIT_CODE) out.push_back(ORDER{e.code, 0, 0, e.arg.unit()});
      else out.push_back(ORDER{e.code, e.arg.x(), e.arg.y(), nullptr});
    }
    return out;
  }
  static ORDER at(int code, int x, int y) { return ORDER{code, x, y, nullptr}; }
  static ORDER on(int code, UNIT* u) { return ORDER{code, 0, 0, u}; }
  static int highlight(const UNIT* u) { return (u->flags & UF_HIGHLIGHT_MASK) >> UF_HIGHLIGHT_SHIFT; }

  // The result follows the map row by row, not the order in which markers were made, so back() is
  // the rightmost marker of the lowest row. Effects with another animation are left out.
  std::vector<MARKER> markers() const {
    std::vector<MARKER> out;
    for (int y = 0; y < g_map.height; ++y)
      for (int x = 0; x < g_map.width; ++x)
        for (uint16_t i = g_map.effect_heads[map_cell_index(x, y)]; i != EFFECT_NONE;) {
          const EFFECT* e = effect_at(i);
          if (e->animation == &marker_) out.push_back(MARKER{x, y, e->file, e->pass});
          i = e->next;
        }
    return out;
  }

  DOUBLE_DESC tank_{"tank", TURN_DESC_CLASS_BIT | VEHICLE_DESC_CLASS_BIT};
  DOUBLE_DESC soldier_{"soldier", INFANTRY_DESC_CLASS_BIT | SOLDIER_DESC_CLASS_BIT};
  DOUBLE_DESC gun_{"gun", TURN_DESC_CLASS_BIT | TOWGUN_DESC_CLASS_BIT};
  ANIMAT_DESC marker_{"marker"};
  SOUND_SCHEME scheme_;
  SOUND_REF voice_{};
};

}  // namespace commands_test
