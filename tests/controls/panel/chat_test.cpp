// Chat: editing the line, its receivers, received payloads, the single-play codes, and
// lines between machines on loopback that leave the synchronised world alone.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "engine/net/net_turn_log.h"
#include "game/world_hash.h"
#include "interface/text/markup_chunks.h"
#include "tests/controls/panel/panel_fixture.h"
#include "tests/engine/net/net_fixture.h"

namespace panel_test {
namespace {

using net_fixture::Machine;

// Drives the chat line by feeding it key events, then reads back what was sent or which message
// lines appeared. The base fixture binds the send and cancel keys. The derived fixtures add, in
// turn, a single-play machine whose outgoing payloads are captured, a text library of scrambled
// codes, and three machines joined on loopback. The network hooks, the fake clock and the chat
// window are process-wide globals, so a fixture installs its hooks in SetUp and the base TearDown
// clears them. Nothing arrives until frames are run with the fake time moving, which sent() and
// run() do.
constexpr int VK_RETURN = 13, VK_ESCAPE = 27;

class Chat : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    bind(KEYMAP_SCHAT, VK_RETURN);
    bind(KEYMAP_CCHAT, VK_ESCAPE);
    // The received-line tests compare whole texts such as "Player1: hello", so these names are
    // part of the expected results.
    for (int p = 0; p < 4; ++p) std::snprintf(g_players[p].name, PLAYER_NAME_SIZE, "Player%d", p);
  }
  void TearDown() override {
    // Clears whatever hooks a derived fixture installed, so that none of them outlives the fixture
    // state it writes to.
    g_net_session_hooks = NET_SESSION_HOOKS{};
    PanelTest::TearDown();
  }
  // Sends the bare character code, without INPUT_KEY_DOWN, and expects the line to take it. That
  // holds even for characters it then ignores: the 128th character and the control bytes must
  // still return 1. The unsigned char keeps bytes above 127 from turning negative.
  static void type(const std::string& text) {
    for (unsigned char c : text) {
      const INPUT_EVENT e{INPUT_ID_KEYBOARD, c, 0, 0};
      EXPECT_EQ(chat_key_event(&e), 1);
    }
  }
  // Sends a key press, the virtual key on top of INPUT_KEY_DOWN, which is how Return reaches the
  // line. The result is not checked here, unlike in type().
  static void press(int vk) {
    const INPUT_EVENT e{INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + uint32_t(vk), 0, 0};
    chat_key_event(&e);
  }
  // Sends one code as a character, so 8 is a backspace and 27 cancels the line.
  static void character(int c) {
    const INPUT_EVENT e{INPUT_ID_KEYBOARD, uint32_t(c), 0, 0};
    chat_key_event(&e);
  }
  // The texts of the message lines shown, oldest first, and whether each chunk list
  // changed colour after its first chunk.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    // Walks the overlays from the bottom upwards; the cast skips overlays that are not message
    // lines. A line's chunks are joined, so a sender chunk and a text chunk read as one string.
    for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above)
      if (const MESSAGE_LINE* line = dynamic_cast<const MESSAGE_LINE*>(o)) {
        std::string text;
        for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) text += c->text;
        out.push_back(text);
      }
    return out;
  }
};

// Private messages the single-play loopback hands back, through the capture hook.
std::vector<std::pair<int, std::vector<uint8_t>>>* g_captured = nullptr;

// Captures what single play hands back to the sender, so a test can compare the exact bytes of a
// sent line.
class ChatSent : public Chat {
 protected:
  void SetUp() override {
    Chat::SetUp();
    net_fixture::g_now = 100000;
    net_set_clock(net_fixture::fake_clock);
    machine_ = std::make_unique<Machine>(0);
    machine_->single_play();
    // The hook lambda captures nothing, so it reaches this fixture's vector through the global
    // pointer. The pointer must be set before any frame delivers a message.
    g_captured = &captured_;
    g_net_session_hooks.private_message = [](int slot, const uint8_t* data, uint32_t length) {
      // The payload is copied into its own vector, because the test reads it long after the hook
      // has returned.
      g_captured->push_back({slot, std::vector<uint8_t>(data, data + length)});
    };
    g_net_session_hooks.player_state = [](int slot) { return slot >= 0 && slot < 4 ? 1 : 0; };
  }
  void TearDown() override {
    g_captured = nullptr;
    // The machine is destroyed before Chat::TearDown clears the hooks, so it still has them while
    // it shuts down.
    machine_.reset();
    Chat::TearDown();
  }
  // Runs the machine's frames long enough for one round trip.
  std::vector<std::pair<int, std::vector<uint8_t>>> sent() {
    Machine::Use use(machine_.get());
    // 40 frames of 10 ms make 400 ms of fake time.
    for (int i = 0; i < 40; ++i) {
      net_fixture::g_now += 10;
      machine_->frame();
    }
    auto out = captured_;
    // Emptied after copying, so the next case of a table counts its own messages from zero.
    captured_.clear();
    return out;
  }
  // Builds the expected bytes: a 0 for the kind, the point's x and y, the text and a closing 0. A
  // line without a point carries 255, 255. For example payload(20, 30, "x") gives 0, 20, 30, 'x',
  // 0.
  static std::vector<uint8_t> payload(uint8_t x, uint8_t y, const std::string& text) {
    std::vector<uint8_t> out{0, x, y};
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
  }

