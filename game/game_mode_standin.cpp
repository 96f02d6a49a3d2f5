// Stand-in game modes until the rules are built: every operation succeeds and does
// nothing; tests make chosen operations refuse through the seam below.
#include <new>

#include "game/game_mode.h"
#include "game/game_mode_standin.h"
#include "engine/module/memory.h"

uint32_t g_cgame_standin_refusals = 0;

namespace {

int answer(uint32_t operation) { return (g_cgame_standin_refusals & operation) ? 0 : 1; }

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
  const char* tag() const override { return "cgame_single"; }
};

class cgame_flags : public cgame_single {
 public:
  const char* tag() const override { return "cgame_flags"; }
};

template <typename MODE>
cgame* make(const char* tag) {
  void* block = mem_alloc(sizeof(MODE), "%s", tag);
  return block ? new (block) MODE() : nullptr;
}

}  // namespace

cgame* cgame_create(int network_play) {
  return network_play ? make<cgame_flags>("cgame_flags") : make<cgame_single>("cgame_single");
}

void cgame_destroy(cgame* mode) {
  if (!mode) return;
  mode->~cgame();
  mem_free(mode);
}
