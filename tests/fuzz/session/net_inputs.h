// Entry function of the datagram fuzzer: received datagrams handed to net_deliver on the
// transport of slot 0 in a game of three players (slots 0, 1, 2), from any of them or
// from a stranger, with frames run between them. The corpus replay in tests/engine runs
// the same function.
//
// The input is a list of datagrams, each: a control byte, a u16 length (little-endian;
// past the input's end it takes what is left), the datagram's bytes. Control bits 0-1
// choose the sender (slots 0-2, 3 an id not in the game), bit 2 addresses the datagram
// to another player, bit 6 keeps the checksum byte as given (else it is made right), bit
// 7 runs a frame of 40 ms first (ticks, sends).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_hooks.h"
#include "fuzz/file_inputs.h"
#include "game/game_state.h"
#include "platform/net/net_session.h"

namespace net_inputs {

using file_inputs::FEED_RESULT;
using file_inputs::reports_now;

constexpr uint32_t kIdBase = 7000;      // slot s has the network id kIdBase + s
constexpr uint32_t kStranger = 6999;    // an id no entry has
constexpr int kPlayers = 3;
constexpr int kMostDatagrams = 64;      // a bound on the work of one input

inline uint32_t g_clock = 0;
inline uint32_t clock_now() { return g_clock; }

// The local machine's session: one loopback socket for the whole process.
inline NET_SESSION* local_session() {
  static NET_SESSION* session = net_session_create(kIdBase, nullptr, 0, "127.0.0.1", 0);
  return session;
}

inline MPLAY_INFO three_players() {
  MPLAY_INFO info{};
  info.local_slot = 0;
  for (MPLAY_ENTRY& e : info.entries) e.net_id = MPLAY_EMPTY_ID;
  for (int s = 0; s < kPlayers; ++s) {
    snprintf(info.entries[s].name, sizeof info.entries[s].name, "player %d", s);
    info.entries[s].net_id = kIdBase + uint32_t(s);
  }
  return info;
}

// What the transport keeps for one machine, checked after every datagram.
inline const char* check_machine(const NET_DRV& d, uint32_t first_active) {
  if (d.active & ~first_active) return "a player became active by a datagram";
  if (d.receive_capacity < 0 || uint32_t(d.receive_capacity) > NET_SESSION_MAX_DATAGRAM)
    return "the receive buffer grew past a datagram";
  if (d.local >= NET_PLAYERS) return "the local index left the table";
  uint32_t privates = 0;
  for (const NET_PRIVATE_OUT* p = d.private_out; p; p = p->next)
    if (++privates > 4096) return "the private messages form a loop or grow without bound";
  return nullptr;
}

inline FEED_RESULT feed_datagrams(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  NET_SESSION* session = local_session();
  if (!session) {
    result.broken = "no loopback session";
    return result;
  }
  NET_MACHINE machine{};
  GAME_STATE game{};
  game.network_play = 1;
  game.tick_ms = 40;
  game.ticks_per_turn = 4;
  machine.game = &game;
  const NET_SESSION_HOOKS saved_hooks = g_net_session_hooks;
  g_net_session_hooks = {};
  g_net_session_hooks.player_state = [](int slot) { return slot >= 0 && slot < kPlayers ? 1 : 0; };
  g_net_session_hooks.execute = [](int, const uint8_t*, uint32_t) {};
  g_net_session_hooks.private_message = [](int, const uint8_t*, uint32_t) {};
  g_net_session_hooks.side_left = [](int, uint32_t) {};
  g_net_session_hooks.vote_mask = [] { return 0u; };
  g_clock = 100000;
  net_set_clock(clock_now);
  net_use(&machine);
  const MPLAY_INFO info = three_players();
  game.next_tick_time = g_clock;
  const uint32_t before = reports_now();
  if (net_open_with(&info, session) != 1) {
    result.broken = "the transport did not open";
  } else {
    const uint32_t first_active = machine.drv.active;
    size_t at = 0;
    for (int n = 0; n < kMostDatagrams && at + 3 <= size && !result.broken; ++n) {
      const uint8_t control = data[at];
      size_t length = size_t(data[at + 1] | data[at + 2] << 8);
      at += 3;
      if (length > size - at) length = size - at;
      if (control & 0x80) {
        g_clock += 40;
        game.frame_time = g_clock;
        net_tick();
      }
      NET_DRV& d = machine.drv;
      if (length > uint32_t(d.receive_capacity)) length = uint32_t(d.receive_capacity);
      std::copy(data + at, data + at + length, d.receive_buffer);
      at += length;
      if (length && !(control & 0x40)) d.receive_buffer[0] = net_packet_checksum(d.receive_buffer, uint32_t(length));
      const int sender = control & 3;
      const uint32_t from = sender == 3 ? kStranger : kIdBase + uint32_t(sender);
      const uint32_t to = control & 4 ? kIdBase + 1 : kIdBase;
      net_deliver(from, to, uint32_t(length));
      result.broken = check_machine(d, first_active);
    }
    if (!result.broken) {
      // What was stored must also go out and come back as the next frames build it.
      for (int i = 0; i < 4; ++i) {
        g_clock += 40;
        game.frame_time = g_clock;
        net_tick();
        net_send_all();
      }
      result.broken = check_machine(machine.drv, first_active);
    }
    result.accepted = true;
  }
  result.reports = reports_now() - before;
  net_close();
  net_use(nullptr);
  net_set_clock(nullptr);
  g_net_session_hooks = saved_hooks;
  return result;
}

}  // namespace net_inputs