  std::unique_ptr<Machine> machine_;
  std::vector<std::pair<int, std::vector<uint8_t>>> captured_;
};

TEST_F(ChatSent, EditingTheLineAsATable) {
  // 127 characters is the longest text the line takes, so the "b" typed after it must be missing
  // from the payload.
  const std::string full(127, 'a');
  // A point shows in the line as a marker but travels in the two head bytes, not in the text. That
  // is why a full line of 127 characters still accepts a point, and why "x" followed by two points
  // sends just "x" with the second point, 21, 22.
  const struct {
    const char* name;
    std::function<void()> edit;
    bool cancel;
    std::vector<uint8_t> sent;   // empty: nothing sent
  } cases[] = {
      {"typed and sent", [] { type("hi there"); }, false, payload(255, 255, "hi there")},
      {"the 128th character refused", [&] { type(full + "b"); }, false, payload(255, 255, full)},
      {"127 characters then a point", [&] { type(full); chat_add_point(20, 30); type("c"); }, false,
       payload(20, 30, full)},
      {"backspace on the marker drops the point", [] { type("ab"); chat_add_point(20, 30); character(8); }, false,
       payload(255, 255, "ab")},
      {"backspace on a character", [] { type("ab"); character(8); }, false, payload(255, 255, "a")},
      {"a second point leaves one marker", [] { type("x"); chat_add_point(20, 30); chat_add_point(21, 22); }, false,
       payload(21, 22, "x")},
      {"control characters ignored", [] { type("a\x02\x1f" "b"); }, false, payload(255, 255, "ab")},
      {"a point alone", [] { chat_add_point(9, 10); }, false, payload(9, 10, "")},
      {"cancelled", [] { type("no"); }, true, {}},
      {"empty", [] {}, false, {}},
  };
  // Keeps the machine current while Return sends the line; sent() selects it again for its frames.
  Machine::Use use(machine_.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chat_open();
    ASSERT_TRUE(chat_is_open());
    c.edit();
    // Cancelling goes in as a character and sending as a key press, so the two endings take
    // different event codes.
    if (c.cancel) character(VK_ESCAPE);
    else press(VK_RETURN);
    EXPECT_FALSE(chat_is_open());
    const auto got = sent();
    // The frames have already run at this point, so an empty result means that nothing arrived
    // within 400 ms, not that nobody waited for it.
    if (c.sent.empty()) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << "the sender gets its own line";
    EXPECT_EQ(got[0].first, 0);
    EXPECT_EQ(got[0].second, c.sent);
  }
}

TEST_F(ChatSent, TheLineShowsAndTakesTheKeys) {
  chat_open();
  EXPECT_EQ(g_chat_window.z, 451);
  EXPECT_EQ(window_tag(&g_chat_window), make_tag("CHAT"));
  EXPECT_EQ(g_chat_window.line->z, 450);
  const INPUT_EVENT key{INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + 'G', 0, 0};
  // The same key event is offered again after chat_close and must then return 0, which shows that
  // the open line was what took it.
  EXPECT_EQ(windows_key(&key), 1) << "the open line takes the keys first";
  chat_open();   // already open: the same line
  type("abc");
  EXPECT_STREQ(g_chat_window.line->text, "abc");
  // The clock goes back between the two ticks, from 712 to 612, and the caret goes from 1 to 0.
  // The caret therefore follows the clock's value and not the number of ticks.
  net_fixture::g_now = 512 + 200;
  g_chat_window.line->tick(0);
  EXPECT_EQ(g_chat_window.line->caret, 1);
  net_fixture::g_now = 512 + 100;
  g_chat_window.line->tick(0);
  EXPECT_EQ(g_chat_window.line->caret, 0);
  chat_close(0);
  EXPECT_EQ(windows_key(&key), 0);
  const INPUT_EVENT closed{INPUT_ID_KEYBOARD, 'a', 0, 0};
  EXPECT_EQ(chat_key_event(&closed), 0) << "no line: nothing taken";
}

