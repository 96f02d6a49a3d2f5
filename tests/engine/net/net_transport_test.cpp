// The network transport over loopback sessions: what a peer may send and what is refused,
// acknowledgements and resends, private messages, keep-alives, relays and single play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/module/error_report.h"
#include "engine/net/net_driver.h"
#include "tests/engine/net/net_fixture.h"

namespace {

using namespace net_fixture;

class NetTransport : public NetTest {};

// Everything that arrived at a raw peer, message by message.
std::vector<Message> all_messages(RawPeer& peer) {
  std::vector<Message> out;
  for (const Bytes& p : peer.take_all()) {
    EXPECT_EQ(p[0], net_packet_checksum(p.data(), (uint32_t)p.size()));
    for (Message& m : messages_of(p)) out.push_back(m);
  }
  return out;
}

std::vector<Message> of_kind(const std::vector<Message>& messages, uint8_t kind) {
  std::vector<Message> out;
  for (const Message& m : messages)
    if (m.kind == kind) out.push_back(m);
  return out;
}

TEST_F(NetTransport, MalformedPacketsAndMessagesAreDroppedAndCounted) {
  struct Case {
    const char* name;
    Bytes datagram;
    NET_DROP_COUNTS dropped;
    bool refreshed;     // counted as a valid packet from the sender
    uint8_t progress;
  };
  Bytes bad_sum = packet({{NET_MSG_PROGRESS, {5}}});
  bad_sum[0] ^= 1;
  const Case cases[] = {
      {"empty datagram", {}, {1, 0, 0}, false, 0},
      {"wrong checksum", bad_sum, {1, 0, 0}, false, 0},
      {"one byte", {0}, {0, 0, 0}, true, 0},
      {"one byte, checksum not 0", {7}, {1, 0, 0}, false, 0},
      {"header cut", raw_packet({NET_MSG_PROGRESS, 1}), {0, 1, 0}, true, 0},
      {"payload past the end", raw_packet({NET_MSG_TURN_BLOCK, 9, 0, 1, 0, 2, 0}), {0, 1, 0}, true, 0},
      {"block without its turn", packet({{NET_MSG_TURN_BLOCK, {1}}}), {0, 0, 1}, true, 0},
      {"block shorter than the check value", packet({{NET_MSG_TURN_BLOCK, cat({u16(1), {9}})}}), {0, 0, 1}, true,
       255},
      {"relay too short", packet({{NET_MSG_RELAY_BLOCK, {2, 1}}}), {0, 0, 1}, true, 0},
      {"relay author 16", packet({{NET_MSG_RELAY_BLOCK, cat({{16}, u16(1), {1, 2}})}}), {0, 0, 1}, true, 255},
      {"private without its sequence", packet({{NET_MSG_PRIVATE, {1}}}), {0, 0, 1}, true, 0},
      {"progress without its byte", packet({{NET_MSG_PROGRESS, {}}}), {0, 0, 1}, true, 0},
      {"turn state of 9 bytes", packet({{NET_MSG_TURN_STATE, Bytes(9, 0xFF)}}), {0, 0, 1}, true, 0},
      {"missing mask of 5 bytes", packet({{NET_MSG_MISSING, Bytes(5, 0xFF)}}), {0, 0, 1}, true, 0},
      {"a short message leaves the next one", packet({{NET_MSG_PROGRESS, {}}, {NET_MSG_PROGRESS, {7}}}), {0, 0, 1},
       true, 7},
      {"odd acknowledgement payload", packet({{NET_MSG_BLOCK_ACK, {1, 0, 0xAA}}}), {0, 0, 0}, true, 255},
  };
  for (const Case& c : cases) {
    RawPeer b(1);
    auto ms = machines({0}, {&b});
    Machine& a = *ms[0];
    g_now += 50;
    b.send_to(a, c.datagram);
    a.receive();
    const NET_DRV& d = a.drv();
    EXPECT_EQ(d.dropped.packets, c.dropped.packets) << c.name;
    EXPECT_EQ(d.dropped.truncated, c.dropped.truncated) << c.name;
    EXPECT_EQ(d.dropped.messages, c.dropped.messages) << c.name;
    EXPECT_EQ(d.players[1].last_receive == g_now, c.refreshed) << c.name;
    EXPECT_EQ(d.players[1].progress, c.progress) << c.name;
    EXPECT_EQ(d.store.current[1].bytes, nullptr) << c.name;
    EXPECT_EQ(d.store.next[1].bytes, nullptr) << c.name;
    EXPECT_EQ(d.peers[1].private_acks.count, 0u) << c.name;
  }
}

// An odd acknowledgement payload carries only its whole values: the byte left over never
// pairs with what follows it in the packet.
TEST_F(NetTransport, AcknowledgementsReadOnlyWholeValues) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  const uint8_t block[] = {1, 2};
  net_send_command_stream(block, 2);
  net_send_command_stream(block, 2);   // own turns 1 and 2, neither acknowledged
  ASSERT_EQ(a.drv().out_turn, 2);
  ASSERT_EQ(a.drv().acked_current | a.drv().acked_previous, 0u);
  // Read as (length + 1) / 2 values, the spare 0x02 and the next message's kind 0x00
  // would make turn 2.
  b.send_to(a, packet({{NET_MSG_BLOCK_ACK, {5, 0, 2}}, {0x00, {}}}));
  net_receive_all();
  EXPECT_EQ(a.drv().acked_current, 0u);
  EXPECT_EQ(a.drv().acked_previous, 0u);
  b.send_to(a, packet({{NET_MSG_BLOCK_ACK, cat({u16(2), u16(1)})}}));
  net_receive_all();
  EXPECT_EQ(a.drv().acked_current, 1u << 1);
  EXPECT_EQ(a.drv().acked_previous, 1u << 1);
}

