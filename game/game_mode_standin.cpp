// Stand-in game modes until the rules are built: every operation succeeds and does
// nothing; tests make chosen operations refuse through the seam below. A side result and
// a save request are recorded; a player dropped leaves the game as the base body has it.
#include <cstdio>
#include <cstring>
#include <new>

#include "game/game_mode.h"
#include "game/game_mode_standin.h"
#include "engine/input/interface_texts.h"
#include "engine/module/memory.h"
#include "interface/text/message_log.h"
#include "world/players/players.h"

// Bit mask of CGAME_OP_* values; bits may be combined.
uint32_t g_cgame_standin_refusals = 0;
CGAME_STANDIN_CALLS g_cgame_standin_calls = {};

namespace {

// With refusals 9 (1 + 8), load_keys and setup_starts answer 0 and the other four operations
// answer 1.
int answer(uint32_t operation) { return (g_cgame_standin_refusals & operation) ? 0 : 1; }

// Reasons 0, 1 and 2 select the texts 40, 41 and 42.
constexpr int32_t TEXT_SIDE_LEFT = 40;   // + the reason
constexpr int LEFT_RESULT = 4;

class cgame_single : public cgame {
 public:
  int load_keys() override { return answer(CGAME_OP_LOAD_KEYS); }
  int read_mission_desc() override { return answer(CGAME_OP_READ_MISSION_DESC); }
  int on_start() override { return answer(CGAME_OP_ON_START); }
  int setup_starts() override { return answer(CGAME_OP_SETUP_STARTS); }
  int bind_groups() override { return answer(CGAME_OP_BIND_GROUPS); }
  int start_view() override { return answer(CGAME_OP_START_VIEW); }
  void tick() override {}
  void draw_map() override {}
  void draw_record(const DRAW_RECORD*) override {}
  void on_end() override {}
  // The name is cut to 15 characters and its NUL, and a null name is recorded as empty. A null
  // identity leaves the bytes of an earlier call in the record; any other must have 16 readable
  // bytes.
  void execute_save(int player, const char* name, const uint8_t* identity) override {
    CGAME_STANDIN_CALLS& c = g_cgame_standin_calls;
    ++c.saves;
    c.save_player = player;
    std::snprintf(c.save_name, sizeof c.save_name, "%s", name ? name : "");
    if (identity) std::memcpy(c.save_identity, identity, sizeof c.save_identity);
  }
  void side_result(int player, int result) override {
    ++g_cgame_standin_calls.side_results;
    g_cgame_standin_calls.result_player = player;
    g_cgame_standin_calls.result = result;
  }
  // A number outside the table, or a slot already empty or removed, is ignored before anything is
  // recorded, so it yields neither a result nor a message.
  void side_left(int player, uint32_t reason) override {
    if (player < 0 || player >= PLAYER_RECORDS) return;
    if (g_players[player].state == PLAYER_EMPTY || g_players[player].state == PLAYER_REMOVED) return;
    side_result(player, LEFT_RESULT);
    remove_player(player);
    message_log_set_int(&g_message_log, 0, player);
    const char* text = interface_text(TEXT_SIDE_LEFT + int32_t(reason));
    // The text goes through "%s", so a percent sign in it is not read as a format; a missing text
    // shows as empty.
    show_game_message(&g_message_log, -1, -1, "%s", text ? text : "");
  }
  const char* tag() const override { return "cgame_single"; }
};

// Differs from the single mode in its tag alone; refusals and recorded calls are shared.
class cgame_flags : public cgame_single {
 public:
  const char* tag() const override { return "cgame_flags"; }
};

template <typename MODE>
cgame* make(const char* tag) {
  // The object is built inside a mem_alloc block, so it must end through cgame_destroy and not
  // through delete. When the allocation fails no constructor runs and the result is null.
  void* block = mem_alloc(sizeof(MODE), "%s", tag);
  return block ? new (block) MODE() : nullptr;
}

}  // namespace

cgame* cgame_create(int network_play) {
  return network_play ? make<cgame_flags>("cgame_flags") : make<cgame_single>("cgame_single");
}

void cgame_destroy(cgame* mode) {
  if (!mode) return;
  // The virtual destructor runs the derived class's part first; the block may only be freed after
  // it.
  mode->~cgame();
  mem_free(mode);
}