TEST_F(ChatSent, TheKindFollowsAlliesAndModifiers) {
  // With no ally present the line goes to all, whatever the modifiers: the first case holds Ctrl
  // (4) and still expects CHAT_TO_ALL. Only with an ally present do Shift (1) and Ctrl (4) choose
  // between all and the enemies.
  const struct {
    const char* name;
    uint8_t ally_state;   // player 1 shares the local side
    uint8_t modifiers;
    int32_t kind;
  } cases[] = {
      {"no ally in the game", PLAYER_EMPTY, 4, CHAT_TO_ALL},
      {"an ally that left", PLAYER_REMOVED, 0, CHAT_TO_ALL},
      {"Shift", PLAYER_HUMAN, 1, CHAT_TO_ALL},
      {"Ctrl", PLAYER_HUMAN, 4, CHAT_TO_ENEMIES},
      {"nothing", PLAYER_PRESENT, 0, CHAT_TO_ALLIES},
  };
  for (const auto& c : cases) {
    g_players[1].state = c.ally_state;
    g_game.modifier_keys = c.modifiers;
    chat_open();
    EXPECT_EQ(g_chat_window.line->kind, c.kind) << c.name;
    // Closing matters, since opening a line that is already open keeps it, and with it the kind
    // chosen for the previous case.
    chat_close(0);
  }
}

TEST_F(Chat, ReceivedPayloadsAsATable) {
  const std::string long_text(300, 'a');
  // Builds a raw payload, broken ones included. The head is given as ints and cast, and zero =
  // false leaves out the closing 0. So bytes({0, 5}, "", false) is two bytes, one short of the
  // kind and point.
  auto bytes = [](std::initializer_list<int> head, const std::string& text = "", bool zero = true) {
    std::vector<uint8_t> out;
    for (int b : head) out.push_back(uint8_t(b));
    out.insert(out.end(), text.begin(), text.end());
    if (zero) out.push_back(0);
    return out;
  };
  // A bad point costs the ping but not the line: x 250 is off the 64-cell map and x 2 lies in its
  // border. In the mark-up case the whole ~ group vanishes and the per cent signs stay literal,
  // which leaves two blanks after the colon, one from the prefix and one from the text.
  const struct {
    const char* name;
    int sender;
    std::vector<uint8_t> data;
    const char* shown;   // null: dropped
    bool ping;
  } cases[] = {
      {"a good line", 1, bytes({0, 255, 255}, "hello"), "Player1: hello", false},
      {"with a point", 2, bytes({0, 20, 30}, "there"), "Player2: there", true},
      {"two bytes", 1, bytes({0, 5}, "", false), nullptr, false},
      {"no text", 1, bytes({0, 255, 255}, "", false), "Player1: ", false},
      {"no 0 byte", 1, bytes({0, 255, 255}, "open", false), "Player1: open", false},
      {"300 characters", 1, bytes({0, 255, 255}, long_text), nullptr, false},
      {"control bytes", 1, bytes({0, 255, 255}, "a\x02" "b\x1f" "c"), "Player1: abc", false},
      {"mark-up and per cent", 1, bytes({0, 255, 255}, "~\x01 v1~ 100% %s %n"), "Player1:  100% %s %n", false},
      {"sender 12", 12, bytes({0, 255, 255}, "x"), nullptr, false},
      {"a negative sender", -1, bytes({0, 255, 255}, "x"), nullptr, false},
      {"a computer player", 3, bytes({0, 255, 255}, "x"), nullptr, false},
      {"the point (250, 3) on a 64-cell map", 1, bytes({0, 250, 3}, "far"), "Player1: far", false},
      {"a border point", 1, bytes({0, 2, 30}, "edge"), "Player1: edge", false},
      {"another kind", 1, bytes({1, 255, 255}, "x"), nullptr, false},
  };
  // Slot 3 is a valid index, so its line can be dropped only because of the player's state.
  g_players[3].state = PLAYER_COMPUTER;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_message_lines();
    // Set to the "none" value for each case, so that the check at the end sees a ping made by this
    // payload and not by an earlier one.
    g_field_view.last_alert_x = FIELD_POINT_NONE;
    handle_private_message(c.sender, c.data.data(), uint32_t(c.data.size()));
    const std::vector<std::string> shown = lines();
    // This case has a null shown text in the table although a line does appear, so it must be
    // handled before the branch for dropped lines.
    if (std::string(c.name) == "300 characters") {
      ASSERT_EQ(shown.size(), 1u);
      // The count includes the 'a' in "Player1", so a result of 127 stands for 126 letters of
      // text.
      const auto letters = std::count(shown[0].begin(), shown[0].end(), 'a');
      EXPECT_LE(letters, 127) << "cut at 127 characters";
      EXPECT_GE(letters, 120);
    } else if (!c.shown) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], c.shown);
    }
    EXPECT_EQ(g_field_view.last_alert_x != FIELD_POINT_NONE, c.ping);
  }
  handle_private_message(1, nullptr, 0);
}

