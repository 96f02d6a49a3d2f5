// One player of the across-process network test: opens the transport from its own
// mplay_info and session, plays turns of generated command blocks and private messages
// through the relay, and prints a running hash of everything it executed.
//
// usage: netproc_peer SLOT PLAYERS FOLDER TURNS SCALE [hostile] [game TICK_MS TICKS_PER_TURN [LOAD_DRAWS]]
// A hostile peer plays its own turns honestly but also sends every other player relays
// nobody asked for (forged blocks for a third player), floods of blocks for far turns,
// and, from a socket nobody knows, floods of one-byte datagrams straight to their ports.
// With "game" the peer stands for its slot in a game of real tolvar processes: it paces
// its ticks like them, its blocks are command streams whose entries every reader skips,
// it never votes anyone out, and it plays on until "stop" (the others leave on their own);
// its check values are the other players' of the same turn (their games draw as they
// tick); LOAD_DRAWS is how many synchronised values the sessions draw while they load the
// mission (placing its units), which it draws too for a turn it plays alone.
// FOLDER holds the port files: the peer writes "peer<SLOT>.port", reads "relay.ports"
// (the relay's port for every player) and stops once "stop" appears. SCALE speeds up the
// transport's clock so that its resend timers and time-outs pass quickly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/module_protocol.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "engine/net/net_packets.h"
#include "engine/net/net_session_hooks.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/session.h"
#include "platform/system/clock.h"
#include "platform/system/files.h"
#include "platform/net/net_session.h"

namespace {

constexpr uint32_t kIdBase = 1;   // the front end's network ids: slot + 1
constexpr uint32_t kRunLimitMs = 150000;   // real time
constexpr uint8_t kChatKind = 0;

int g_slot = 0;
int g_players = 0;
uint32_t g_turns = 0;
uint32_t g_scale = 1;
uint32_t g_executed_turns = 0;   // turns whose blocks were executed
uint64_t g_hash = 1469598103934665603ull;
uint64_t g_private_hash[NET_PLAYER_SLOTS];
uint32_t g_private_count[NET_PLAYER_SLOTS];
uint64_t g_sent_hash = 1469598103934665603ull;
uint32_t g_sent_count = 0;
uint32_t g_last_turn_seen = 0;
bool g_game_mode = false;

void mix(uint64_t* hash, const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) *hash = (*hash ^ bytes[i]) * 1099511628211ull;
}
void mix_u32(uint64_t* hash, uint32_t v) {
  uint8_t b[4];
  net_put_u32(b, v);
  mix(hash, b, 4);
}

uint32_t scaled_clock() { return plat_time_ms() * g_scale; }

// Every turn's block: the check value, then commands that depend on the slot and turn.
void send_block(uint16_t check) {
  uint32_t turn = net_machine().drv.out_turn + 1u;
  uint8_t block[40];
  net_put_u16(block, check);
  uint32_t length = 2 + (turn * 7 + (uint32_t)g_slot * 5) % 29;
  uint32_t state = turn * 2654435761u + (uint32_t)g_slot;
  for (uint32_t i = 2; i < length; ++i) {
    state = random_next_state(state);
    block[i] = (uint8_t)(state >> 16);
    // In a real game: pairs of a code below 15 and its modifiers byte, skipped by every reader.
    if (g_game_mode) block[i] = (i % 2 == 0) ? (uint8_t)(1 + block[i] % 14) : block[i];
  }
  if (g_game_mode) length &= ~1u;
  net_send_command_stream(block, length);
}

// In a game the check value follows the game's draws, which only a running game knows
// (its ticks fire, scan and place): the peer takes it from another player's block of the
// same turn and sends its own once one is held; alone, it draws its own.
bool g_block_pending = false;

void send_pending_block() {
  if (!g_block_pending) return;
  const NET_DRV& d = net_machine().drv;
  bool others = false;
  for (uint32_t n = 0; n < NET_PLAYERS; ++n) {
    if (n == d.local || !(d.active >> n & 1)) continue;
    others = true;
    const NET_BLOCK& b = d.store.current[n];
    if (b.bytes && b.length >= 2) {
      g_block_pending = false;
      send_block((uint16_t)(b.bytes[0] | b.bytes[1] << 8));
      return;
    }
  }
  if (others) return;
  g_block_pending = false;
  send_block((uint16_t)random_sync());
}

void encode() {
  if (!g_game_mode) {
    send_block((uint16_t)random_sync());
    return;
  }
  g_block_pending = true;
  send_pending_block();
}

