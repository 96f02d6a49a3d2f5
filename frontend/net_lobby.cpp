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

std::vector<uint8_t> fe_hello_packet(int slot, bool ready, uint32_t crc) {
  std::vector<uint8_t> packet(kHelloBytes, 0);
  memcpy(&packet[1], kHelloTag, 4);
  packet[5] = uint8_t(slot);
  packet[6] = ready ? 1 : 0;
  for (int i = 0; i < 4; ++i) packet[7 + i] = uint8_t(crc >> (8 * i));
  packet[0] = uint8_t(packet_checksum(packet.data(), kHelloBytes) + 1);
  return packet;
}

bool fe_read_hello(const uint8_t* data, uint32_t size, int& slot, bool& ready, uint32_t& crc) {
  if (size != kHelloBytes || memcmp(data + 1, kHelloTag, 4) != 0 || data[5] >= FE_SLOTS || data[6] > 1) return false;
  slot = data[5];
  ready = data[6] == 1;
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

  bool heard[FE_SLOTS] = {}, peer_ready[FE_SLOTS] = {};
  const uint32_t local_id = fe_net_id(config.local_slot);
  const uint32_t start = plat_time_ms();
  uint32_t last_send = start - kResendMs;
  std::vector<uint8_t> buffer(NET_SESSION_MAX_DATAGRAM);
  for (;;) {
    bool ready = true, done = true;
    bool missing[FE_SLOTS] = {};
    for (const net_peer& peer : peers) {
      const int slot = int(peer.player_id) - 1;
      ready = ready && heard[slot];
      done = done && peer_ready[slot];
      missing[slot] = !heard[slot];
    }
    done = done && ready;
    const uint32_t now = plat_time_ms();
    if (done || int32_t(now - last_send) >= int32_t(kResendMs)) {
      const std::vector<uint8_t> hello = fe_hello_packet(config.local_slot, ready, crc);
      // The last answer goes out three times so a peer still waiting hears it.
      for (int repeat = 0; repeat < (done ? 3 : 1); ++repeat)
        for (const net_peer& peer : peers)
          net_session_send(session, local_id, peer.player_id, hello.data(), uint32_t(hello.size()));
      last_send = now;
    }
    if (done) return session;
    if (int32_t(now - start) > config.wait_seconds * 1000) {
      error = "no answer from player(s) " + slot_list(missing) + " within " + std::to_string(config.wait_seconds) +
              " seconds";
      if (slot_list(missing).empty()) error = "the players did not all confirm within the wait";
      net_session_release(session);
      return nullptr;
    }
    for (;;) {
      uint32_t from = 0, to = 0, size = uint32_t(buffer.size());
      if (net_session_receive(session, &from, &to, buffer.data(), &size) != NET_SESSION_OK) break;
      const int from_slot = int(from) - 1;
      if (from_slot < 0 || from_slot >= FE_SLOTS) continue;
      int slot = 0;
      bool peer_says_ready = false;
      uint32_t peer_crc = 0;
      if (!fe_read_hello(buffer.data(), size, slot, peer_says_ready, peer_crc)) {
        // Not a hello: that peer's game already runs, so it has heard this machine.
        heard[from_slot] = peer_ready[from_slot] = true;
        continue;
      }
      if (slot != from_slot) continue;
      if (peer_crc != crc) {
        error = "player " + std::to_string(slot) + " has another player table";
        net_session_release(session);
        return nullptr;
      }
      heard[slot] = true;
      peer_ready[slot] = peer_ready[slot] || peer_says_ready;
    }
    plat_sleep_ms(5);
  }
}
