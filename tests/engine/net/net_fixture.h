// Machines of a network game side by side in one process: each with its own transport,
// game state, drop panel and UDP session on loopback, a fake clock, and raw sessions that
// stand in for a peer whose packets a test writes by hand.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_hooks.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "platform/net/net_session.h"

namespace net_fixture {

inline uint32_t g_now = 0;
inline uint32_t fake_clock() { return g_now; }

inline constexpr uint32_t kIdBase = 5000;   // player slot s has network id kIdBase + s

using Bytes = std::vector<uint8_t>;

// One message as built or read by a test.
struct Message {
  uint8_t kind;
  Bytes payload;
};

inline Bytes u16(uint16_t v) { return {(uint8_t)v, (uint8_t)(v >> 8)}; }
inline Bytes u32(uint32_t v) { return {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)}; }
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A packet of the given messages with its checksum.
inline Bytes packet(const std::vector<Message>& messages) {
  Bytes out{0};
  for (const Message& m : messages) {
    out.push_back(m.kind);
    Bytes length = u16((uint16_t)m.payload.size());
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), m.payload.begin(), m.payload.end());
  }
  out[0] = net_packet_checksum(out.data(), (uint32_t)out.size());
  return out;
}
// Raw bytes after a checksum byte that the function fills in.
inline Bytes raw_packet(Bytes body) {
  body.insert(body.begin(), 0);
  body[0] = net_packet_checksum(body.data(), (uint32_t)body.size());
  return body;
}

inline std::vector<Message> messages_of(const Bytes& p) {
  std::vector<Message> out;
  NET_MESSAGE_WALK walk(p.data(), (uint32_t)p.size());
  NET_MESSAGE m;
  while (walk.next(&m)) out.push_back({m.kind, Bytes(m.payload, m.payload + m.length)});
  return out;
}

// The session file for the given occupied slots.
inline MPLAY_INFO mplay(uint32_t local_slot, const std::vector<int>& slots) {
  MPLAY_INFO info{};
  info.local_slot = local_slot;
  for (MPLAY_ENTRY& e : info.entries) e.net_id = MPLAY_EMPTY_ID;
  for (int s : slots) {
    snprintf(info.entries[s].name, sizeof info.entries[s].name, "player %d", s);
    info.entries[s].net_id = kIdBase + (uint32_t)s;
  }
  return info;
}

