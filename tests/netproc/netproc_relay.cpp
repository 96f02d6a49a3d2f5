// The relay of the across-process network test: one socket stands for each player, and
// every datagram from player i to player k goes through k's socket and on from i's, so
// that k still knows its sender by address. A seeded share of datagrams is dropped,
// duplicated or held back behind the next one on its route.
//
// usage: netproc_relay PLAYERS FOLDER SEED PERCENT [DROP_PERCENT]
// With DROP_PERCENT, that share is dropped and PERCENT splits into duplicates and reorders.
// Writes "relay.ports" into FOLDER once it reads every "peer<i>.port"; ends when "stop"
// appears, printing what it did.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/net/net_session.h"

namespace {

constexpr uint32_t kIdBase = 7000;
constexpr uint32_t kHoldMs = 15;            // a held datagram waits at most this long
constexpr uint32_t kRunLimitMs = 170000;

using Bytes = std::vector<uint8_t>;

struct Held {
  bool waiting = false;
  Bytes data;
  uint32_t since = 0;
};

struct Counts {
  uint32_t forwarded = 0, dropped = 0, duplicated = 0, reordered = 0;
};

uint32_t g_random = 1;
uint32_t next_random() {
  g_random = g_random * 1103515245u + 12345u;
  return (g_random >> 16) & 0x7FFF;
}

bool read_file(const std::string& path, std::string* out) {
  if (!plat_file_exists(path.c_str())) return false;
  plat_file file = plat_file_open(path.c_str(), FILE_MODE_READ);
  if (file == PLAT_FILE_INVALID) return false;
  char buffer[64];
  uint32_t done = 0;
  int ok = plat_file_read(file, buffer, sizeof buffer - 1, &done);
  plat_file_close(file);
  if (!ok || done == 0 || buffer[done - 1] != '\n') return false;
  out->assign(buffer, done);
  return true;
}

bool write_file(const std::string& path, const std::string& text) {
  plat_file file = plat_file_open(path.c_str(), FILE_MODE_CREATE_ALWAYS);
  if (file == PLAT_FILE_INVALID) return false;
  uint32_t done = 0;
  int ok = plat_file_write(file, text.data(), (uint32_t)text.size(), &done);
  plat_file_close(file);
  return ok && done == text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    fprintf(stderr, "usage: netproc_relay PLAYERS FOLDER SEED PERCENT [DROP_PERCENT]\n");
    return 2;
  }
  const int players = atoi(argv[1]);
  const std::string folder = argv[2];
  g_random = (uint32_t)strtoul(argv[3], nullptr, 10);
  const uint32_t percent = (uint32_t)atoi(argv[4]);
  if (players < 2 || players > NET_SESSION_MAX_PEERS) return 2;

  // Socket k stands for player k towards every other player.
  std::vector<NET_SESSION*> sockets;
  for (int k = 0; k < players; ++k) {
    sockets.push_back(net_session_create(kIdBase + (uint32_t)k, nullptr, 0, "127.0.0.1", 0));
    if (!sockets.back()) return 1;
  }
  std::vector<int> peer_ports(players, 0);
  uint32_t start = plat_time_ms();
  for (int k = 0; k < players; ++k) {
    std::string text;
    while (!read_file(folder + "/peer" + std::to_string(k) + ".port", &text)) {
      if (plat_time_ms() - start > 20000) return 1;
      plat_sleep_ms(5);
    }
    peer_ports[k] = atoi(text.c_str());
  }
  for (int k = 0; k < players; ++k) {
    std::vector<net_peer> peers;
    for (int j = 0; j < players; ++j)
      if (j != k) peers.push_back({kIdBase + (uint32_t)j, "127.0.0.1", peer_ports[j]});
    if (!net_session_set_peers(sockets[k], peers.data(), (int)peers.size())) return 1;
  }
  std::string ports;
  for (int k = 0; k < players; ++k) ports += std::to_string(net_session_port(sockets[k])) + (k + 1 < players ? " " : "\n");
  if (!write_file(folder + "/relay.ports", ports)) return 1;

  // The share of faults splits into drops (2/5), duplicates (3/10) and reorders (3/10).
  uint32_t drop_below = 32768 * percent * 4 / 1000;
  uint32_t duplicate_below = drop_below + 32768 * percent * 3 / 1000;
  uint32_t reorder_below = duplicate_below + 32768 * percent * 3 / 1000;
  if (argc == 6) {
    const uint32_t drop_percent = (uint32_t)atoi(argv[5]);
    if (drop_percent + percent > 100) return 2;
    drop_below = 32768 * drop_percent / 100;
    duplicate_below = drop_below + 32768 * percent / 200;
    reorder_below = duplicate_below + 32768 * percent / 200;
  }
  std::vector<Held> held(players * players);
  Counts counts;
  Bytes buffer(NET_SESSION_MAX_DATAGRAM);
  auto forward = [&](int from, int to, const Bytes& data) {
    net_session_send(sockets[from], kIdBase + (uint32_t)from, kIdBase + (uint32_t)to, data.data(), (uint32_t)data.size());
    ++counts.forwarded;
  };
  for (uint32_t loop = 0;; ++loop) {
    bool busy = false;
    for (int to = 0; to < players; ++to) {
      uint32_t from_id = 0, to_id = 0, size = (uint32_t)buffer.size();
      if (net_session_receive(sockets[to], &from_id, &to_id, buffer.data(), &size) != NET_SESSION_OK) continue;
      busy = true;
      int from = (int)(from_id - kIdBase);
      Bytes data(buffer.begin(), buffer.begin() + size);
      Held& slot = held[from * players + to];
      uint32_t draw = next_random();
      if (draw < drop_below) {
        ++counts.dropped;
        continue;
      }
      if (draw < reorder_below && draw >= duplicate_below && !slot.waiting) {
        slot = {true, data, plat_time_ms()};
        ++counts.reordered;
        continue;
      }
      forward(from, to, data);
      if (draw >= drop_below && draw < duplicate_below) {
        forward(from, to, data);
        ++counts.duplicated;
      }
      if (slot.waiting) {   // the held datagram goes out after the one that overtook it
        forward(from, to, slot.data);
        slot.waiting = false;
      }
    }
    for (int i = 0; i < players * players; ++i) {
      Held& slot = held[i];
      if (slot.waiting && plat_time_ms() - slot.since > kHoldMs) {
        forward(i / players, i % players, slot.data);
        slot.waiting = false;
      }
    }
    if (loop % 256 == 0) {
      if (plat_file_exists((folder + "/stop").c_str())) break;
      if (plat_time_ms() - start > kRunLimitMs) break;
    }
    if (!busy) plat_sleep_ms(1);
  }
  printf("relay forwarded %u dropped %u duplicated %u reordered %u\n", counts.forwarded, counts.dropped,
         counts.duplicated, counts.reordered);
  for (NET_SESSION* s : sockets) net_session_release(s);
  return 0;
}