void execute(int slot, const uint8_t* bytes, uint32_t length) {
  uint32_t turn = net_machine().drv.store.turn;
  if (turn != g_last_turn_seen) {
    g_last_turn_seen = turn;
    g_executed_turns = turn;
    if (turn % 25 == 0) {
      printf("turn %u\n", turn);
      fflush(stdout);
    }
  }
  if (turn > g_turns) return;
  mix_u32(&g_hash, turn);
  mix_u32(&g_hash, (uint32_t)slot);
  mix_u32(&g_hash, length);
  mix(&g_hash, bytes, length);
}

void private_message(int slot, const uint8_t* data, uint32_t length) {
  if (slot < 0 || slot >= NET_PLAYER_SLOTS) return;
  ++g_private_count[slot];
  mix(&g_private_hash[slot], data, length);
}

void side_left(int slot, uint32_t reason) {
  printf("left %d %u turn %u\n", slot, reason, net_machine().drv.store.turn);
  fflush(stdout);
}

// The local user drops every lagging player at once.
uint32_t vote_mask() { return net_lagging_mask(); }

bool read_file(const std::string& path, std::string* out) {
  if (!plat_file_exists(path.c_str())) return false;
  plat_file file = plat_file_open(path.c_str(), FILE_MODE_READ);
  if (file == PLAT_FILE_INVALID) return false;
  char buffer[256];
  uint32_t done = 0;
  int ok = plat_file_read(file, buffer, sizeof buffer - 1, &done);
  plat_file_close(file);
  if (!ok || done == 0 || buffer[done - 1] != '\n') return false;   // not complete yet
  out->assign(buffer, done);
  return true;
}

bool write_file(const std::string& path, const void* data, uint32_t length) {
  plat_file file = plat_file_open(path.c_str(), FILE_MODE_CREATE_ALWAYS);
  if (file == PLAT_FILE_INVALID) return false;
  uint32_t done = 0;
  int ok = plat_file_write(file, data, length, &done);
  plat_file_close(file);
  return ok && done == length;
}

// The session file as the front end would write it: players 0 .. count-1.
bool write_mplay_info() {
  uint8_t bytes[MPLAY_INFO_SIZE] = {};
  net_put_u32(bytes, (uint32_t)g_slot);
  for (int n = 0; n < MPLAY_SLOTS; ++n) {
    uint8_t* at = bytes + 8 + 40 * n;
    snprintf((char*)at, 32, "peer %d", n);
    net_put_u32(at + 32, n < g_players ? kIdBase + (uint32_t)n : MPLAY_EMPTY_ID);
    at[36] = (uint8_t)(n % 3);
    at[37] = (uint8_t)(n % 4);
  }
  plat_create_directory("XCHNG");
  plat_create_directory("XCHNG\\TOGAME");
  return write_file(MPLAY_INFO_PATH, bytes, sizeof bytes);
}

bool wait_for_relay(const std::string& folder, std::vector<int>* ports) {
  std::string text;
  uint32_t start = plat_time_ms();
  while (!read_file(folder + "/relay.ports", &text)) {
    if (plat_time_ms() - start > 20000) return false;
    plat_sleep_ms(10);
  }
  const char* p = text.c_str();
  for (int n = 0; n < g_players; ++n) {
    char* end = nullptr;
    long port = strtol(p, &end, 10);
    if (end == p || port <= 0 || port > 65535) return false;
    ports->push_back((int)port);
    p = end;
  }
  return true;
}

// A packet of the given messages (kind, payload) with its checksum.
std::vector<uint8_t> build_packet(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& messages) {
  std::vector<uint8_t> out{0};
  for (const auto& [kind, payload] : messages) {
    out.push_back(kind);
    out.push_back((uint8_t)payload.size());
    out.push_back((uint8_t)(payload.size() >> 8));
    out.insert(out.end(), payload.begin(), payload.end());
  }
  out[0] = net_packet_checksum(out.data(), (uint32_t)out.size());
  return out;
}

// What a hostile peer sends besides its honest traffic, once per call.
struct Hostile {
  NET_SESSION* own = nullptr;        // its game session: packets the others read as its own
  NET_SESSION* stranger = nullptr;   // a socket nobody knows, aimed at the others' own ports
  uint32_t relays = 0, far_floods = 0, stranger_datagrams = 0;

