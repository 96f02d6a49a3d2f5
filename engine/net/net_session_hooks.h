// Test hooks of the stand-ins for the game session's operations that the network code
// calls (they live in game/net_session_hooks_standin.cpp until the session is built).
#pragma once
#include <cstdint>

struct NET_SESSION_HOOKS {
  void (*encode)();                                              // null: a block of the check value alone
  void (*execute)(int slot, const uint8_t* bytes, uint32_t length);
  void (*private_message)(int slot, const uint8_t* data, uint32_t length);
  void (*side_left)(int slot, uint32_t reason);
  uint32_t (*vote_mask)();                                       // null: the stand-in panel's own votes
  int (*player_state)(int slot);                                 // null: the player records' states
};
extern NET_SESSION_HOOKS g_net_session_hooks;

// The stand-in player-drop panel: open flag, the user's votes, when it opened and how
// often it was opened and closed.
struct STANDIN_DROP_PANEL {
  int open;
  uint32_t votes;
  uint32_t opened_at;
  uint32_t opens;
  uint32_t closes;
};
extern STANDIN_DROP_PANEL g_standin_drop_panel;
