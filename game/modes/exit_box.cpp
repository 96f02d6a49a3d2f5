// The local player's end box, through the input pump's exit box; a test seam may take it.
#include "controls/input_pump.h"
#include "game/game_mode_test_seam.h"
#include "game/modes/mode_services.h"

namespace {
EXIT_BOX_OPENER g_opener = nullptr;
}  // namespace

void set_exit_box_opener(EXIT_BOX_OPENER opener) { g_opener = opener; }

void open_exit_box(int32_t text_id) {
  if (g_opener) g_opener(text_id);
  else confirm_exit_box(text_id);
}