  void attack(uint32_t frame) {
    const NET_DRV& d = net_machine().drv;
    uint16_t turn = d.store.turn;
    uint8_t check[2] = {0, 0};
    if (d.own_current.bytes) memcpy(check, d.own_current.bytes, 2);
    for (int victim = 0; victim < g_players; ++victim) {
      if (victim == g_slot) continue;
      uint32_t to = kIdBase + (uint32_t)victim;
      // Forged relays for every third player, of the turns around the store turn, with the
      // right check value and commands of its own.
      std::vector<std::pair<uint8_t, std::vector<uint8_t>>> forged;
      for (int author = 0; author < g_players; ++author) {
        if (author == g_slot || author == victim) continue;
        for (int delta = -1; delta <= 1; ++delta) {
          uint16_t t = (uint16_t)(turn + delta);
          forged.push_back({NET_MSG_RELAY_BLOCK, {(uint8_t)author, (uint8_t)t, (uint8_t)(t >> 8), check[0], check[1],
                                                  0xBA, 0xD0, (uint8_t)frame}});
          ++relays;
        }
      }
      std::vector<uint8_t> packet = build_packet(forged);
      net_session_send(own, kIdBase + (uint32_t)g_slot, to, packet.data(), (uint32_t)packet.size());
      // Every 16th frame a datagram full of blocks for distinct far turns.
      if (frame % 16 == 0) {
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> far;
        for (uint32_t i = 0; i < 9000; ++i) {
          uint16_t t = (uint16_t)(turn + 100 + i);
          far.push_back({NET_MSG_TURN_BLOCK, {(uint8_t)t, (uint8_t)(t >> 8), check[0], check[1]}});
        }
        packet = build_packet(far);
        net_session_send(own, kIdBase + (uint32_t)g_slot, to, packet.data(), (uint32_t)packet.size());
        ++far_floods;
      }
      // A real game reads a bounded share per frame at 60 frames a second: a stranger that
      // sends more than that fills the socket and starves the game's own datagrams, a flood
      // of bandwidth that no reader can stop. The game mode stays within what it reads.
      uint8_t byte = 0;
      for (int i = 0; i < (g_game_mode ? 16 : 64); ++i)
        if (net_session_send(stranger, 0, to, &byte, 1) == NET_SESSION_OK) ++stranger_datagrams;
    }
  }
};

