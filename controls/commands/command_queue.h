// The local command queue (USER_CLIENT): every order, support call, pause, leave, side
// result and save request of the local player waits here until the next turn's block
// carries it to every machine.
#pragma once
#include <cstdint>

#include "units/unit.h"

constexpr uint32_t COMMAND_QUEUE_SIZE = 64;
constexpr uint32_t COMMAND_SELECTION_BYTES = 128;   // one bit per unit slot of a player
constexpr uint32_t SAVE_GUID_BYTES = 16;
constexpr uint32_t SAVE_NAME_MAX = 14;               // the menu's 10 characters and the extension

// Special command codes (bit 5 set); unit commands have bit 5 clear.
enum : uint8_t {
  CMD_SELECTION_DELTA = 0x20,
  CMD_SUPPORT = '!',
  CMD_PAUSE = '"',
  CMD_SESSION = '#',
};
// Sub-kinds of the session command.
enum : uint16_t { SESSION_RESULT = 0, SESSION_LEAVE = 1, SESSION_SAVE = 2 };

struct USER_COMMAND {
  uint8_t code;
  uint8_t has_selection;     // unit commands: selection holds the set when queued
  uint8_t has_param;         // param names a target unit
  uint16_t x;                // map pixels; the session command's sub-kind
  uint16_t y;                // map pixels; the side result's value
  uint16_t param;            // a unit id or a parameter (a support call sends the low byte)
  uint8_t modifiers;         // unit commands: the modifier keys; '!' the support byte; '"' the value
  uint32_t time;             // frame time when queued
  uint8_t selection[COMMAND_SELECTION_BYTES];
  uint8_t* save_block;       // '#' 2: "savename" block, the GUID then the name and its NUL
};

struct USER_CLIENT {
  USER_COMMAND entries[COMMAND_QUEUE_SIZE];
  uint32_t count;
};
extern USER_CLIENT g_user_client;

// Unit commands take a copy of the local player's selection; 1 when queued, 0 when the
// queue is full (reported) or nothing is selected (silently).
int cmd_queue_add(uint8_t code);
int cmd_queue_add_param(uint8_t code, uint16_t param);
int cmd_queue_add_xy(uint8_t code, uint16_t x, uint16_t y);
int cmd_queue_add_xy_param(uint8_t code, uint16_t x, uint16_t y, uint16_t param);
// Support calls: the byte's bit 7 sends the parameter's low byte, bit 6 the point.
int cmd_queue_support(uint8_t support);
int cmd_queue_support_param(uint8_t support, uint16_t param);
int cmd_queue_support_xy(uint8_t support, uint16_t param, uint16_t x, uint16_t y);
// Pause when the players' pause bit is clear, else resume.
void cmd_queue_pause();
// A side result of the local player (the game mode's end).
void cmd_queue_session(uint8_t value);
// The local player leaves: every machine drops it after the turn whose block carries it.
void cmd_queue_quit();
// A save request with a new GUID; names of 1 to 14 bytes only (others queue nothing).
void cmd_queue_save(const char* name);
// A unit that is gone or changed owner: no queued target names it, no queued selection
// of the local player holds its slot, and this turn's deltas no longer mark it.
void cmd_queue_forget_unit(UNIT_ID id);
// Empties the queue and frees its save blocks.
void cmd_queue_clear();

// Every session start and unload: the queue emptied, the players' last carried
// selections zeroed and the incoming-selection filter armed, so that no stale set of an
// earlier session makes this machine's deltas differ from everyone's.
void command_session_reset();