TEST_F(NetTransport, PacketsFromDroppedPlayersOrForOthersAreIgnored) {
  RawPeer b(1), c(2);
  auto ms = machines({0}, {&b, &c});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  Bytes block = packet({{NET_MSG_TURN_BLOCK, cat({u16(1), {4, 4}})}});
  // Addressed to another player: copied into the receive buffer as the session would.
  std::copy(block.begin(), block.end(), a.drv().receive_buffer);
  net_deliver(b.id(), c.id(), (uint32_t)block.size());
  EXPECT_EQ(a.drv().dropped.packets, 1u);
  net_drop_now(1, NET_DROP_LEFT);
  b.send_to(a, block);
  net_receive_all();
  EXPECT_EQ(a.drv().dropped.packets, 2u);
  EXPECT_EQ(a.drv().store.current[1].bytes, nullptr);
}

TEST_F(NetTransport, PrivateMessagesAreAcknowledgedEveryTimeAndHandedOutOnceInOrder) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  auto send_private = [&](uint16_t sequence, Bytes data) {
    b.send_to(a, packet({{NET_MSG_PRIVATE, cat({u16(sequence), data})}}));
    net_receive_all();
  };
  // The private acknowledgements that A's next packet carries to B.
  auto acks = [&] {
    net_send_all();
    std::vector<uint16_t> out;
    for (const Message& m : of_kind(all_messages(b), NET_MSG_PRIVATE_ACK))
      for (size_t i = 0; i + 1 < m.payload.size(); i += 2) out.push_back(get_u16_le(&m.payload[i]));
    return out;
  };
  auto take = [&] {
    std::vector<std::pair<uint32_t, Bytes>> out;
    uint8_t buffer[NET_PRIVATE_HANDOUT];
    uint32_t sender, length;
    while (net_take_private(buffer, sizeof buffer, &sender, &length)) out.push_back({sender, Bytes(buffer, buffer + length)});
    return out;
  };
  using Out = std::vector<std::pair<uint32_t, Bytes>>;

  send_private(1, {0, 'h', 'i'});
  EXPECT_EQ(acks(), std::vector<uint16_t>{1});
  EXPECT_EQ(take(), (Out{{1, {0, 'h', 'i'}}}));
  send_private(1, {0, 'h', 'i'});
  EXPECT_EQ(acks(), std::vector<uint16_t>{1});
  EXPECT_EQ(take(), Out{});

  send_private(3, {0, 'c'});
  EXPECT_EQ(take(), Out{});
  send_private(2, {0, 'b'});
  EXPECT_EQ(acks(), (std::vector<uint16_t>{3, 2}));
  EXPECT_EQ(take(), (Out{{1, {0, 'b'}}, {1, {0, 'c'}}}));

  // The transport's own kinds are taken and consumed, never handed to the game.
  send_private(5, {0, 'e'});
  send_private(4, {0x90, 1});
  EXPECT_EQ(take(), (Out{{1, {0, 'e'}}}));

  // Too far ahead to hold: neither kept nor acknowledged, so the sender offers it again.
  uint32_t dropped = a.drv().dropped.messages;
  send_private(5 + NET_PRIVATE_WINDOW + 1, {0, 'x'});
  EXPECT_EQ(a.drv().dropped.messages, dropped + 1);
  EXPECT_EQ(acks(), (std::vector<uint16_t>{5, 4}));
  EXPECT_EQ(a.drv().store.private_in, nullptr);
  // Far behind: nobody waits for it any more; one just inside the window is answered.
  send_private((uint16_t)(5 - NET_PRIVATE_WINDOW), {0, 'y'});
  EXPECT_EQ(a.drv().dropped.messages, dropped + 2);
  send_private((uint16_t)(5 - NET_PRIVATE_WINDOW + 1), {0, 'z'});
  EXPECT_EQ(acks(), (std::vector<uint16_t>{(uint16_t)(5 - NET_PRIVATE_WINDOW + 1)}));

  // The hand-out never passes its buffer.
  Bytes long_text(6000, 'L');
  long_text[0] = 0;
  send_private(6, long_text);
  Out out = take();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].second, Bytes(long_text.begin(), long_text.begin() + NET_PRIVATE_HANDOUT));
}