void print_summary() {
  printf("done %u hash %016llx\n", g_turns, (unsigned long long)g_hash);
  for (int n = 0; n < g_players; ++n)
    if (n != g_slot)
      printf("privates from %d count %u hash %016llx\n", n, g_private_count[n], (unsigned long long)g_private_hash[n]);
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int next_arg = 6;
  const bool hostile = argc > next_arg && strcmp(argv[next_arg], "hostile") == 0;
  if (hostile) ++next_arg;
  int tick_ms = 20, ticks_per_turn = 4;
  long load_draws = 0;
  if ((argc == next_arg + 3 || argc == next_arg + 4) && strcmp(argv[next_arg], "game") == 0) {
    g_game_mode = true;
    tick_ms = atoi(argv[next_arg + 1]);
    ticks_per_turn = atoi(argv[next_arg + 2]);
    if (argc == next_arg + 4) load_draws = atol(argv[next_arg + 3]);
    next_arg = argc;
  }
  if (argc < 6 || argc != next_arg || tick_ms < 1 || ticks_per_turn < 1) {
    fprintf(stderr,
            "usage: netproc_peer SLOT PLAYERS FOLDER TURNS SCALE [hostile] [game TICK_MS TICKS_PER_TURN [LOAD_DRAWS]]\n");
    return 2;
  }
  g_slot = atoi(argv[1]);
  g_players = atoi(argv[2]);
  std::string folder = argv[3];
  g_turns = (uint32_t)atoi(argv[4]);
  g_scale = (uint32_t)atoi(argv[5]);
  if (g_slot < 0 || g_players < 1 || g_players > NET_PLAYER_SLOTS || g_slot >= g_players || g_scale < 1) return 2;
  for (uint64_t& h : g_private_hash) h = 1469598103934665603ull;

  NET_SESSION* session = net_session_create(kIdBase + (uint32_t)g_slot, nullptr, 0, "127.0.0.1", 0);
  if (!session) {
    fprintf(stderr, "peer %d: no socket\n", g_slot);
    return 1;
  }
  std::string port_line = std::to_string(net_session_port(session)) + "\n";
  std::vector<int> relay_ports;
  if (!write_file(folder + "/peer" + std::to_string(g_slot) + ".port", port_line.data(), (uint32_t)port_line.size()) ||
      !wait_for_relay(folder, &relay_ports)) {
    fprintf(stderr, "peer %d: no relay\n", g_slot);
    return 1;
  }
  // Every other player is reached through the relay's socket that stands for it.
  std::vector<net_peer> peers;
  for (int n = 0; n < g_players; ++n)
    if (n != g_slot) peers.push_back({kIdBase + (uint32_t)n, "127.0.0.1", relay_ports[n]});
  if (!net_session_set_peers(session, peers.data(), (int)peers.size()) || !write_mplay_info()) return 1;
  Hostile attacker;
  if (hostile) {
    // The stranger aims at every other peer's own socket, past the relay.
    std::vector<net_peer> targets;
    std::vector<std::string> addresses;
    for (int n = 0; n < g_players; ++n) {
      if (n == g_slot) continue;
      std::string text;
      if (!read_file(folder + "/peer" + std::to_string(n) + ".port", &text)) {
        uint32_t wait_start = plat_time_ms();
        while (!read_file(folder + "/peer" + std::to_string(n) + ".port", &text) && plat_time_ms() - wait_start < 20000)
          plat_sleep_ms(10);
      }
      targets.push_back({kIdBase + (uint32_t)n, "127.0.0.1", atoi(text.c_str())});
    }
    attacker.own = session;
    attacker.stranger = net_session_create(0, targets.data(), (int)targets.size(), "127.0.0.1", 0);
    if (!attacker.stranger) return 1;
  }

  MODULE_CONTEXT context{};
  LAUNCH_PROFILE profile{};
  context.multiplayer = 1;
  context.net_tick_ms = tick_ms;
  context.net_ticks_per_turn = ticks_per_turn;
  context.net_session = session;
  profile.context = &context;
  g_module_profile = &profile;

  net_set_clock(scaled_clock);
  g_net_session_hooks.encode = encode;
  g_net_session_hooks.execute = execute;
  g_net_session_hooks.private_message = private_message;
  g_net_session_hooks.side_left = side_left;
  // The real players of a game load long after this peer opened: it never votes them out.
  g_net_session_hooks.vote_mask = g_game_mode ? +[] { return 0u; } : vote_mask;
  // No mission is loaded here: every slot of the session plays.
  g_net_session_hooks.player_state = [](int slot) { return slot >= 0 && slot < 12 ? 1 : 0; };
  random_seed(SESSION_SEED);   // as the session seeds it: the same check values
  for (long i = 0; i < load_draws; ++i) random_sync_step();
  g_game.network_play = 1;
  g_game.tick_ms = context.net_tick_ms;
  g_game.ticks_per_turn = context.net_ticks_per_turn;
  if (!net_open()) return 1;
  g_game.next_tick_time = net_clock();

  bool summary_printed = false;
  uint32_t started = plat_time_ms();
  uint32_t next_chat_turn = 10;
  for (uint32_t frame = 0;; ++frame) {
    g_game.frame_time = net_clock();
    net_tick();
    send_pending_block();
    if (hostile && !summary_printed) attacker.attack(frame);
    // Chat to everybody now and then, through the first third of the game.
    if (g_executed_turns >= next_chat_turn && next_chat_turn <= g_turns / 3) {
      char text[48];
      int length = snprintf(text, sizeof text, "chat of %d at %u", g_slot, next_chat_turn);
      uint8_t data[64];
      data[0] = kChatKind;
      memcpy(data + 1, text, (size_t)length);
      mix(&g_sent_hash, data, (uint32_t)length + 1);
      ++g_sent_count;
      net_send_private(0xFFF & ~(1u << g_slot), kChatKind, (const uint8_t*)text, (uint32_t)length, nullptr, 0);
      next_chat_turn += 10;
      if (next_chat_turn > g_turns / 3) {
        printf("privates sent count %u hash %016llx\n", g_sent_count, (unsigned long long)g_sent_hash);
        fflush(stdout);
      }
    }
    if (!summary_printed && g_executed_turns > g_turns) {
      print_summary();
      summary_printed = true;
    }
    if (frame % 64 == 0) {
      if (plat_file_exists((folder + "/stop").c_str())) break;
      if (plat_time_ms() - started > kRunLimitMs) {
        fprintf(stderr, "peer %d: out of time at turn %u\n", g_slot, g_executed_turns);
        return 3;
      }
    }
    plat_sleep_ms(1);
  }
  if (hostile)
    printf("hostile sent relays %u far floods %u stranger datagrams %u\n", attacker.relays, attacker.far_floods,
           attacker.stranger_datagrams);
  else
    printf("refused relays %u mismatches %u messages %u packets %u\n", net_machine().drv.relays.refused,
           net_machine().drv.relays.mismatches, net_machine().drv.dropped.messages,
           net_machine().drv.dropped.packets);
  fflush(stdout);
  net_close();
  net_session_release(session);
  net_session_release(attacker.stranger);
  return summary_printed || g_game_mode ? 0 : 4;
}
