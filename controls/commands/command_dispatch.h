// The dispatch of one decoded unit command of a player: the player's marked units that
// can carry it out form the SELECTION_GROUP, and its executor gives them the orders.
#pragma once
#include <cstdint>

struct UNIT;

// What the smart order asks the units (target_actions, target_reach).
struct TARGET_QUERY {
  int16_t x, y;        // map pixels
  UNIT* target;        // the unit whose id the command carries; null none
  uint8_t modifiers;
};

// Smart-order action bits.
enum : uint32_t {
  TARGET_ACTION_SHELL_POINT = 1,
  TARGET_ACTION_SALVO_POINT = 2,
  TARGET_ACTION_ATTACK_UNIT = 4,
  TARGET_ACTION_TOW_UNIT = 8,
  TARGET_ACTION_SERVE_GUN = 16,
  TARGET_ACTION_ENTER_UNIT = 32,
  TARGET_ACTION_SERVE_UNIT = 64,
  TARGET_ACTION_MOVE = 128,
};

// Runs unit command code 15 .. 202 for player 0 .. 11 on its units marked with
// UF_COMMAND_MARK; other codes and players do nothing.
void dispatch_unit_command(int player, uint8_t code, uint16_t x, uint16_t y, uint16_t param, uint8_t modifiers);

// The commands with algorithms of their own, on the group already set up.
void smart_order(int player, int32_t x, int32_t y, UNIT* target, uint8_t modifiers);
void hook_up_guns(int player, uint8_t modifiers);
void give_units(int player, UNIT* target);