TEST_F(Chat, AGoodLineShowsTheSenderInItsColourAndPingsItsPoint) {
  open_panel();
  const std::vector<uint8_t> data{0, 20, 30, 'g', 'o', 0};
  handle_private_message(2, data.data(), uint32_t(data.size()));
  const MESSAGE_LINE* line = nullptr;
  for (OVERLAY* o = g_window_manager.bottom_overlay; o && !line; o = o->above) line = dynamic_cast<const MESSAGE_LINE*>(o);
  ASSERT_NE(line, nullptr);
  const MSG_CHUNK* first = line->chunks();
  ASSERT_NE(first, nullptr);
  // The sender and the text must be separate chunks, because a chunk carries one colour and the
  // two colours are compared below.
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(std::string(first->text), "Player2:");
  EXPECT_EQ(first->colours, markup_colour(USER_PALETTE_PLAYER_FIRST + 2)) << "the sender's colour";
  EXPECT_NE(first->next->colours, first->colours) << "the text in the default colour";
  EXPECT_EQ(g_message_log.args[0].value, 0) << "v0: the local player";
  EXPECT_EQ(g_message_log.args[1].value, 2) << "v1: the sender";
  ASSERT_EQ(ping_count(), 1);
  EXPECT_EQ(g_minimap.pings->kind, MINIMAP_PING_MESSAGE);
  int x, y;
  cell_pixel(20, 30, &x, &y);
  EXPECT_EQ(g_minimap.pings->x, x);
  EXPECT_EQ(g_minimap.pings->y, y);
}

// Loads the codes the way the game finds them: as scrambled texts in the text library, numbered
// upwards from CHAT_CODE_FIRST in the order of the array.
class ChatCodes : public Chat {
 protected:
  void SetUp() override {
    Chat::SetUp();
    const char* codes[CHAT_CODES] = {"fogstill", "opensky", "ironhide", "airlift"};
    std::ofstream out(path_);
    for (int k = 0; k < CHAT_CODES; ++k) {
      char stored[128];
      chat_scramble(codes[k], stored, sizeof stored);
      out << (CHAT_CODE_FIRST + k) << "\t" << stored << "\n";
    }
    // Closing writes out the buffered lines; the library is loaded from the same path straight
    // afterwards.
    out.close();
    g_game.text_library = plat_load_text_library(path_.c_str());
    ASSERT_NE(g_game.text_library, nullptr);
    g_fog_aging_stopped = 0;
  }
  void TearDown() override {
    plat_free_text_library(g_game.text_library);
    // Set to null after freeing, so the base TearDown does not meet a pointer to freed memory.
    g_game.text_library = nullptr;
    free_player_planes();
    std::filesystem::remove(path_);
    Chat::TearDown();
  }
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  std::string path_ = (std::filesystem::temp_directory_path() / ("tolvar-chat-codes-" + std::to_string(getpid()))).string();
};