TEST_F(NetTransport, KeepAliveOnlyAfterMoreThanTwoSecondsWithoutAPacket) {
  for (uint32_t start : {100000u, 0x7FFFD000u, 0xFFFFD000u}) {
    g_now = start;
    RawPeer b(1);
    auto ms = machines({0}, {&b});
    Machine& a = *ms[0];
    const uint32_t quiet[] = {12000, 14001};   // right after open the first comes after 10000 + 2000 ms
    const uint32_t due[] = {12001, 14002};
    for (int i = 0; i < 2; ++i) {
      g_now = start + quiet[i];
      a.send();
      EXPECT_TRUE(b.take_all().empty()) << std::hex << start;
      g_now = start + due[i];
      a.send();
      std::vector<Bytes> got = b.take_all();
      ASSERT_EQ(got.size(), 1u) << std::hex << start;
      EXPECT_EQ(got[0], (Bytes{0x8B, NET_MSG_KEEPALIVE, 0, 0}));
    }
  }
}

TEST_F(NetTransport, OwnBlocksAndPrivatesAreResentUntilAcknowledged) {
  // Clock values past 2^31 and across the wrap are where a resend timer counted from 0 stalls.
  for (uint32_t start : {100000u, 0x80000100u, 0xFFFFFE00u}) {
    g_now = start;
    RawPeer b(1), c(2);
    auto ms = machines({0}, {&b, &c});
    Machine& a = *ms[0];
    Machine::Use use(&a);
    const Bytes block = {0x12, 0x34, 7};
    net_send_command_stream(block.data(), 3);
    uint8_t text[] = {'o', 'k'};
    net_send_private(1u << 1, 0, text, 2, nullptr, 0);
    auto blocks_to = [&](RawPeer& peer) { return of_kind(all_messages(peer), NET_MSG_TURN_BLOCK).size(); };
    auto privates_to = [&](RawPeer& peer) { return of_kind(all_messages(peer), NET_MSG_PRIVATE).size(); };

    net_send_all();
    std::vector<Message> first = all_messages(b);
    ASSERT_EQ(of_kind(first, NET_MSG_TURN_BLOCK).size(), 1u);
    EXPECT_EQ(of_kind(first, NET_MSG_TURN_BLOCK)[0].payload, cat({u16(1), block}));
    ASSERT_EQ(of_kind(first, NET_MSG_PRIVATE).size(), 1u);
    EXPECT_EQ(of_kind(first, NET_MSG_PRIVATE)[0].payload, cat({u16(1), {0, 'o', 'k'}}));
    EXPECT_EQ(blocks_to(c), 1u);

    g_now = start + 1000;
    net_send_all();
    EXPECT_EQ(blocks_to(b), 0u) << std::hex << start;
    g_now = start + 1001;
    net_send_all();
    EXPECT_EQ(blocks_to(b), 1u) << std::hex << start;
    EXPECT_EQ(blocks_to(c), 1u) << std::hex << start;

    // B acknowledges the block and the private message; C does not.
    b.send_to(a, packet({{NET_MSG_BLOCK_ACK, u16(1)}}));
    net_receive_all();
    g_now = start + 1499;
    net_send_all();
    EXPECT_EQ(privates_to(b), 0u) << std::hex << start;
    g_now = start + 1500;
    net_send_all();
    EXPECT_EQ(privates_to(b), 1u) << std::hex << start;
    b.send_to(a, packet({{NET_MSG_PRIVATE_ACK, u16(1)}}));
    net_receive_all();
    EXPECT_EQ(a.drv().private_out, nullptr);

    g_now = start + 2002;
    net_send_all();
    EXPECT_EQ(blocks_to(b), 0u) << std::hex << start;
    EXPECT_EQ(blocks_to(c), 1u) << std::hex << start;
    g_now = start + 5000;
    net_send_all();
    EXPECT_EQ(privates_to(b), 0u) << std::hex << start;
  }
}

