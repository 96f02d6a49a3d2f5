// Stand-in for the command queue and the command stream until the commands are built:
// the queue holds only the leave command, and a block is the check value and that entry.
// Blocks are read in the stream's own entry forms, so that every machine takes the same
// leave from the same bytes; the leave is the only entry that acts.
#include "controls/command_queue.h"

#include "engine/maths/random.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"

namespace {

constexpr uint8_t kSelectionDelta = 0x20, kSupport = 0x21, kPause = 0x22, kSession = 0x23;
constexpr uint8_t kSessionLeave = 1, kSessionSave = 2;
constexpr uint32_t kSelectionBytes = 128, kGuidBytes = 16;

bool g_quit_queued = false;

// The length of the entry at offset at, or 0 when it does not lie wholly inside the block.
uint32_t entry_length(const uint8_t* bytes, uint32_t at, uint32_t length) {
  const uint32_t left = length - at;
  const uint8_t code = bytes[at];
  uint32_t need = 1;
  if (!(code & 0x20)) {
    need = 1 + ((code & 0x40) ? 4 : 0) + ((code & 0x80) ? 2 : 0) + 1;   // unit command
  } else if (code == kSelectionDelta) {
    if (left < 3 || bytes[at + 1] + bytes[at + 2] > kSelectionBytes) return 0;
    need = 3 + bytes[at + 2];
  } else if (code == kSupport) {
    if (left < 2) return 0;
    need = 2 + ((bytes[at + 1] & 0x80) ? 1 : 0) + ((bytes[at + 1] & 0x40) ? 4 : 0);
  } else if (code == kPause) {
    need = 2;
  } else if (code == kSession) {
    if (left < 2) return 0;
    need = 2 + (bytes[at + 1] == 0 ? 1 : 0);
    if (bytes[at + 1] == kSessionSave) {
      // The GUID, then a name that ends with its NUL inside the block.
      uint32_t end = at + 2 + kGuidBytes;
      while (end < length && bytes[end] != 0) ++end;
      if (end >= length) return 0;
      need = end + 1 - at;
    }
  }
  return need <= left ? need : 0;
}

}  // namespace

void cmd_queue_quit() { g_quit_queued = true; }

void cmd_queue_clear() { g_quit_queued = false; }

void cmd_stream_encode() {
  if (g_net_session_hooks.encode) {
    g_net_session_hooks.encode();
    return;
  }
  uint8_t block[4];
  uint32_t length = 2;
  net_put_u16(block, (uint16_t)random_sync());
  if (g_quit_queued) {
    block[length++] = kSession;
    block[length++] = kSessionLeave;
    g_quit_queued = false;
  }
  net_send_command_stream(block, length);
}

void cmd_stream_execute(int slot, const uint8_t* bytes, uint32_t length) {
  if (g_net_session_hooks.execute) {
    g_net_session_hooks.execute(slot, bytes, length);
    return;
  }
  if (slot < 0 || slot >= NET_PLAYER_SLOTS || !bytes || length < 3) return;
  // A block whose entries do not all lie inside it runs nothing, on every machine alike.
  bool leaves = false;
  for (uint32_t at = 2; at < length;) {
    const uint32_t n = entry_length(bytes, at, length);
    if (n == 0) return;
    if (bytes[at] == kSession && bytes[at + 1] == kSessionLeave) leaves = true;
    at += n;
  }
  if (leaves) net_player_left(slot);
}