TEST_F(ChatCodes, EachCodeActsInSinglePlayOnly) {
  for (int network : {0, 1}) {
    SCOPED_TRACE(network ? "network play" : "single play");
    g_game.network_play = network;
    // The codes change fog, damage shifts and plane slots. All of it is put back before each pass,
    // or the network pass would find the single-play results and fail.
    g_fog_aging_stopped = 0;
    std::memset(g_map.fog, 0, sizeof g_map.fog);
    PLAYER_RECORD& local = g_players[0];
    local.damage_shift_a = local.damage_shift_b = 1;
    free_player_planes();
    // Each slot starts without planes and with a limit of 3. In single play the last code gives
    // slots 0 and 1 a hundred planes and a limit of 100; the other slots must keep 0 and 3.
    for (int s = 0; s < PLANE_KINDS; ++s) local.planes[s] = PLANE_SLOT{uint32_t(s), nullptr, 0, 3, nullptr};

    clear_message_lines();
    chat_show_line(0, -1, -1, "fogstill");
    EXPECT_EQ(g_fog_aging_stopped, network ? 0u : 1u);
    EXPECT_EQ(lines(), std::vector<std::string>{"Player0: fogstill"}) << "the line shows as text";
    chat_show_line(0, -1, -1, "fogstill");
    EXPECT_EQ(g_fog_aging_stopped, 0u) << "a toggle";
    // The toggle above has just put the flag back to 0, so a 1 here comes from this code itself.
    // It must also set the local side's fog bit, checked at cell (30, 30).
    chat_show_line(0, -1, -1, "opensky");
    EXPECT_EQ(g_fog_aging_stopped, network ? 0u : 1u);
    EXPECT_EQ(g_map.fog[map_cell_index(30, 30)] & g_game.local_side_bit, network ? 0 : g_game.local_side_bit);
    chat_show_line(0, -1, -1, "ironhide");
    EXPECT_EQ(local.damage_shift_a, network ? 1u : 10u);
    EXPECT_EQ(local.damage_shift_b, network ? 1u : 10u);
    chat_show_line(0, -1, -1, "airlift");
    for (int s = 0; s < PLANE_KINDS; ++s) {
      const bool filled = !network && s < 2;
      EXPECT_EQ(count_slot_planes(&local.planes[s]), filled ? 100 : 0) << s;
      EXPECT_EQ(get_plane_limit(&local.planes[s]), filled ? 100 : 3) << s;
    }
    chat_show_line(0, -1, -1, "Fogstill");   // not a code
    chat_show_line(0, -1, -1, "");
  }
  // The last pass leaves network play on, so it is switched off for what follows.
  g_game.network_play = 0;
}

TEST(ChatScramble, ScrambledTextsComeBackAndBadOnesAreRefused) {
  for (const char* text : {"a", "fogstill", "with blanks and CAPS", "~%s~"}) {
    char stored[128], back[64];
    chat_scramble(text, stored, sizeof stored);
    EXPECT_STRNE(stored, text);
    ASSERT_EQ(chat_unscramble(stored, back, sizeof back), 1);
    EXPECT_STREQ(back, text);
  }
  char out[8];
  // A refusal is a 0 result, and the empty text is refused too, so callers have to look at the
  // result before they use the buffer.
  for (const char* bad : {"", "abc", "zz00", "0g", "00112233445566778899"})
    EXPECT_EQ(chat_unscramble(bad, out, sizeof out), 0) << bad;
}