TEST_F(NetTransport, RelaysAreTakenOnlyWhenAskedForAWaitedPlayerOfTheStoreTurn) {
  RawPeer b(1), c(2), d(3), e(4);
  auto ms = machines({0}, {&b, &c, &d, &e});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  net_drop_now(3, NET_DROP_LEFT);
  auto relay_from = [&](RawPeer& from, uint8_t author, uint16_t turn, Bytes block) {
    from.send_to(a, packet({{NET_MSG_RELAY_BLOCK, cat({{author}, u16(turn), block})}}));
    net_receive_all();
  };
  auto relay = [&](uint8_t author, uint16_t turn, Bytes block) { relay_from(b, author, turn, block); };
  relay(0, 1, {1, 1});    // the local player's own block
  relay(1, 1, {1, 1});    // the relaying sender's own block
  relay(3, 1, {1, 1});    // a dropped player
  relay(5, 1, {1, 1});    // nobody
  EXPECT_EQ(a.drv().dropped.messages, 4u);
  // Unasked: nobody lags and no turn state went out.
  relay(2, 1, {7, 7, 1});
  EXPECT_EQ(a.drv().relays.refused, 1u);
  for (int n : {0, 1, 2, 3, 5}) EXPECT_EQ(a.drv().store.current[n].bytes, nullptr) << n;

  // A waits for C; its turn state goes to B and E, which may then answer for C only, and
  // only for the store turn.
  a.drv().lagging = 1u << 2;
  a.drv().peers[1].lagging_snapshot = a.drv().lagging;
  a.drv().peers[4].lagging_snapshot = a.drv().lagging;
  net_build_packets(1);
  net_build_packets(4);
  EXPECT_EQ(a.drv().store.asked, (1u << 1) | (1u << 4));
  relay_from(d, 2, 1, {7, 7, 1});   // D was not asked (and is gone)
  relay(4, 1, {7, 7, 1});           // E is not waited for
  relay(2, 2, {7, 7, 1});           // the next turn
  relay(2, 0, {7, 7, 1});           // a turn already run
  EXPECT_EQ(a.drv().relays.refused, 4u);
  EXPECT_EQ(a.drv().dropped.messages, 4u);   // D's packet is not even read
  EXPECT_EQ(a.drv().dropped.packets, 1u);
  for (int n : {2, 4}) {
    EXPECT_EQ(a.drv().store.current[n].bytes, nullptr) << n;
    EXPECT_EQ(a.drv().store.next[n].bytes, nullptr) << n;
  }
  relay(2, 1, {7, 7, 1});
  const NET_BLOCK& current = a.drv().store.current[2];
  ASSERT_NE(current.bytes, nullptr);
  EXPECT_EQ(Bytes(current.bytes, current.bytes + current.length), (Bytes{7, 7, 1}));
  relay_from(e, 2, 1, {7, 7, 9});   // a second relay never replaces the first
  EXPECT_EQ(Bytes(current.bytes, current.bytes + current.length), (Bytes{7, 7, 1}));

  // C's own copy agrees: nothing is said. Its next block stays its own.
  error_report_trace_reset();
  c.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), {7, 7, 1}})}}));
  net_receive_all();
  EXPECT_EQ(error_report_trace().count, 0u);
  EXPECT_EQ(a.drv().relays.mismatches, 0u);
}

