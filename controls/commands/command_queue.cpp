// The local command queue and its routines.
#include "controls/commands/command_queue.h"

#include <cstring>
#include <random>

#include "controls/commands/command_stream.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/game_state.h"
#include "units/unit_table.h"

// Holds the local player's commands in a fixed array until the stream encoder writes them into a
// block and empties it. Each queueing call obtains the entry just past the count, fills it, and
// only then commits it by raising the count, so an entry given up halfway is simply reused. Unit
// commands copy the selection as it stands at the call, while special commands carry none. Queued
// entries can still change: when a unit goes, its id and selection bit are removed from them. Save
// blocks belong to the queue until it is cleared.
USER_CLIENT g_user_client = {};

namespace {

constexpr const char* kTag = "USER_CLIENT";
constexpr uint32_t TEXT_QUEUE_FULL = 37;

// The next free entry, or null after the full queue's report.
USER_COMMAND* take_entry() {
  USER_CLIENT& q = g_user_client;
  if (q.count >= COMMAND_QUEUE_SIZE) {
    report_error_id(kTag, TEXT_QUEUE_FULL);
    return nullptr;
  }
  // Clearing the queue resets only the count and the save blocks, so the entry is wiped here;
  // otherwise an old has_param or point would show up in the new command.
  USER_COMMAND* e = &q.entries[q.count];
  *e = USER_COMMAND{};
  return e;
}

// A unit command: the entry with the current selection, or null when the queue is full
// or nothing is selected.
USER_COMMAND* unit_entry(uint8_t code) {
  // Checked ahead of the selection, so a full queue is reported even with nothing selected, and
  // take_entry below cannot answer null.
  if (g_user_client.count >= COMMAND_QUEUE_SIZE) {
    report_error_id(kTag, TEXT_QUEUE_FULL);
    return nullptr;
  }
  uint8_t set[COMMAND_SELECTION_BYTES];
  if (get_selection_bitmap(set) == 0) return nullptr;
  USER_COMMAND* e = take_entry();
  std::memcpy(e->selection, set, sizeof set);
  e->has_selection = 1;
  e->code = code;
  e->modifiers = g_game.modifier_keys;
  // Stays on this machine: the encoder does not write it.
  e->time = g_game.frame_time;
  return e;
}

int commit() {
  ++g_user_client.count;
  return 1;
}

USER_COMMAND* special_entry(uint8_t code) {
  USER_COMMAND* e = take_entry();
  if (e) e->code = code;
  return e;
}

// A save command's identity: unique per request, never part of the game state.
void new_guid(uint8_t guid[SAVE_GUID_BYTES]) {
  // Four draws of 4 bytes fill the 16-byte GUID. The synchronised generator must not be used here,
  // since a draw made on one machine alone would put it out of step.
  static std::random_device device;
  for (uint32_t i = 0; i < SAVE_GUID_BYTES; i += 4) {
    const uint32_t v = device();
    std::memcpy(guid + i, &v, 4);
  }
}

}  // namespace

int cmd_queue_add(uint8_t code) { return unit_entry(code) ? commit() : 0; }

int cmd_queue_add_param(uint8_t code, uint16_t param) {
  USER_COMMAND* e = unit_entry(code);
  if (!e) return 0;
  e->param = param;
  e->has_param = 1;
  return commit();
}

int cmd_queue_add_xy(uint8_t code, uint16_t x, uint16_t y) {
  USER_COMMAND* e = unit_entry(code);
  if (!e) return 0;
  e->x = x;
  e->y = y;
  return commit();
}

int cmd_queue_add_xy_param(uint8_t code, uint16_t x, uint16_t y, uint16_t param) {
  USER_COMMAND* e = unit_entry(code);
  if (!e) return 0;
  e->x = x;
  e->y = y;
  e->param = param;
  e->has_param = 1;
  return commit();
}

int cmd_queue_support(uint8_t support) { return cmd_queue_support_xy(support, 0, 0, 0); }

int cmd_queue_support_param(uint8_t support, uint16_t param) { return cmd_queue_support_xy(support, param, 0, 0); }

// Bits 7 and 6 of the support byte decide at encoding what travels, so the shorter forms can pass
// zeros: 0xC0 sends parameter and point, 0x00 neither.
int cmd_queue_support_xy(uint8_t support, uint16_t param, uint16_t x, uint16_t y) {
  USER_COMMAND* e = special_entry(CMD_SUPPORT);
  if (!e) return 0;
  e->modifiers = support;
  e->param = param;
  e->x = x;
  e->y = y;
  return commit();
}

void cmd_queue_pause() {
  USER_COMMAND* e = special_entry(CMD_PAUSE);
  if (!e) return;
  // The wanted state is sent, not a toggle: two presses before the flag changes queue the same
  // value twice.
  e->modifiers = (g_game.pause_flags & PAUSE_BY_PLAYER) ? 0 : 1;
  commit();
}

void cmd_queue_session(uint8_t value) {
  USER_COMMAND* e = special_entry(CMD_SESSION);
  if (!e) return;
  e->x = SESSION_RESULT;
  e->y = value;
  commit();
}

void cmd_queue_quit() {
  USER_COMMAND* e = special_entry(CMD_SESSION);
  if (!e) return;
  e->x = SESSION_LEAVE;
  commit();
}

void cmd_queue_save(const char* name) {
  const size_t length = name ? std::strlen(name) : 0;
  // The decoder has the same bounds, and a name outside them would get the player's whole block
  // refused.
  if (length < 1 || length > SAVE_NAME_MAX) return;
  USER_COMMAND* e = special_entry(CMD_SESSION);
  if (!e) return;
  uint8_t* block = static_cast<uint8_t*>(mem_alloc(SAVE_GUID_BYTES + length + 1, "savename"));
  // Nothing is committed yet, so the entry stays free.
  if (!block) return;
  new_guid(block);
  std::memcpy(block + SAVE_GUID_BYTES, name, length + 1);
  e->x = SESSION_SAVE;
  e->save_block = block;
  commit();
}

void cmd_queue_forget_unit(UNIT_ID id) {
  // The low 10 bits of an id are the slot and the rest the player: 2053 is player 2, slot 5, which
  // is bit 5 of selection byte 0.
  const uint32_t slot = id & 1023u;
  const bool local = (id >> 10) == g_game.local_player;
  for (uint32_t i = 0; i < g_user_client.count; ++i) {
    USER_COMMAND& e = g_user_client.entries[i];
    // Support calls leave has_param at 0, so a parameter that happens to equal the id is kept.
    if (e.has_param && e.param == id) e.param = 0;
    // This may empty a set; the encoder then drops that command.
    if (local && e.has_selection) e.selection[slot >> 3] &= uint8_t(~(1u << (slot & 7)));
  }
  selection_filter_forget(id);
}

void cmd_queue_clear() {
  USER_CLIENT& q = g_user_client;
  for (uint32_t i = 0; i < q.count; ++i) {
    mem_free(q.entries[i].save_block);
    q.entries[i].save_block = nullptr;
  }
  q.count = 0;
}

void command_session_reset() {
  cmd_queue_clear();
  command_stream_reset();
}
