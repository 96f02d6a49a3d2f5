// Encoding and decoding of the per-turn command stream.
#include "controls/commands/command_stream.h"

#include <cstring>

#include "controls/commands/command_dispatch.h"
#include "engine/maths/random.h"
#include "engine/module/debug_log.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/unit_table.h"
#include "world/players/players.h"

// Turns the local queue into one block per turn and runs the blocks of all players. A block is a
// 16-bit check value followed by entries, where a unit command is preceded by a selection delta
// only if its selection differs from the one last carried. The decoder reads a block twice with
// the same read_entry: once to check it whole, once to act. Encoder and decoder share
// g_command_selections as the base of the deltas, so it must stay equal on every machine. The
// filter is armed at encoding and masks the deltas when they run.
uint8_t g_command_selections[COMMAND_PLAYERS][COMMAND_SELECTION_BYTES] = {};
// Starts all zero, which would mask out every unit, so command_stream_reset or cmd_stream_build
// has to fill it before a block runs.
uint8_t g_selection_filter[13 * COMMAND_SELECTION_BYTES] = {};
uint32_t g_refused_command_streams = 0;

namespace {

// One entry as the decoder reads it; pointers lie inside the block.
struct STREAM_ENTRY {
  uint8_t code;
  uint16_t x, y, param;
  uint8_t modifiers;
  uint8_t first, count;     // delta
  const uint8_t* bytes;     // delta bytes; the save's GUID
  const char* name;         // the save's name
  uint8_t support, sub_kind, value;
};

// A cursor that checks bounds before each read; a read that fails returns false or null and leaves
// the offset where it was.
class READER {
 public:
  READER(const uint8_t* bytes, uint32_t length, uint32_t at) : bytes_(bytes), length_(length), at_(at) {}
  bool u8(uint8_t* v) {
    if (at_ >= length_) return false;
    *v = bytes_[at_++];
    return true;
  }
  // Low byte first: 0x34 0x12 reads as 0x1234.
  bool u16(uint16_t* v) {
    // The offset is compared first so that the unsigned subtraction cannot wrap.
    if (at_ > length_ || length_ - at_ < 2) return false;
    *v = uint16_t(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  const uint8_t* skip(uint32_t n) {
    if (at_ > length_ || length_ - at_ < n) return nullptr;
    const uint8_t* p = bytes_ + at_;
    at_ += n;
    return p;
  }
  // A NUL-terminated name inside the block; its length without the NUL.
  const char* name(uint32_t* n) {
    const uint8_t* start = bytes_ + at_;
    const void* nul = at_ < length_ ? std::memchr(start, 0, length_ - at_) : nullptr;
    if (!nul) return nullptr;
    *n = uint32_t(static_cast<const uint8_t*>(nul) - start);
    at_ += *n + 1;
    return reinterpret_cast<const char*>(start);
  }
  uint32_t at() const { return at_; }

 private:
  const uint8_t* bytes_;
  uint32_t length_;
  uint32_t at_;
};

// Reads the entry at the reader's offset by the stream's entry forms; false when a field
// does not lie wholly inside the block or breaks the set's or the name's bounds.
bool read_entry(READER& r, STREAM_ENTRY* e) {
  *e = STREAM_ENTRY{};
  if (!r.u8(&e->code)) return false;
  const uint8_t c = e->code;
  // The code itself tells the entry's form: 0x40 adds a point, 0x80 a parameter, and the modifiers
  // always close it. Code 202 (0xCA) has both bits, giving 1 + 4 + 2 + 1 = 8 bytes.
  if (!(c & 0x20)) {
    if ((c & 0x40) && !(r.u16(&e->x) && r.u16(&e->y))) return false;
    if ((c & 0x80) && !r.u16(&e->param)) return false;
    return r.u8(&e->modifiers);
  }
  switch (c) {
    case CMD_SELECTION_DELTA:
      if (!r.u8(&e->first) || !r.u8(&e->count)) return false;
      // Keeps run_delta inside the 128-byte set: first 120 with count 8 passes, with count 9 it is
      // refused.
      if (uint32_t(e->first) + e->count > COMMAND_SELECTION_BYTES) return false;
      return (e->bytes = r.skip(e->count)) != nullptr;
    case CMD_SUPPORT: {
      if (!r.u8(&e->support)) return false;
      uint8_t low = 0;
      if ((e->support & 0x80) && !r.u8(&low)) return false;
      e->param = low;
      if ((e->support & 0x40) && !(r.u16(&e->x) && r.u16(&e->y))) return false;
      return true;
    }
    case CMD_PAUSE:
      return r.u8(&e->value);
    case CMD_SESSION:
      if (!r.u8(&e->sub_kind)) return false;
      if (e->sub_kind == SESSION_RESULT) return r.u8(&e->value);
      if (e->sub_kind == SESSION_SAVE) {
        uint32_t n = 0;
        if (!(e->bytes = r.skip(SAVE_GUID_BYTES)) || !(e->name = r.name(&n))) return false;
        return n >= 1 && n <= SAVE_NAME_MAX;
      }
      return true;
    // Other codes with bit 5 set take one byte; run_entry ignores them and reading goes on at the
    // next byte.
    default:
      return true;   // no fields follow
  }
}

void run_delta(int p, const STREAM_ENTRY& e) {
  uint8_t* set = g_command_selections[p];
  const uint8_t* filter = g_selection_filter + p * COMMAND_SELECTION_BYTES;
  // The masked bytes are what is stored, so a unit forgotten this turn is absent from the base of
  // the next deltas too.
  for (uint32_t j = 0; j < e.count; ++j) set[e.first + j] = uint8_t(e.bytes[j] & filter[e.first + j]);
  mark_units_from_bitmap(p, set);
}

void run_session(int p, const STREAM_ENTRY& e) {
  // Without a game mode, results and saves are dropped, but a leave still takes effect.
  cgame* mode = g_game.game_mode;
  if (e.sub_kind == SESSION_RESULT) {
    if (mode) mode->side_result(p, e.value);
  } else if (e.sub_kind == SESSION_LEAVE) {
    net_player_left(p);
  } else if (e.sub_kind == SESSION_SAVE) {
    if (mode) mode->execute_save(p, e.name, e.bytes);
  }
}

void run_entry(int p, const STREAM_ENTRY& e) {
  const uint8_t c = e.code;
  if (!(c & 0x20)) {
    if (c >= 15 && c <= 202) dispatch_unit_command(p, c, e.x, e.y, e.param, e.modifiers);
    return;
  }
  if (c == CMD_SELECTION_DELTA) run_delta(p, e);
  else if (c == CMD_SUPPORT) apply_support_command(p, e.support, uint8_t(e.param), e.x, e.y);
  else if (c == CMD_PAUSE) set_game_paused_by_player(p, e.value);
  else if (c == CMD_SESSION) run_session(p, e);
}

// The writer of the encoder; the buffer always has room (COMMAND_STREAM_MAX).
struct WRITER {
  uint8_t* out;
  uint32_t at;
  void u8(uint8_t v) { out[at++] = v; }
  void u16(uint16_t v) {
    net_put_u16(out + at, v);
    at += 2;
  }
  void bytes(const void* p, uint32_t n) {
    std::memcpy(out + at, p, n);
    at += n;
  }
};

bool empty_set(const uint8_t* set) {
  for (uint32_t i = 0; i < COMMAND_SELECTION_BYTES; ++i)
    if (set[i]) return false;
  return true;
}

void write_unit_command(WRITER& w, const USER_COMMAND& e, uint8_t* running) {
  // Units may have gone since queueing. With none left, neither delta nor command is written.
  if (empty_set(e.selection)) return;
  int first = -1, last = -1;
  // Finds one span covering all differences: if bytes 3 and 7 differ, first is 3 and count 5, and
  // the equal bytes between them travel too.
  for (int i = 0; i < int(COMMAND_SELECTION_BYTES); ++i)
    if (e.selection[i] != running[i]) {
      if (first < 0) first = i;
      last = i;
    }
  if (first >= 0) {
    const uint32_t count = uint32_t(last - first + 1);
    w.u8(CMD_SELECTION_DELTA);
    w.u8(uint8_t(first));
    w.u8(uint8_t(count));
    w.bytes(e.selection + first, count);
    // The next command of this block is compared with this set, as the decoder will have it by
    // then.
    std::memcpy(running + first, e.selection + first, count);
  }
  w.u8(e.code);
  if (e.code & 0x40) {
    w.u16(e.x);
    w.u16(e.y);
  }
  if (e.code & 0x80) w.u16(e.param);
  w.u8(e.modifiers);
}

void write_special(WRITER& w, const USER_COMMAND& e) {
  if (e.code == CMD_SUPPORT) {
    w.u8(CMD_SUPPORT);
    // For support and pause entries the modifiers field holds the support byte or the pause value.
    w.u8(e.modifiers);
    if (e.modifiers & 0x80) w.u8(uint8_t(e.param));
    if (e.modifiers & 0x40) {
      w.u16(e.x);
      w.u16(e.y);
    }
  } else if (e.code == CMD_PAUSE) {
    w.u8(CMD_PAUSE);
    w.u8(e.modifiers);
  } else if (e.code == CMD_SESSION) {
    w.u8(CMD_SESSION);
    // The sub-kind was queued in x. A leave has nothing after it.
    w.u8(uint8_t(e.x));
    if (e.x == SESSION_RESULT) w.u8(uint8_t(e.y));
    if (e.x == SESSION_SAVE && e.save_block) {
      const uint32_t n = uint32_t(std::strlen(reinterpret_cast<const char*>(e.save_block + SAVE_GUID_BYTES)));
      w.bytes(e.save_block, SAVE_GUID_BYTES + n + 1);
    }
  }
}

void log_refused(int p, uint32_t length) {
  ++g_refused_command_streams;
  if (g_module_debug_log)
    log_printf(g_module_debug_log, "USER_CLIENT: block of player %d refused: %u bytes break the stream's bounds\n", p,
               length);
}

}  // namespace

uint32_t cmd_stream_build(uint8_t* out) {
  WRITER w{out, 0};
  // Runs every turn, even with an empty queue, because every machine must step the generator
  // equally often.
  w.u16(uint16_t(random_sync()));
  uint8_t running[COMMAND_SELECTION_BYTES] = {};
  const uint32_t local = g_game.local_player;
  // A local player outside 0 to 11 starts from an empty set.
  if (local < uint32_t(COMMAND_PLAYERS)) std::memcpy(running, g_command_selections[local], sizeof running);
  for (uint32_t i = 0; i < g_user_client.count; ++i) {
    const USER_COMMAND& e = g_user_client.entries[i];
    if (!(e.code & 0x20)) write_unit_command(w, e, running);
    else write_special(w, e);
  }
  // From here until the next build, forgotten units lose their bits, which covers the time this
  // turn's blocks are under way.
  std::memset(g_selection_filter, 0xFF, sizeof g_selection_filter);
  // Must follow the loop, which reads the save blocks freed here.
  cmd_queue_clear();
  return w.at;
}

void cmd_stream_encode() {
  if (g_net_session_hooks.encode) {
    g_net_session_hooks.encode();
    return;
  }
  // 2 + 64 * 139 = 8898 bytes. The 139 is a full delta of 3 + 128 plus a unit command of 8. The
  // next turn overwrites the buffer.
  static uint8_t block[COMMAND_STREAM_MAX];
  const uint32_t length = cmd_stream_build(block);
  net_send_command_stream(block, length);
}

int cmd_stream_well_formed(const uint8_t* bytes, uint32_t length) {
  if (!bytes) return length == 0;
  // Offset 2 skips the check value, so a block of 2 bytes or fewer has no entries and passes.
  READER r(bytes, length, 2);
  STREAM_ENTRY e;
  while (r.at() < length)
    if (!read_entry(r, &e)) return 0;
  return 1;
}

void cmd_stream_execute(int slot, const uint8_t* bytes, uint32_t length) {
  if (g_net_session_hooks.execute) {
    g_net_session_hooks.execute(slot, bytes, length);
    return;
  }
  // Under 3 bytes there is at most the check value, so nothing to run.
  if (slot < 0 || slot >= COMMAND_PLAYERS || !bytes || length < 3) return;
  // Checked whole before any of it acts: every machine refuses the same blocks.
  if (!cmd_stream_well_formed(bytes, length)) {
    log_refused(slot, length);
    return;
  }
  READER r(bytes, length, 2);
  STREAM_ENTRY e;
  while (r.at() < length && read_entry(r, &e)) run_entry(slot, e);
}

void selection_filter_forget(UNIT_ID id) {
  const uint32_t n = id;
  if (n >= 13 * 1024) return;
  // The id is the bit index across all 13 sets: 1029 lands in byte 128, bit 5, which is slot 5 of
  // player 1.
  g_selection_filter[n >> 3] &= uint8_t(~(1u << (n & 7)));
}

void command_stream_reset() {
  std::memset(g_command_selections, 0, sizeof g_command_selections);
  std::memset(g_selection_filter, 0xFF, sizeof g_selection_filter);
}