struct Left {
  int slot;
  uint32_t reason;
  uint16_t turn;   // the store turn when it happened
  bool operator==(const Left&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Left& l) {
  return out << "{slot " << l.slot << " reason " << l.reason << " turn " << l.turn << "}";
}

struct Executed {
  int slot;
  Bytes block;
  uint32_t tick;   // the session tick counter when it ran
};

class Machine;
inline Machine* g_current = nullptr;

// What the transport did with a machine's drop panel.
struct DropPanel {
  int open;
  uint32_t opens;
  uint32_t closes;
};

// One player's machine.
class Machine {
 public:
  explicit Machine(int slot) : slot_(slot) {
    net_.game = &game_;
    game_.network_play = 1;
    game_.tick_ms = 40;
    game_.ticks_per_turn = 4;
  }
  ~Machine() {
    Use use(this);
    net_close();
    net_session_release(session_);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Makes this machine the one the network code and the hooks work on, for a scope.
  class Use {
   public:
    explicit Use(Machine* m) : saved_(g_current) { enter(m); }
    ~Use() { enter(saved_); }

   private:
    static void enter(Machine* m) {
      g_current = m;
      net_use(m ? &m->net_ : nullptr);
    }
    Machine* saved_;
  };

  int slot() const { return slot_; }
  uint32_t id() const { return kIdBase + (uint32_t)slot_; }
  NET_MACHINE& net() { return net_; }
  const NET_MACHINE& net() const { return net_; }
  NET_DRV& drv() { return net_.drv; }
  GAME_STATE& game() { return game_; }
  NET_SESSION* session() { return session_; }
  DropPanel& panel() { return panel_; }

  void bind() { session_ = net_session_create(id(), nullptr, 0, "127.0.0.1", 0); }

  int open(const MPLAY_INFO* info) {
    Use use(this);
    game_.next_tick_time = g_now;
    return net_open_with(info, info ? session_ : nullptr);
  }
  void single_play() {
    game_.network_play = 0;
    open(nullptr);
  }

  // One frame: stamps the frame time and runs the tick schedule.
  int frame() {
    Use use(this);
    game_.frame_time = g_now;
    return net_tick();
  }
  void receive() {
    Use use(this);
    net_receive_all();
  }
  void send() {
    Use use(this);
    net_send_all();
  }

  // Hooks.
  void encode() {
    Bytes block = u16(check_value());
    if (!commands.empty()) {
      block.insert(block.end(), commands.front().begin(), commands.front().end());
      commands.pop_front();
    }
    if (corrupt_check_at_turn && drv().out_turn + 1 == corrupt_check_at_turn) block[0] ^= 0x55;
    net_send_command_stream(block.data(), (uint32_t)block.size());
  }
  uint16_t check_value() {
    sync_ = random_next_state(sync_);
    return (uint16_t)random_value_of(sync_);
  }

  std::deque<Bytes> commands;          // one entry per turn block
  uint16_t corrupt_check_at_turn = 0;  // the own block of that turn gets a wrong check value
  std::vector<Executed> executed;
  std::vector<std::pair<int, Bytes>> privates;
  std::vector<Left> left;
  uint32_t votes = 0;                  // what the local user voted for on the drop panel
  bool vote_for_lagging = false;       // votes for every lagging player at once

 private:
  int slot_;
  NET_MACHINE net_{};
  GAME_STATE game_{};
  DropPanel panel_{};
  NET_SESSION* session_ = nullptr;
  uint32_t sync_ = 12345;
};

// A session that stands for a player whose packets the test writes and reads.
class RawPeer {
 public:
  explicit RawPeer(int slot) : slot_(slot) { session_ = net_session_create(id(), nullptr, 0, "127.0.0.1", 0); }
  ~RawPeer() { net_session_release(session_); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  uint32_t id() const { return kIdBase + (uint32_t)slot_; }
  NET_SESSION* session() { return session_; }

  void send_to(const Machine& m, const Bytes& datagram) {
    ASSERT_EQ(net_session_send(session_, id(), m.id(), datagram.data(), (uint32_t)datagram.size()), NET_SESSION_OK);
  }
  // Every datagram waiting, in order.
  std::vector<Bytes> take_all() {
    std::vector<Bytes> out;
    Bytes buffer(NET_SESSION_MAX_DATAGRAM);
    for (;;) {
      uint32_t from = 0, to = 0, size = (uint32_t)buffer.size();
      if (net_session_receive(session_, &from, &to, buffer.data(), &size) != NET_SESSION_OK) break;
      out.emplace_back(buffer.begin(), buffer.begin() + size);
    }
    return out;
  }

 private:
  int slot_;
  NET_SESSION* session_ = nullptr;
};

// Points every session at the others: machines and raw peers by slot.
inline void connect(const std::vector<Machine*>& machines, const std::vector<RawPeer*>& raws) {
  std::vector<net_peer> all;
  std::vector<NET_SESSION*> sessions;
  for (Machine* m : machines) {
    all.push_back({m->id(), "127.0.0.1", net_session_port(m->session())});
    sessions.push_back(m->session());
  }
  for (RawPeer* r : raws) {
    all.push_back({r->id(), "127.0.0.1", net_session_port(r->session())});
    sessions.push_back(r->session());
  }
  for (NET_SESSION* s : sessions) {
    std::vector<net_peer> others;
    for (const net_peer& p : all)
      if (p.player_id != net_session_local_id(s)) others.push_back(p);
    ASSERT_EQ(net_session_set_peers(s, others.data(), (int)others.size()), 1);
  }
}

// Installs hooks that route to the current machine, and the fake clock; removes them after.
class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 100000;
    net_set_clock(fake_clock);
    g_net_session_hooks = {};
    g_net_session_hooks.encode = [] { g_current->encode(); };
    g_net_session_hooks.player_state = [](int slot) { return slot >= 0 && slot < 12 ? 1 : 0; };
    g_net_session_hooks.execute = [](int slot, const uint8_t* bytes, uint32_t length) {
      g_current->executed.push_back({slot, Bytes(bytes, bytes + length), net_machine().session.tick_counter});
      if (length > 2 && bytes[2] == kLeaveCommand) net_player_left(slot);
    };
    g_net_session_hooks.private_message = [](int slot, const uint8_t* data, uint32_t length) {
      g_current->privates.push_back({slot, Bytes(data, data + length)});
    };
    g_net_session_hooks.side_left = [](int slot, uint32_t reason) {
      g_current->left.push_back({slot, reason, net_machine().drv.store.turn});
    };
    g_net_session_hooks.open_drop = [] {
      DropPanel& p = g_current->panel();
      if (p.open) return;
      p.open = 1;
      ++p.opens;
    };
    g_net_session_hooks.close_drop = [] {
      DropPanel& p = g_current->panel();
      if (!p.open) return;
      p.open = 0;
      ++p.closes;
    };
    g_net_session_hooks.vote_mask = [] {
      return g_current->vote_for_lagging ? net_lagging_mask() : g_current->votes;
    };
  }
  void TearDown() override {
    g_net_session_hooks = {};
    net_use(nullptr);
    net_set_clock(nullptr);
  }

  // Machines for the slots, bound and connected to each other and to the raw peers,
  // opened for network play with every slot of both lists in the game.
  std::vector<std::unique_ptr<Machine>> machines(const std::vector<int>& slots, const std::vector<RawPeer*>& raws = {},
                                                 std::vector<int> absent = {}) {
    std::vector<std::unique_ptr<Machine>> out;
    std::vector<Machine*> plain;
    for (int s : slots) {
      out.push_back(std::make_unique<Machine>(s));
      out.back()->bind();
      plain.push_back(out.back().get());
    }
    connect(plain, raws);
    std::vector<int> all = slots;
    for (RawPeer* r : raws) all.push_back((int)(r->id() - kIdBase));
    all.insert(all.end(), absent.begin(), absent.end());
    for (auto& m : out) {
      MPLAY_INFO info = mplay((uint32_t)m->slot(), all);
      EXPECT_EQ(m->open(&info), 1);
    }
    return out;
  }

  // Runs frames on every machine, the clock moving step ms per round, until done() or
  // the rounds run out; answers whether done() became true.
  template <class Done>
  bool run(const std::vector<Machine*>& ms, Done done, int rounds = 20000, uint32_t step = 10) {
    for (int i = 0; i < rounds; ++i) {
      if (done()) return true;
      g_now += step;
      for (Machine* m : ms) m->frame();
    }
    return done();
  }

  static constexpr uint8_t kLeaveCommand = 0xEE;
};

inline std::vector<Machine*> raw(const std::vector<std::unique_ptr<Machine>>& ms) {
  std::vector<Machine*> out;
  for (const auto& m : ms) out.push_back(m.get());
  return out;
}

}  // namespace net_fixture