TEST_F(NetTransport, APlayersOwnBlockThatContradictsItsRelayIsReportedAndWins) {
  RawPeer b(1), c(2);
  auto ms = machines({0}, {&b, &c});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  a.drv().lagging = 1u << 2;
  a.drv().peers[1].lagging_snapshot = a.drv().lagging;
  net_build_packets(1);
  b.send_to(a, packet({{NET_MSG_RELAY_BLOCK, cat({{2}, u16(1), {7, 7, 0x66}})}}));
  net_receive_all();
  error_report_trace_reset();
  c.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), {7, 7, 1}})}}));
  c.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), {7, 7, 1}})}}));   // said once
  net_receive_all();
  EXPECT_EQ(a.drv().relays.mismatches, 1u);
  EXPECT_EQ(error_report_trace().count, 1u);
  EXPECT_STREQ(error_report_trace().last_tag, "NET_DRV");
  const NET_BLOCK& current = a.drv().store.current[2];
  ASSERT_NE(current.bytes, nullptr);
  EXPECT_EQ(Bytes(current.bytes, current.bytes + current.length), (Bytes{7, 7, 1}));
}

TEST_F(NetTransport, BlocksOutsideTheStoreWindowAreAcknowledgedButNotStored) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  for (uint16_t turn : {3, 0, 3}) b.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(turn), {1, 2}})}}));
  a.receive();
  EXPECT_EQ(a.drv().store.current[1].bytes, nullptr);
  EXPECT_EQ(a.drv().store.next[1].bytes, nullptr);
  a.send();
  std::vector<Message> acks = of_kind(all_messages(b), NET_MSG_BLOCK_ACK);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].payload, cat({u16(3), u16(0)}));
}

// A flood of turns far from the store turn neither stores nor queues anything, so it costs
// as little as one block (the cost itself is measured in bench/net_ack_flood.cpp).
TEST_F(NetTransport, FarTurnsAreNeitherStoredNorAcknowledged) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  std::vector<Message> flood;
  for (uint16_t t = 0; t < 9000; ++t) flood.push_back({NET_MSG_TURN_BLOCK, cat({u16((uint16_t)(t + 10)), {1, 2}})});
  b.send_to(a, packet(flood));
  a.receive();
  EXPECT_EQ(a.drv().peers[1].block_acks.count, 0u);
  EXPECT_EQ(a.drv().store.current[1].bytes, nullptr);
  EXPECT_EQ(a.drv().store.next[1].bytes, nullptr);
  EXPECT_EQ(a.drv().dropped.messages, 0u);
  // Every turn near the store turn, twice over and in any order, is answered once.
  std::vector<Message> near;
  for (int round = 0; round < 2; ++round)
    for (uint16_t t : {3, 65535, 1, 0, 2, 4, 65534}) near.push_back({NET_MSG_TURN_BLOCK, cat({u16(t), {1, 2}})});
  b.send_to(a, packet(near));
  a.receive();
  a.send();
  std::vector<Message> acks = of_kind(all_messages(b), NET_MSG_BLOCK_ACK);
  ASSERT_EQ(acks.size(), 1u);
  EXPECT_EQ(acks[0].payload, cat({u16(3), u16(65535), u16(1), u16(0), u16(2)}));
}

// More than one datagram's worth of private messages goes out over several packets, none
// longer than a datagram, each message whole and once.
TEST_F(NetTransport, PacketsNeverPassTheDatagramLimit) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  Bytes text(4000, 'p');
  for (int i = 0; i < 20; ++i) {
    text[0] = (uint8_t)i;
    net_send_private(1u << 1, 0, text.data(), (uint32_t)text.size(), nullptr, 0);
  }
  std::vector<uint16_t> sequences;
  for (int call = 0; call < 2; ++call) {
    net_send_all();
    std::vector<Bytes> datagrams = b.take_all();
    ASSERT_EQ(datagrams.size(), 1u) << call;
    EXPECT_LE(datagrams[0].size(), NET_PACKET_MAX);
    for (const Message& m : messages_of(datagrams[0]))
      if (m.kind == NET_MSG_PRIVATE) {
        EXPECT_EQ(m.payload.size(), 2 + 1 + text.size());
        sequences.push_back(get_u16_le(m.payload.data()));
      }
  }
  std::vector<uint16_t> expected;
  for (uint16_t q = 1; q <= 20; ++q) expected.push_back(q);
  EXPECT_EQ(sequences, expected);
}

