// The UDP session object: senders known only by address, the two special receive
// answers, both address families and the checks of the peer table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/net_session.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Owns one session and releases it at the end of its scope, so it must not be copied. Port 0 lets
// the system choose a port and port() tells which, so peer tables can be filled in only once the
// sockets exist. s is null when creation fails.
struct Session {
  NET_SESSION* s;
  Session(uint32_t id, const char* bind) : s(net_session_create(id, nullptr, 0, bind, 0)) {}
  ~Session() { net_session_release(s); }
  int port() const { return net_session_port(s); }
};

struct Received {
  uint32_t result, from, to;
  Bytes data;
};

// size goes in as the capacity and comes back as the datagram's length, or as the length needed
// when the buffer is too small. In that case it is returned in from, so from is a player id only
// with NET_SESSION_OK.
Received receive(NET_SESSION* s, uint32_t capacity = 65536) {
  Received r{0, 0, 0, Bytes(capacity)};
  uint32_t size = capacity;
  r.result = net_session_receive(s, &r.from, &r.to, r.data.data(), &size);
  r.data.resize(r.result == NET_SESSION_OK ? size : 0);
  if (r.result == NET_SESSION_BUFFER_TOO_SMALL) r.from = size;   // the size asked for
  return r;
}

// The stranger's table holds A, so its send succeeds, but A's table lists only player 2. The
// stranger's datagram is sent first, so the first receive has to drop it and go on to B's within
// the same call.
TEST(NetSession, SenderIsTakenFromTheSourceAddressAndStrangersAreDropped) {
  Session a(1, "127.0.0.1"), b(2, "127.0.0.1"), stranger(3, "127.0.0.1");
  ASSERT_TRUE(a.s && b.s && stranger.s);
  net_peer a_peers[] = {{2, "127.0.0.1", b.port()}};
  net_peer to_a[] = {{1, "127.0.0.1", a.port()}};
  ASSERT_EQ(net_session_set_peers(a.s, a_peers, 1), 1);
  ASSERT_EQ(net_session_set_peers(b.s, to_a, 1), 1);
  ASSERT_EQ(net_session_set_peers(stranger.s, to_a, 1), 1);

  // The stranger even claims to be player 2 in its payload: it is still nobody.
  Bytes claim = {2, 0, 0, 0};
  EXPECT_EQ(net_session_send(stranger.s, 3, 1, claim.data(), 4), NET_SESSION_OK);
  Bytes hello = {'h', 'i'};
  EXPECT_EQ(net_session_send(b.s, 2, 1, hello.data(), 2), NET_SESSION_OK);
  Received r = receive(a.s);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_EQ(r.from, 2u);
  EXPECT_EQ(r.to, 1u);
  EXPECT_EQ(r.data, hello);
  EXPECT_EQ(receive(a.s).result, NET_SESSION_NO_MESSAGES);
}

// A stranger's flood is discarded a bounded share per call: the caller gets its frame back,
// and the peer's datagram behind the flood comes with a later call.
TEST(NetSession, AStrangersFloodIsDiscardedABoundedShareAtATime) {
  Session a(1, "127.0.0.1"), b(2, "127.0.0.1"), stranger(3, "127.0.0.1");
  net_peer a_peers[] = {{2, "127.0.0.1", b.port()}};
  net_peer to_a[] = {{1, "127.0.0.1", a.port()}};
  ASSERT_EQ(net_session_set_peers(a.s, a_peers, 1), 1);
  ASSERT_EQ(net_session_set_peers(b.s, to_a, 1), 1);
  ASSERT_EQ(net_session_set_peers(stranger.s, to_a, 1), 1);
  // With 20 more than one call discards, the first receive uses up its share and answers
  // NET_SESSION_NO_MESSAGES although datagrams still wait. The second drops the last 20 and
  // reaches B's. That answer therefore does not prove the socket empty.
  const int flood = NET_SESSION_DISCARDS_PER_CALL + 20;
  uint8_t byte = 0;
  for (int i = 0; i < flood; ++i) ASSERT_EQ(net_session_send(stranger.s, 3, 1, &byte, 1), NET_SESSION_OK);
  Bytes hello = {'h', 'i'};
  ASSERT_EQ(net_session_send(b.s, 2, 1, hello.data(), 2), NET_SESSION_OK);
  EXPECT_EQ(receive(a.s).result, NET_SESSION_NO_MESSAGES);
  Received r = receive(a.s);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_EQ(r.data, hello);
}

