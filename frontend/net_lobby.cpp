// Network play set-up of the front end.
#include "frontend/net_lobby.h"

#include <zlib.h>

#include <cstring>

#include "engine/net/mplay_info_writer.h"
#include "platform/system/clock.h"
#include "platform/net/net_session.h"

namespace {
constexpr uint8_t kHelloTag[4] = {'T', 'F', 'E', 'H'};
constexpr uint32_t kHelloBytes = 11;
constexpr uint32_t kResendMs = 100;
constexpr int kReceivePerPass = 128;
// How long a machine that plays keeps answering a player that has not said it plays: every
// other player was ready when it decided, so one answer of the twenty is enough.
constexpr uint32_t kLingerMs = 2000;

uint8_t packet_checksum(const uint8_t* data, uint32_t size) {
  uint32_t sum = 0;
  for (uint32_t i = 1; i < size; ++i) sum += data[i] ^ (i & 255);
  return uint8_t(sum);
}

// The player table as every machine must see it: the file without its local slot.
uint32_t table_crc(const std::vector<uint8_t>& mplay_info) {
  return uint32_t(crc32(0, mplay_info.data() + 4, uInt(mplay_info.size() - 4)));
}

std::string slot_list(const bool (&missing)[FE_SLOTS]) {
  std::string text;
  for (int i = 0; i < FE_SLOTS; ++i) {
    if (!missing[i]) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(i);
  }
  return text;
}
}  // namespace

uint32_t fe_net_id(int slot) { return uint32_t(slot) + 1; }

bool fe_mplay_info_bytes(const FE_CONFIG& config, std::vector<uint8_t>& out, std::string& error) {
  MPLAY_INFO info{};
  info.local_slot = uint32_t(config.local_slot);
  for (int i = 0; i < FE_SLOTS; ++i) {
    MPLAY_ENTRY& entry = info.entries[i];
    const FE_PLAYER& player = config.players[i];
    entry.net_id = player.present ? fe_net_id(i) : MPLAY_EMPTY_ID;
    if (!player.present) continue;
    snprintf(entry.name, sizeof entry.name, "%s", player.name.c_str());
    entry.nation = uint8_t(player.nation);
    entry.side = uint8_t(player.side);
    entry.colour = player.colour;
  }
  return mplay_info_encode(info, out, error);
}

std::vector<uint8_t> fe_hello_packet(int slot, FE_LOBBY_STATE state, uint32_t crc) {
  std::vector<uint8_t> packet(kHelloBytes, 0);
  memcpy(&packet[1], kHelloTag, 4);
  packet[5] = uint8_t(slot);
  packet[6] = uint8_t(state);
  for (int i = 0; i < 4; ++i) packet[7 + i] = uint8_t(crc >> (8 * i));
  packet[0] = uint8_t(packet_checksum(packet.data(), kHelloBytes) + 1);
  return packet;
}

bool fe_read_hello(const uint8_t* data, uint32_t size, int& slot, FE_LOBBY_STATE& state, uint32_t& crc) {
  if (size != kHelloBytes || memcmp(data + 1, kHelloTag, 4) != 0 || data[5] >= FE_SLOTS || data[6] > FE_LOBBY_PLAYING)
    return false;
  slot = data[5];
  state = FE_LOBBY_STATE(data[6]);
  crc = uint32_t(data[7]) | uint32_t(data[8]) << 8 | uint32_t(data[9]) << 16 | uint32_t(data[10]) << 24;
  return true;
}

