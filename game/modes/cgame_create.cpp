// Creation of the session's game mode in a heap block tagged with its class name.
#include <new>

#include "engine/module/memory.h"
#include "game/game_mode_test_seam.h"
#include "game/modes/cgame_modes.h"
#include "units/combat/unit_alerts.h"
#include "game/game_state.h"

namespace {

CGAME_FACTORY g_factory = nullptr;

template <typename MODE>
cgame* make(const char* tag) {
  void* block = mem_alloc(sizeof(MODE), "%s", tag);
  return block ? new (block) MODE() : nullptr;
}

}  // namespace

void set_cgame_factory(CGAME_FACTORY factory) { g_factory = factory; }

cgame* cgame_create(int network_play) {
  if (g_factory) return g_factory(network_play);
  return network_play ? make<cgame_flags>("cgame_flags") : make<cgame_single>("cgame_single");
}

void cgame_destroy(cgame* mode) {
  if (!mode) return;
  mode->~cgame();
  mem_free(mode);
}

// The units' death paths count through the session's mode.
void unit_destroyed(UNIT* unit) {
  if (g_game.game_mode) g_game.game_mode->unit_destroyed(unit);
}
