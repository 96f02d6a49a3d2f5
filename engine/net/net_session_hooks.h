// Test hooks of the game session's operations that the network code calls (kept by the
// session in game/session.cpp); a null hook runs the session's own operation.
#pragma once
#include <cstdint>

struct NET_SESSION_HOOKS {
  void (*encode)();                                              // null: a block of the check value alone
  void (*execute)(int slot, const uint8_t* bytes, uint32_t length);
  void (*private_message)(int slot, const uint8_t* data, uint32_t length);
  void (*side_left)(int slot, uint32_t reason);
  uint32_t (*vote_mask)();                                       // null: the drop panel's votes
  int (*player_state)(int slot);                                 // null: the player records' states
  void (*open_drop)();                                           // null: the drop panel opens
  void (*close_drop)();
};
extern NET_SESSION_HOOKS g_net_session_hooks;
