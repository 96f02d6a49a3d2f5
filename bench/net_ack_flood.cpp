// What one received datagram costs the transport: a single turn block against a datagram
// of 9000 blocks for distinct turns far from the store turn, delivered again and again.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_hooks.h"
#include "platform/net/net_session.h"

namespace {

// Each block takes 7 bytes with its turn at offset 3, so 9000 blocks make 1 + 9000 * 7 = 63001
// bytes. Turns wrap at 16 bits and stay distinct up to 65536 blocks.
std::vector<uint8_t> blocks_packet(int count, uint16_t first_turn) {
  std::vector<uint8_t> out{0};
  for (int i = 0; i < count; ++i) {
    uint8_t message[7] = {NET_MSG_TURN_BLOCK, 4, 0, 0, 0, 1, 2};
    net_put_u16(message + 3, (uint16_t)(first_turn + i));
    out.insert(out.end(), message, message + 7);
  }
  // Summed while byte 0 still holds 0, and only once the last block is in, since it covers the
  // whole datagram.
  out[0] = net_packet_checksum(out.data(), (uint32_t)out.size());
  return out;
}

void deliver_packets(benchmark::State& state, int count, uint16_t first_turn) {
  MPLAY_INFO info{};
  for (MPLAY_ENTRY& e : info.entries) e.net_id = MPLAY_EMPTY_ID;
  info.entries[0].net_id = 100;
  info.entries[1].net_id = 101;
  NET_SESSION* session = net_session_create(100, nullptr, 0, "127.0.0.1", 0);
  net_open_with(&info, session);
  std::vector<uint8_t> bytes = blocks_packet(count, first_turn);
  NET_DRV& d = net_machine().drv;
  // Resized before the loop because the copy below writes bytes.size() bytes without checking the
  // capacity.
  d.receive_buffer = (uint8_t*)mem_realloc(d.receive_buffer, bytes.size());
  d.receive_capacity = (int32_t)bytes.size();
  for (auto _ : state) {
    // Timed along with the delivery: 8 bytes for one block, 63001 for 9000.
    std::copy(bytes.begin(), bytes.end(), d.receive_buffer);
    net_deliver(101, 100, (uint32_t)bytes.size());
    benchmark::DoNotOptimize(d.peers[1].block_acks.count);
  }
  // The driver closes while the session and info it was opened with still exist.
  net_close();
  net_session_release(session);
}

void BM_OneTurnBlock(benchmark::State& state) { deliver_packets(state, 1, 1); }
void BM_NineThousandFarTurns(benchmark::State& state) { deliver_packets(state, 9000, 10); }

}  // namespace

BENCHMARK(BM_OneTurnBlock);
BENCHMARK(BM_NineThousandFarTurns);
BENCHMARK_MAIN();
