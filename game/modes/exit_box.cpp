// The local player's end box: what the result says, and the buttons to leave or stay.
#include "engine/input/input.h"
#include "game/game_mode_test_seam.h"
#include "game/game_state.h"
#include "game/modes/mode_services.h"
#include "interface/boxes/message_box.h"

namespace {
constexpr uint32_t EXIT_BOX_TAG = make_tag("mbCE");
constexpr uint32_t UNIT_BOX_TAG = make_tag("mbUE");
constexpr int32_t TEXT_LEAVE = 97, TEXT_STAY = 98;
EXIT_BOX_OPENER g_opener = nullptr;
}  // namespace

void set_exit_box_opener(EXIT_BOX_OPENER opener) { g_opener = opener; }

void open_exit_box(int32_t text_id) {
  if (g_opener) {
    g_opener(text_id);
    return;
  }
  close_message_box_by_tag(UNIT_BOX_TAG);
  close_message_box_by_tag(EXIT_BOX_TAG);
  open_message_box(EXIT_BOX_TAG, text_id, TEXT_LEAVE, g_game.network_play ? TEXT_STAY : 0, 1);
}