TEST(NetSession, ShortBufferAsksForTheSizeAndKeepsTheDatagram) {
  Session a(1, "127.0.0.1"), b(2, "127.0.0.1");
  net_peer a_peers[] = {{2, "127.0.0.1", b.port()}};
  net_peer to_a[] = {{1, "127.0.0.1", a.port()}};
  ASSERT_EQ(net_session_set_peers(a.s, a_peers, 1), 1);
  ASSERT_EQ(net_session_set_peers(b.s, to_a, 1), 1);
  Bytes big(30000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = (uint8_t)(i * 13);
  ASSERT_EQ(net_session_send(b.s, 2, 1, big.data(), (uint32_t)big.size()), NET_SESSION_OK);
  ASSERT_EQ(net_session_send(b.s, 2, 1, nullptr, 0), NET_SESSION_OK);

  // The refused call must leave the datagram queued and name its full size, so that the next call,
  // with exactly 30000 bytes of room, gets it whole.
  Received r = receive(a.s, 4096);
  EXPECT_EQ(r.result, NET_SESSION_BUFFER_TOO_SMALL);
  EXPECT_EQ(r.from, 30000u);
  r = receive(a.s, 30000);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_EQ(r.data, big);
  // An empty datagram is still a message: it fits a buffer of size 0 and gives NET_SESSION_OK, not
  // NET_SESSION_NO_MESSAGES.
  r = receive(a.s, 0);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_TRUE(r.data.empty());
  EXPECT_EQ(receive(a.s).result, NET_SESSION_NO_MESSAGES);
}

TEST(NetSession, BothFamiliesAndADualStackSocket) {
  Session v6(1, "::1");
  // Creation gives null where ::1 cannot be bound, and the test is then skipped rather than
  // failed.
  if (!v6.s) GTEST_SKIP() << "no IPv6 loopback here";
  Session v6b(2, "::1"), dual(3, nullptr), v4(4, "127.0.0.1");
  ASSERT_TRUE(v6b.s && dual.s && v4.s);
  net_peer v6_peers[] = {{2, "::1", v6b.port()}};
  net_peer v6b_peers[] = {{1, "::1", v6.port()}};
  ASSERT_EQ(net_session_set_peers(v6.s, v6_peers, 1), 1);
  ASSERT_EQ(net_session_set_peers(v6b.s, v6b_peers, 1), 1);
  // The dual-stack socket reaches an IPv4 peer and knows it again by its mapped address.
  net_peer dual_peers[] = {{4, "127.0.0.1", v4.port()}};
  // The IPv4 session sees the dual-stack socket under a plain IPv4 address and lists it that way.
  // Traffic between the two is checked in both directions.
  net_peer v4_peers[] = {{3, "127.0.0.1", dual.port()}};
  ASSERT_EQ(net_session_set_peers(dual.s, dual_peers, 1), 1);
  ASSERT_EQ(net_session_set_peers(v4.s, v4_peers, 1), 1);

  Bytes x = {1, 2, 3};
  EXPECT_EQ(net_session_send(v6b.s, 2, 1, x.data(), 3), NET_SESSION_OK);
  EXPECT_EQ(net_session_send(v4.s, 4, 3, x.data(), 3), NET_SESSION_OK);
  EXPECT_EQ(net_session_send(dual.s, 3, 4, x.data(), 3), NET_SESSION_OK);
  Received r = receive(v6.s);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_EQ(r.from, 2u);
  r = receive(dual.s);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_EQ(r.from, 4u);
  r = receive(v4.s);
  EXPECT_EQ(r.result, NET_SESSION_OK);
  EXPECT_EQ(r.from, 3u);
}

TEST(NetSession, RefusedPeerTablesKeepTheOldOne) {
  Session a(1, "127.0.0.1"), b(2, "127.0.0.1");
  net_peer good[] = {{2, "127.0.0.1", b.port()}};
  ASSERT_EQ(net_session_set_peers(a.s, good, 1), 1);
  std::vector<net_peer> many;
  // Ids from 10 and ports from 2000 are all distinct, so this table can fail on its count alone.
  for (uint32_t i = 0; i < NET_SESSION_MAX_PEERS + 1; ++i) many.push_back({10 + i, "127.0.0.1", (int)(2000 + i)});
  struct Case {
    const char* name;
    std::vector<net_peer> peers;
  } cases[] = {
      {"one id twice", {{2, "127.0.0.1", 4000}, {2, "127.0.0.1", 4001}}},
      {"one address twice", {{2, "127.0.0.1", 4000}, {3, "127.0.0.1", 4000}}},
      {"no address", {{2, nullptr, 4000}}},
      {"unresolvable", {{2, "no such host name.invalid", 4000}}},
      {"port 0", {{2, "127.0.0.1", 0}}},
      {"port too large", {{2, "127.0.0.1", 70000}}},
      {"IPv6 peer of an IPv4 socket", {{2, "::1", 4000}}},
      {"too many", many},
  };
  // Several of these tables put player 2 at port 4000. Had one been taken over even in part, the
  // send below could miss B's real port.
  for (const Case& c : cases)
    EXPECT_EQ(net_session_set_peers(a.s, c.peers.data(), (int)c.peers.size()), 0) << c.name;
  Bytes x = {7};
  EXPECT_EQ(net_session_send(a.s, 1, 2, x.data(), 1), NET_SESSION_OK);
  net_peer to_a[] = {{1, "127.0.0.1", a.port()}};
  // B gets its table only after the datagram was sent, so the sender has to be looked up when the
  // datagram is read, not when it arrives.
  ASSERT_EQ(net_session_set_peers(b.s, to_a, 1), 1);
  EXPECT_EQ(receive(b.s).from, 1u);
}

TEST(NetSession, SendRefusesWhatItCannotDeliver) {
  Session a(1, "127.0.0.1"), b(2, "127.0.0.1");
  net_peer good[] = {{2, "127.0.0.1", b.port()}};
  ASSERT_EQ(net_session_set_peers(a.s, good, 1), 1);
  Bytes huge(NET_SESSION_MAX_DATAGRAM + 1);
  // The first two sends have length 1, which rules out the size as the cause. In the second,
  // player 2 is a known receiver but not the local id. The third has both ids right and is one
  // byte over the limit.
  EXPECT_EQ(net_session_send(a.s, 1, 9, huge.data(), 1), NET_SESSION_FAILED);        // unknown player
  EXPECT_EQ(net_session_send(a.s, 2, 2, huge.data(), 1), NET_SESSION_FAILED);        // not the local id
  EXPECT_EQ(net_session_send(a.s, 1, 2, huge.data(), (uint32_t)huge.size()), NET_SESSION_FAILED);
  EXPECT_EQ(net_session_create(1, nullptr, 0, "not an address", 0), nullptr);
  EXPECT_EQ(net_session_local_id(a.s), 1u);
  EXPECT_GT(a.port(), 0);
}

}  // namespace