NET_SESSION* fe_open_network(const FE_CONFIG& config, std::string& error) {
  std::vector<uint8_t> mplay_info;
  if (!fe_mplay_info_bytes(config, mplay_info, error)) return nullptr;
  const uint32_t crc = table_crc(mplay_info);

  std::vector<net_peer> peers;
  for (int i = 0; i < FE_SLOTS; ++i) {
    if (i == config.local_slot || !config.players[i].present) continue;
    peers.push_back(net_peer{fe_net_id(i), config.players[i].address.c_str(), config.players[i].port});
  }
  const FE_PLAYER& self = config.players[config.local_slot];
  NET_SESSION* session = net_session_create(fe_net_id(config.local_slot), peers.data(), int(peers.size()), nullptr,
                                            self.port);
  if (!session) {
    error = "cannot open the network session on port " + std::to_string(self.port) +
            " with the players' addresses";
    return nullptr;
  }

  bool heard[FE_SLOTS] = {};
  FE_LOBBY_STATE peer_state[FE_SLOTS] = {};
  const uint32_t local_id = fe_net_id(config.local_slot);
  const uint32_t start = plat_time_ms();
  uint32_t last_send = start - kResendMs;
  std::vector<uint8_t> buffer(NET_SESSION_MAX_DATAGRAM);
  FE_LOBBY_STATE state = FE_LOBBY_WAITING;
  uint32_t playing_since = 0;
  for (;;) {
    bool heard_all = true, all_ready = true, any_playing = false, all_playing = true;
    bool missing[FE_SLOTS] = {};
    for (const net_peer& peer : peers) {
      const int slot = int(peer.player_id) - 1;
      heard_all = heard_all && heard[slot];
      all_ready = all_ready && peer_state[slot] >= FE_LOBBY_READY;
      any_playing = any_playing || peer_state[slot] == FE_LOBBY_PLAYING;
      all_playing = all_playing && peer_state[slot] == FE_LOBBY_PLAYING;
      missing[slot] = !heard[slot];
    }
    // A player that plays saw everybody ready: so does this machine, then.
    if (state < FE_LOBBY_READY && heard_all) state = FE_LOBBY_READY;
    const uint32_t now = plat_time_ms();
    if (state != FE_LOBBY_PLAYING && ((heard_all && all_ready) || any_playing)) {
      state = FE_LOBBY_PLAYING;
      playing_since = now;
    }
    const bool leave = state == FE_LOBBY_PLAYING && all_playing;
    const bool out_of_time = int32_t(now - start) > config.wait_seconds * 1000 ||
                             (state == FE_LOBBY_PLAYING && int32_t(now - playing_since) > int32_t(kLingerMs));
    if (leave || int32_t(now - last_send) >= int32_t(kResendMs)) {
      const std::vector<uint8_t> hello = fe_hello_packet(config.local_slot, state, crc);
      // The last answer goes out three times: a player that missed the others' still
      // hears that this one plays.
      for (int repeat = 0; repeat < (leave ? 3 : 1); ++repeat)
        for (const net_peer& peer : peers)
          net_session_send(session, local_id, peer.player_id, hello.data(), uint32_t(hello.size()));
      last_send = now;
    }
    // Every player said it plays; or the wait (or the time to answer) is over after this
    // machine decided to play.
    if (leave || (out_of_time && state == FE_LOBBY_PLAYING)) return session;
    if (out_of_time) {
      error = "no answer from player(s) " + slot_list(missing) + " within " + std::to_string(config.wait_seconds) +
              " seconds";
      if (slot_list(missing).empty()) error = "the players did not all confirm within the wait";
      net_session_release(session);
      return nullptr;
    }
    // A bounded share per pass: a peer that floods cannot hold the wait past its end.
    for (int taken = 0; taken < kReceivePerPass; ++taken) {
      uint32_t from = 0, to = 0, size = uint32_t(buffer.size());
      if (net_session_receive(session, &from, &to, buffer.data(), &size) != NET_SESSION_OK) break;
      const int from_slot = int(from) - 1;
      if (from_slot < 0 || from_slot >= FE_SLOTS) continue;
      int slot = 0;
      FE_LOBBY_STATE said = FE_LOBBY_WAITING;
      uint32_t peer_crc = 0;
      if (!fe_read_hello(buffer.data(), size, slot, said, peer_crc)) {
        // Not a hello: that peer's game already runs, so it has decided to play.
        heard[from_slot] = true;
        peer_state[from_slot] = FE_LOBBY_PLAYING;
        continue;
      }
      if (slot != from_slot) continue;
      if (peer_crc != crc) {
        error = "player " + std::to_string(slot) + " has another player table";
        net_session_release(session);
        return nullptr;
      }
      heard[slot] = true;
      if (said > peer_state[slot]) peer_state[slot] = said;
    }
    plat_sleep_ms(5);
  }
}