TEST_F(NetTransport, ABlockNoPacketCouldCarryKeepsOnlyItsCheckValue) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  Machine::Use use(&a);
  error_report_trace_reset();
  Bytes block(NET_BLOCK_MAX, 0x11);
  net_send_command_stream(block.data(), (uint32_t)block.size());
  EXPECT_EQ(a.drv().own_current.length, NET_BLOCK_MAX);
  EXPECT_EQ(error_report_trace().count, 0u);
  block.push_back(0x11);
  net_send_command_stream(block.data(), (uint32_t)block.size());
  EXPECT_EQ(a.drv().own_current.length, 2u);
  EXPECT_EQ(error_report_trace().count, 1u);
  EXPECT_STREQ(error_report_trace().last_tag, "NET_DRV");
  // Both go out, each within a datagram.
  for (int call = 0; call < 2; ++call) {
    net_send_all();
    for (const Bytes& p : b.take_all()) EXPECT_LE(p.size(), NET_PACKET_MAX);
  }
}

TEST_F(NetTransport, OneReceiveCallTakesABoundedNumberOfDatagrams) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  const Bytes bad = {1};   // a wrong checksum: counted, nothing else
  for (int i = 0; i < NET_RECEIVE_PER_CALL + 20; ++i) b.send_to(a, bad);
  a.receive();
  EXPECT_EQ(a.drv().dropped.packets, (uint32_t)NET_RECEIVE_PER_CALL);
  a.receive();
  EXPECT_EQ(a.drv().dropped.packets, (uint32_t)NET_RECEIVE_PER_CALL + 20);
}

TEST_F(NetTransport, ReceiveBufferGrowsToExactlyTheDatagram) {
  RawPeer b(1);
  auto ms = machines({0}, {&b});
  Machine& a = *ms[0];
  Bytes block(10000 - 6, 0x5C);
  b.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), block})}}));
  a.receive();
  EXPECT_EQ(a.drv().receive_capacity, 10000);
  ASSERT_NE(a.drv().store.current[1].bytes, nullptr);
  EXPECT_EQ(a.drv().store.current[1].length, block.size());
}

TEST_F(NetTransport, TurnStateOfThePreviousTurnGetsThirdPlayersBlocksRelayed) {
  RawPeer b(1), c(2);
  auto ms = machines({0}, {&b, &c}, {3});
  Machine& a = *ms[0];
  {
    Machine::Use use(&a);
    net_drop_now(3, NET_DROP_LEFT);   // D never sends a block
  }
  // Turn 1 completes with the blocks of B and C, which carry A's check value.
  ASSERT_EQ(a.frame(), 1);
  const Bytes check(a.drv().own_current.bytes, a.drv().own_current.bytes + 2);
  const Bytes c_block = cat({check, {0xC2}});
  b.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), check})}}));
  c.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), c_block})}}));
  ASSERT_TRUE(run({&a}, [&] { return a.drv().store.turn == 2; }, 100, 40));
  ASSERT_EQ(a.drv().active, 0x7u);
  b.take_all();
  // B lacks blocks of all four for turn 1: A relays only C's (B has its own and A's by
  // other ways) and, holding none of D, answers with the players it lacks (0x88).
  uint32_t silent = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3);
  b.send_to(a, packet({{NET_MSG_TURN_STATE, cat({u16(1), u32(silent), u32(0)})}}));
  a.receive();
  a.send();
  std::vector<Message> got = all_messages(b);
  std::vector<Message> relays = of_kind(got, NET_MSG_RELAY_BLOCK);
  ASSERT_EQ(relays.size(), 1u);
  EXPECT_EQ(relays[0].payload, cat({{2}, u16(1), c_block}));
  std::vector<Message> missing = of_kind(got, NET_MSG_MISSING);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(get_u16_le(missing[0].payload.data()), 1);
  EXPECT_EQ(get_u32_le(missing[0].payload.data() + 2), ~0x7u);
}