// Three machines in one process: players 0 and 1 on side 0, player 2 on side 1.
class ChatSessions : public Chat {
 protected:
  void SetUp() override {
    Chat::SetUp();
    net_fixture::g_now = 100000;
    net_set_clock(net_fixture::fake_clock);
    g_net_session_hooks.player_state = [](int slot) { return slot >= 0 && slot < 3 ? 1 : 0; };
    // Each machine's blocks carry its own check value; no block changes the world here.
    g_net_session_hooks.encode = [] { net_fixture::g_current->encode(); };
    // Received blocks are accepted and do nothing, so any change in the world could come only from
    // chat, pings or alerts.
    g_net_session_hooks.execute = [](int, const uint8_t*, uint32_t) {};
    for (int s = 0; s < 3; ++s) {
      machines_.push_back(std::make_unique<Machine>(s));
      machines_.back()->bind();
    }
    // Plain pointers for connect(); the machines stay owned by machines_. They are all built and
    // bound before they are connected, and connected before any of them opens its session.
    std::vector<Machine*> plain;
    for (auto& m : machines_) plain.push_back(m.get());
    net_fixture::connect(plain, {});
    for (auto& m : machines_) {
      MPLAY_INFO info = net_fixture::mplay(uint32_t(m->slot()), {0, 1, 2});
      ASSERT_EQ(m->open(&info), 1);
    }
    g_players[3].state = PLAYER_EMPTY;
    g_game.network_play = 1;
  }
  void TearDown() override {
    machines_.clear();
    Chat::TearDown();
  }
  // Frames on every machine; each received chat line goes through the real path, and the
  // lines each machine received are counted.
  void run(int rounds = 60) {
    // The clock moves once per round, so the three machines run a round at the same time; 60
    // rounds make 600 ms.
    for (int i = 0; i < rounds; ++i) {
      net_fixture::g_now += 10;
      for (auto& m : machines_) {
        current_ = m->slot();
        // The process has one g_game, so it has to take on each machine's player before that
        // machine's frame. current_ tells count_line whose frame is delivering.
        g_game.local_player = uint32_t(m->slot());
        m->frame();
      }
    }
    g_game.local_player = 0;
  }
  static void count_line(int slot, const uint8_t* data, uint32_t length) {
    ++g_received[current_];
    // The hook is off while the payload goes through handle_private_message, so that call cannot
    // come back into this function. It is put back afterwards for the next message.
    g_net_session_hooks.private_message = nullptr;
    handle_private_message(slot, data, length);   // the real path, in this process's one world
    g_net_session_hooks.private_message = count_line;
  }

  std::vector<std::unique_ptr<Machine>> machines_;
  static inline int current_ = 0;
  // Static, because the hook has no fixture pointer. The counts outlive a test, so a test must
  // clear them before it starts.
  static inline int g_received[3] = {};
};

TEST_F(ChatSessions, AnAllyLineReachesTheAllyAndTheSenderNotTheEnemyAndLeavesTheWorldAlone) {
  open_panel();
  std::memset(g_received, 0, sizeof g_received);
  g_net_session_hooks.private_message = count_line;
  {
    Machine::Use use(machines_[0].get());
    g_game.local_player = 0;
    net_send_chat(CHAT_TO_ALLIES, 20, 30, "allies");
  }
  run();
  EXPECT_EQ(g_received[0], 1) << "the sender";
  EXPECT_EQ(g_received[1], 1) << "the ally";
  EXPECT_EQ(g_received[2], 0) << "not the enemy";
  // Both receivers share this process's single minimap, so the two deliveries leave two pings on
  // it.
  EXPECT_EQ(ping_count(), 2) << "every receiver's minimap pings the point";
  {
    Machine::Use use(machines_[0].get());
    // The counts run on from the first line: the sender stays at 1, and the enemy goes from 0 to
    // 1.
    net_send_chat(CHAT_TO_ENEMIES, -1, -1, "enemies");
  }
  run();
  EXPECT_EQ(g_received[0], 1) << "a line to the enemies does not come back";
  EXPECT_EQ(g_received[2], 1);
  {
    Machine::Use use(machines_[2].get());
    g_game.local_player = 2;
    net_send_chat(CHAT_TO_ALL, -1, -1, "all");
    g_game.local_player = 0;
  }
  run();
  // The totals are 2 each: machines 0 and 1 received the allies' line and the line to all, machine
  // 2 the enemies' line and the line to all.
  EXPECT_EQ(g_received[0], 2);
  EXPECT_EQ(g_received[1], 2);
  EXPECT_EQ(g_received[2], 2);
  // What a line, a ping or an alert does stays on its machine.
  const uint64_t world = world_state_hash();
  // Both values are taken after the last run(), so the sessions' own frames cannot affect the
  // comparison. The random state is compared as well, because a local effect that drew from it
  // would put the machines out of step.
  const uint32_t sync = random_sync_state();
  const std::vector<uint8_t> line{0, 20, 30, 'h', 'i', 0};
  handle_private_message(1, line.data(), uint32_t(line.size()));
  alert_units_attacked(MINIMAP_ALERT_SPEECH, 20, 20);
  minimap_add_ping(30, 30, 1);
  chat_show_line(2, 25, 25, "fogstill");   // network play: plain text
  // Ticks the minimap as well, so that running the pings' frames is covered and not just adding
  // them.
  g_minimap.tick(1, 0);
  EXPECT_EQ(world_state_hash(), world) << "chat, pings and alerts are local";
  EXPECT_EQ(random_sync_state(), sync);
}

}  // namespace
}  // namespace panel_test
