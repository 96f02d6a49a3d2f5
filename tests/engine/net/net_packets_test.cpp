// Network packets: the checksum, the checked message walk, the collector's framing and
// the session file mplay_info.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/module/error_report.h"
#include "engine/net/net_mplay_info.h"
#include "engine/net/net_packets.h"
#include "tests/engine/net/net_fixture.h"

namespace {

using net_fixture::Bytes;

// The expected sums fit one rule: from index 1 on, each byte is XORed with the low eight bits of
// its index and the results are added in eight bits. For the keep-alive, 0x87 ^ 1 = 0x86, 0 ^ 2 =
// 2 and 0 ^ 3 = 3 add up to 0x8B. Byte 0 is left out because the checksum itself is stored there.
TEST(NetPacket, Checksum) {
  // 257 bytes reach index 256, whose low byte is 0 again. Indices 1 to 256 then give each value
  // from 0 to 255 once, 32640 = 0x7F80 in total, of which 0x80 is kept.
  Bytes ff(257, 0xFF);
  Bytes ramp(300);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = (uint8_t)(i * 7);
  struct Case {
    const char* name;
    Bytes packet;
    uint8_t sum;
  } cases[] = {
      {"empty", {}, 0},
      {"one byte", {0x5A}, 0},
      {"keep-alive", {0x00, 0x87, 0x00, 0x00}, 0x8B},
      {"first byte never counts", {0xFF, 0x01}, 0x00},
      {"index wraps at 256", ff, 0x80},
      {"ramp", ramp, 0x60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(net_packet_checksum(c.packet.data(), (uint32_t)c.packet.size()), c.sum) << c.name;
}

// The walk reads each message only while it lies inside the packet.
TEST(NetPacket, WalkStopsAtTheEndOrAtTheFirstMessageThatRunsPast) {
  // A message is a kind byte, a 16-bit length with the low byte first, then the payload. A cut
  // message is not handed out, but the whole ones before it are: where the payload runs past the
  // end, the second message announces 5 bytes and 4 remain, so the walk yields 0x85 alone and sets
  // truncated.
  struct Case {
    const char* name;
    Bytes body;                 // after the checksum byte
    std::vector<uint8_t> kinds;
    std::vector<uint32_t> lengths;
    bool truncated;
  } cases[] = {
      {"no messages", {}, {}, {}, false},
      {"two messages", {0x87, 0, 0, 0x85, 1, 0, 9}, {0x87, 0x85}, {0, 1}, false},
      {"header cut after the kind", {0x87, 0, 0, 0x80}, {0x87}, {0}, true},
      {"header cut in the length", {0x80, 2}, {}, {}, true},
      {"payload runs past the end", {0x85, 1, 0, 7, 0x80, 5, 0, 1, 2, 3, 4}, {0x85}, {1}, true},
      {"a huge length", {0x83, 0xFF, 0xFF, 1, 0}, {}, {}, true},
      {"payload ends exactly at the end", {0x82, 4, 0, 1, 0, 2, 0}, {0x82}, {4}, false},
  };
  for (const Case& c : cases) {
    Bytes p = net_fixture::raw_packet(c.body);
    // Copy into a buffer of exactly the packet's size so that any read past it is caught.
    std::vector<uint8_t> exact(p.begin(), p.end());
    NET_MESSAGE_WALK walk(exact.data(), (uint32_t)exact.size());
    NET_MESSAGE m;
    std::vector<uint8_t> kinds;
    std::vector<uint32_t> lengths;
    // next answers false both at a proper end and at a cut message. Only truncated tells the two
    // apart, so it is checked after the loop.
    while (walk.next(&m)) {
      kinds.push_back(m.kind);
      lengths.push_back(m.length);
      for (uint32_t i = 0; i < m.length; ++i) (void)m.payload[i];
    }
    EXPECT_EQ(kinds, c.kinds) << c.name;
    EXPECT_EQ(lengths, c.lengths) << c.name;
    EXPECT_EQ(walk.truncated, c.truncated) << c.name;
  }
}

// The minimum is the fixed part in front of any variable data: 2 for a turn or a sequence, 3 for a
// relay's author and turn, 6 for a turn and one 32-bit mask, 10 for a turn and two masks.
TEST(NetPacket, MinimumPayloads) {
  const std::pair<uint8_t, uint32_t> cases[] = {
      {NET_MSG_TURN_BLOCK, 2}, {NET_MSG_RELAY_BLOCK, 3}, {NET_MSG_BLOCK_ACK, 0}, {NET_MSG_PRIVATE, 2},
      {NET_MSG_PRIVATE_ACK, 0}, {NET_MSG_PROGRESS, 1}, {NET_MSG_TURN_STATE, 10}, {NET_MSG_KEEPALIVE, 0},
      {NET_MSG_MISSING, 6}, {0x42, 0}, {0x99, 0},
  };
  for (const auto& [kind, length] : cases) EXPECT_EQ(net_message_min_payload(kind), length) << std::hex << (int)kind;
}

TEST(NetPacket, CollectorFramesMessagesAndRefusesPayloadsOverSixteenBits) {
  NET_COLLECTOR c{};
  ASSERT_EQ(net_collector_open(&c, 4), 1);
  net_collector_begin(&c);
  uint8_t* at = net_collector_add(&c, NET_MSG_PROGRESS, 1);
  ASSERT_NE(at, nullptr);
  at[0] = 42;
  // The length field has 16 bits. A refused add must leave the packet as it was: the length and
  // the message count below include nothing of it.
  EXPECT_EQ(net_collector_add(&c, NET_MSG_TURN_BLOCK, NET_MESSAGE_MAX_PAYLOAD + 1), nullptr);
  at = net_collector_add(&c, NET_MSG_TURN_BLOCK, 5000);   // grows past the first capacity
  ASSERT_NE(at, nullptr);
  for (int i = 0; i < 5000; ++i) at[i] = (uint8_t)i;
  net_collector_add(&c, NET_MSG_KEEPALIVE, 0);
  // Sealing comes last because the checksum covers the added messages. It can be recomputed over
  // the sealed packet, since byte 0 does not count.
  net_collector_seal(&c);
  // One checksum byte, then 3 header bytes per message plus payloads of 1, 5000 and 0 bytes make
  // 5011. The capacity must match, so growth leaves no spare room.
  EXPECT_EQ(c.length, 1 + 4 + 5003 + 3);
  EXPECT_EQ(c.capacity, c.length);
  Bytes p(c.data, c.data + c.length);
  EXPECT_EQ(p[0], net_packet_checksum(p.data(), (uint32_t)p.size()));
  auto messages = net_fixture::messages_of(p);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].kind, NET_MSG_PROGRESS);
  EXPECT_EQ(messages[0].payload, Bytes{42});
  EXPECT_EQ(messages[1].payload.size(), 5000u);
  EXPECT_EQ(messages[1].payload[4999], (uint8_t)4999);
  EXPECT_EQ(messages[2].kind, NET_MSG_KEEPALIVE);
  net_collector_free(&c);
}

// ---- mplay_info ----

Bytes mplay_bytes(uint32_t local, const std::vector<std::pair<int, uint32_t>>& ids) {
  // Entries of 40 bytes start at offset 8, so 12 slots make 488 bytes. In an entry the id follows
  // the 32 name bytes: for slot 3 it lies at 8 + 120 + 32 = 160. Slots in ids must be below
  // MPLAY_SLOTS, as nothing here checks them.
  Bytes b(MPLAY_INFO_SIZE, 0);
  net_put_u32(b.data(), local);
  for (int n = 0; n < MPLAY_SLOTS; ++n) net_put_u32(b.data() + 40 + 40 * n, MPLAY_EMPTY_ID);
  for (auto [slot, id] : ids) {
    uint8_t* at = b.data() + 8 + 40 * slot;
    memset(at, 'n', 32);   // no terminator: the copy must cut it
    net_put_u32(at + 32, id);
    at[36] = 10;
    at[37] = 3;
    net_put_u16(at + 38, 0xF800);
  }
  return b;
}

Bytes cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

// Each faulty row breaks one rule, so the result does not depend on the order of the checks. The
// short row lacks a single byte, 0xFFFFFFF0 would be -16 as a signed number and pass a plain upper
// bound, and slot 2 is in range but holds no player.
TEST(NetMplayInfo, DecodesEntriesAndChecksTheLocalSlotAndIds) {
  struct Case {
    const char* name;
    Bytes bytes;
    MPLAY_FAULT fault;
  } cases[] = {
      {"two players", mplay_bytes(3, {{3, 77}, {7, 78}}), MPLAY_OK},
      {"short", cut(mplay_bytes(0, {{0, 1}}), 487), MPLAY_SHORT},
      {"local slot 12", mplay_bytes(12, {{0, 1}}), MPLAY_BAD_LOCAL},
      {"local slot huge", mplay_bytes(0xFFFFFFF0, {{0, 1}}), MPLAY_BAD_LOCAL},
      {"local slot empty", mplay_bytes(2, {{0, 1}, {1, 2}}), MPLAY_BAD_LOCAL},
      {"one id twice", mplay_bytes(0, {{0, 9}, {5, 9}}), MPLAY_DUPLICATE_ID},
  };
  for (const Case& c : cases) {
    MPLAY_INFO info;
    EXPECT_EQ(mplay_info_decode(c.bytes.data(), (uint32_t)c.bytes.size(), &info), c.fault) << c.name;
  }
  Bytes good = mplay_bytes(3, {{3, 77}, {7, 78}});
  MPLAY_INFO info;
  ASSERT_EQ(mplay_info_decode(good.data(), (uint32_t)good.size(), &info), MPLAY_OK);
  EXPECT_EQ(info.local_slot, 3u);
  EXPECT_EQ(info.entries[3].net_id, 77u);
  EXPECT_EQ(info.entries[7].net_id, 78u);
  EXPECT_EQ(info.entries[0].net_id, MPLAY_EMPTY_ID);
  EXPECT_EQ(std::string(info.entries[3].name), std::string(31, 'n'));
  EXPECT_EQ(info.entries[7].nation, 10);
  EXPECT_EQ(info.entries[7].side, 3);
  EXPECT_EQ(info.entries[7].colour, 0xF800);
}

TEST(NetMplayInfo, MissingOrShortFileIsReported) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tolvar-mplay-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  fs::path short_file = dir / "mplay_info";
  {
    std::ofstream out(short_file, std::ios::binary);
    out << std::string(100, '\0');
  }
  struct Case {
    std::string path;
    const char* text;
  } cases[] = {
      {(dir / "missing").string(), "File not found"},
      {short_file.string(), "is short: 100 of 488 bytes"},
  };
  for (const Case& c : cases) {
    // Reset for each row, so a count of 1 means that this read reported exactly once.
    error_report_trace_reset();
    MPLAY_INFO info;
    EXPECT_EQ(mplay_info_read(c.path.c_str(), &info), 0) << c.path;
    EXPECT_EQ(error_report_trace().count, 1u);
    EXPECT_STREQ(error_report_trace().last_tag, "NET_DRV");
    EXPECT_NE(std::string(error_report_trace().last_text).find(c.text), std::string::npos)
        << error_report_trace().last_text;
  }
  fs::remove_all(dir);
}

}  // namespace
