// Writer of the network session file "mplay_info".
#include "engine/net/mplay_info_writer.h"

#include <cstring>

#include "engine/files/binary_writer.h"

namespace {
bool check_entry(const MPLAY_ENTRY& entry, int slot, std::string& error) {
  // An empty slot passes unchecked, so its name may lack a terminator and its other fields may
  // hold anything.
  if (entry.net_id == MPLAY_EMPTY_ID) return true;
  // At least one of the 32 bytes must be zero, which limits a present player's name to 31
  // characters.
  if (memchr(entry.name, 0, sizeof entry.name) == nullptr) {
    error = "player " + std::to_string(slot) + ": name is not terminated within 32 bytes";
    return false;
  }
  if (entry.nation > 2 && entry.nation != 10) {
    error = "player " + std::to_string(slot) + ": nation " + std::to_string(entry.nation) + " is not 0..2 or 10";
    return false;
  }
  if (entry.side > 3) {
    error = "player " + std::to_string(slot) + ": side " + std::to_string(entry.side) + " is not 0..3";
    return false;
  }
  return true;
}
}  // namespace

bool mplay_info_encode(const MPLAY_INFO& info, std::vector<uint8_t>& out, std::string& error) {
  // The range test comes first because the slot then indexes entries.
  if (info.local_slot >= MPLAY_SLOTS || info.entries[info.local_slot].net_id == MPLAY_EMPTY_ID) {
    error = "the local slot " + std::to_string(info.local_slot) + " is not a present player";
    return false;
  }
  for (int i = 0; i < MPLAY_SLOTS; ++i) {
    if (!check_entry(info.entries[i], i, error)) return false;
    // Comparing only with earlier slots tests each pair once; equal ids in slots 2 and 5 are
    // reported as "players 2 and 5".
    for (int j = 0; j < i; ++j) {
      if (info.entries[i].net_id != MPLAY_EMPTY_ID && info.entries[i].net_id == info.entries[j].net_id) {
        error = "players " + std::to_string(j) + " and " + std::to_string(i) + " share a network id";
        return false;
      }
    }
  }
  // Encoding starts after all checks have passed, so a refusal leaves out unchanged.
  BinaryWriter w;
  w.u32(info.local_slot);
  w.u32(0);
  for (const MPLAY_ENTRY& entry : info.entries) {
    // Bounded because empty slots skip the terminator check. Zeros replace whatever follows the
    // name's end, so leftover bytes never reach the file.
    const size_t length = strnlen(entry.name, sizeof entry.name);
    w.raw(entry.name, length);
    for (size_t k = length; k < sizeof entry.name; ++k) w.u8(0);
    w.u32(entry.net_id);
    w.u8(entry.nation);
    w.u8(entry.side);
    w.u16(entry.colour);
  }
  out = w.take();
  return true;
}