// For the current turn: a turn state that names an inactive player is answered with
// the inactive form of 0x88 (store turn, NOT active); a 0x88 received counts as a turn
// state with its one mask for both masks and asks for no answer.
TEST_F(NetTransport, MissingMessagesOfTheCurrentTurnInBothDirections) {
  RawPeer b(1), c(2);
  auto ms = machines({0}, {&b, &c}, {3});
  Machine& a = *ms[0];
  {
    Machine::Use use(&a);
    net_drop_now(3, NET_DROP_LEFT);
  }
  ASSERT_EQ(a.frame(), 1);
  const Bytes check(a.drv().own_current.bytes, a.drv().own_current.bytes + 2);
  b.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), check})}}));
  c.send_to(a, packet({{NET_MSG_TURN_BLOCK, cat({u16(1), check})}}));
  ASSERT_TRUE(run({&a}, [&] { return a.drv().store.turn == 2; }, 100, 40));
  ASSERT_EQ(a.drv().active, 0x7u);
  ASSERT_EQ(a.drv().lagging, 0u);
  b.take_all();

  // B reports all four for turn 2, D included, which A no longer counts.
  b.send_to(a, packet({{NET_MSG_TURN_STATE, cat({u16(2), u32(0xF), u32(0xF)})}}));
  a.receive();
  EXPECT_EQ(a.drv().players[1].reported_mask, 0x7u);
  a.send();
  std::vector<Message> missing = of_kind(all_messages(b), NET_MSG_MISSING);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(get_u16_le(missing[0].payload.data()), 2);
  EXPECT_EQ(get_u32_le(missing[0].payload.data() + 2), ~0x7u);

  // B's own 0x88 for turn 2: its mask stands for both, and nothing is sent back for it.
  b.send_to(a, packet({{NET_MSG_MISSING, cat({u16(2), u32(0xD)})}}));
  a.receive();
  EXPECT_EQ(a.drv().players[1].reported_mask, 0x5u);
  EXPECT_EQ(a.drv().send_inactive, 0u);
  EXPECT_EQ(a.drv().send_missing, 0u);
  a.send();
  EXPECT_TRUE(of_kind(all_messages(b), NET_MSG_MISSING).empty());
}

TEST_F(NetTransport, SinglePlayLoopsItsBlocksAndProgressBackWithoutASocket) {
  Machine m(0);
  m.single_play();
  Machine::Use use(&m);
  EXPECT_EQ(m.drv().session, nullptr);
  net_send_progress(20);
  net_send_all();
  EXPECT_EQ(m.drv().players[0].progress, 20);
  net_send_progress(5);
  net_send_all();
  EXPECT_EQ(m.drv().players[0].progress, 20);

  m.commands = {{}, {0xA1, 0xA2}, {}};
  ASSERT_TRUE(run({&m}, [&] { return m.executed.size() == 3; }, 100, 40));
  EXPECT_EQ(m.drv().players[0].progress, 255);
  ASSERT_EQ(m.executed.size(), 3u);
  for (const Executed& e : m.executed) EXPECT_EQ(e.slot, 0);
  EXPECT_EQ(m.executed[0].block.size(), 2u);
  EXPECT_EQ(Bytes(m.executed[1].block.begin() + 2, m.executed[1].block.end()), (Bytes{0xA1, 0xA2}));
  EXPECT_EQ(m.executed[2].tick, 11u);
  EXPECT_EQ(m.drv().dropped.packets + m.drv().dropped.messages + m.drv().dropped.truncated, 0u);
}

TEST_F(NetTransport, OpenFailsWithAReportWithoutASessionObject) {
  Machine m(0);
  error_report_trace_reset();
  MPLAY_INFO info = mplay(0, {0, 1});
  EXPECT_EQ(m.open(&info), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "NET_DRV");
  EXPECT_STREQ(error_report_trace().last_text, "no DPlay");
}

TEST_F(NetTransport, OpenRefusesASessionThatIsNotTheLocalSlotsPlayer) {
  Machine m(0);
  m.bind();   // the session is player kIdBase + 0
  error_report_trace_reset();
  MPLAY_INFO info = mplay(1, {0, 1});   // but the file says the local player is slot 1
  EXPECT_EQ(m.open(&info), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "NET_DRV");
  EXPECT_NE(strstr(error_report_trace().last_text, "local slot 1"), nullptr) << error_report_trace().last_text;
  info = mplay(0, {0, 1});
  EXPECT_EQ(m.open(&info), 1);
}

}  // namespace
