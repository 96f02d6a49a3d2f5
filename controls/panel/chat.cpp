// Chat: the typed line and its window, sending and receiving lines as private messages,
// and the single-play codes.
#include "controls/panel/chat.h"

#include <cstdio>
#include <cstring>

#include "controls/panel/minimap.h"
#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "engine/input/keymap.h"
#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "engine/pictures/font.h"
#include "game/game_state.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/text/message_log.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "engine/module/module_globals.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/desc_collections.h"
#include "world/map/map_state.h"
#include "world/players/fog.h"
#include "world/players/players.h"

// Keeps at most one typed line open, feeds key events into its text, and carries finished and
// received lines on to the message log. chat_open builds the line on the heap and shows it
// together with the window that takes the keys; chat_close detaches both, sends the text and frees
// the line. A peer's message enters at handle_private_message, is checked there and ends in
// chat_show_line, which outside network play also tries the text as a code. A non-null w.line is
// what marks a line as open, so the entry points test it first.
CHAT_WINDOW g_chat_window;

namespace {

constexpr uint32_t CHAT_TAG = make_tag("CHAT");
constexpr int32_t LINE_Z = 450, WINDOW_Z = 451;
constexpr uint32_t REGION_FLAGS = 640;
constexpr int32_t LINE_X = 370, LINE_FROM_BOTTOM = 45, LINE_HEIGHT = 16, LINE_MARGIN = 10;
constexpr int32_t TEXT_PROMPT_FIRST = 45;   // interface texts 45 + kind
// The clock is masked to 0 .. 511, so the caret is hidden for the first 140 ms of each period and
// shown for the other 372.
constexpr uint32_t CARET_PERIOD_MASK = 511, CARET_SHOWN_FROM = 140;
constexpr uint8_t BACKSPACE = 8;
constexpr int TEXT_SPACING = 0;
constexpr const char* CARET = "_";
constexpr const char* LINE_FORMAT = "~pushclr pclr %i plrname %i~:~popclr~ %s";
constexpr int32_t DAMAGE_CODE_FACTOR = 10;
constexpr int CODE_PLANE_SLOTS = 2;
constexpr int32_t CODE_PLANES = 100;
constexpr uint32_t CODE_TEXT_SIZE = 64;

CHAT_WINDOW& w = g_chat_window;

// An index outside the player table becomes 0, so callers can index g_players with the answer
// directly.
uint32_t local_player() { return g_game.local_player < uint32_t(PLAYER_COUNT) ? g_game.local_player : 0; }
bool in_game(int player) {
  const uint8_t state = g_players[player].state;
  return state == PLAYER_HUMAN || state == PLAYER_PRESENT;
}

// Room for the text right of LINE_X: a 640-pixel screen leaves 640 - 370 - 10 = 260. Screens too
// narrow for it give 0 rather than a negative width.
int32_t line_width() {
  const int32_t width = g_window_manager.screen_width - LINE_X - LINE_MARGIN;
  return width > 0 ? width : 0;
}

const char* prompt(const CHAT_LINE* line) {
  const char* text = interface_text(TEXT_PROMPT_FIRST + line->kind);
  return text ? text : "";
}

// Compacts in place, which works because out never gets ahead of c. The line's length is not
// touched, so a caller that goes on using the line must count it again.
void remove_markers(char* text) {
  char* out = text;
  for (const char* c = text; *c; ++c)
    if (*c != CHAT_POINT_MARK) *out++ = *c;
  *out = 0;
}

bool has_marker(const CHAT_LINE* line) { return std::memchr(line->text, CHAT_POINT_MARK, size_t(line->length)) != nullptr; }

// The first shown character: advanced until the prompt, the shown text and the caret fit.
void fit_line(CHAT_LINE* line) {
  // Starts again from 0 on each call, so deleting characters brings the hidden head of the text
  // back. If even the prompt leaves no room, the loop ends at length and an empty text is shown.
  line->first_shown = 0;
  if (!line->font) return;
  const int32_t room = line_width() - font_text_width(prompt(line), line->font, TEXT_SPACING) -
                       font_text_width(CARET, line->font, TEXT_SPACING);
  while (line->first_shown < line->length &&
         font_text_width(line->text + line->first_shown, line->font, TEXT_SPACING) > room)
    ++line->first_shown;
}

void set_line_rect(CHAT_LINE* line) {
  int32_t r[4];
  // The rectangle spans the whole screen width, not just the text from LINE_X on, so it stays
  // valid while the text grows or scrolls.
  rect_align_cells(r, 0, line->y, g_window_manager.screen_width - 1, line->y + LINE_HEIGHT);
  line->left = r[0];
  line->top = r[1];
  line->right = r[2];
  line->bottom = r[3];
}

// To be called after each edit of an open line: the first shown character has to be settled before
// the redraw uses it.
void changed(CHAT_LINE* line) {
  fit_line(line);
  line->invalidate();
}

// Draws the prompt, the shown text and the caret with a glyph drawer.
template <typename DRAW_TEXT>
void paint_line(const CHAT_LINE* line, int32_t x, int32_t y, DRAW_TEXT draw_text) {
  if (!line->font) return;
  // draw_text answers the x where its text ended, which places the shown text after the prompt and
  // the caret after the text.
  int32_t pen = draw_text(x, y, prompt(line));
  pen = draw_text(pen, y, line->text + line->first_shown);
  if (line->caret) draw_text(pen, y + 1, CARET);
}

}  // namespace

void CHAT_LINE::tick(int) {
  const int32_t shown = (net_clock() & CARET_PERIOD_MASK) >= CARET_SHOWN_FROM ? 1 : 0;
  // Only a change of state invalidates, so the blink costs two redraws in 512 ms and not one for
  // each tick.
  if (shown == caret) return;
  caret = shown;
  invalidate();
}

void CHAT_LINE::paint_screen() {
  paint_line(this, x, y, [this](int32_t px, int32_t py, const char* text) {
    return font_draw_text(px, py, text, font, colours, FONT_ALIGN_LEFT, TEXT_SPACING);
  });
}

void CHAT_LINE::paint_window(WINDOW* window) {
  PANEL* panel = static_cast<PANEL*>(window);
  if (panel_clip_empty(panel)) return;
  // The line's position is in screen pixels and the panel draws in its own: x 370 in a panel whose
  // left is 320 becomes 50.
  paint_line(this, x - panel->left, y - panel->top, [this, panel](int32_t px, int32_t py, const char* text) {
    return panel_draw_text(panel, px, py, text, font, colours, FONT_ALIGN_LEFT, TEXT_SPACING);
  });
}

int CHAT_WINDOW::key(const INPUT_EVENT* event) { return chat_key_event(event); }

int chat_is_open() { return w.line != nullptr; }

void chat_open() {
  if (w.line) return;
  void* block = mem_alloc(sizeof(CHAT_LINE), "chatstr");
  if (!block) return;
  // The block comes from mem_alloc and is constructed in place, so chat_close has to run the
  // destructor and mem_free itself; delete would not match.
  CHAT_LINE* line = new (block) CHAT_LINE();
  const uint32_t local = local_player();
  bool ally = false;
  for (int p = 0; p < PLAYER_COUNT; ++p)
    if (uint32_t(p) != local && in_game(p) && g_players[p].side == g_players[local].side) ally = true;
  const uint8_t keys = g_game.modifier_keys;
  // The order of the tests matters. Without an ally in the game the line goes to all whatever key
  // is held, and with both modifier bits set the bit 1 test wins over bit 4.
  line->kind = !ally ? CHAT_TO_ALL : (keys & 1) ? CHAT_TO_ALL : (keys & 4) ? CHAT_TO_ENEMIES : CHAT_TO_ALLIES;
  line->x = LINE_X;
  line->y = g_window_manager.screen_height - LINE_FROM_BOTTOM;
  line->font = interface_font(INTR_INTERFACE_FONT);
  line->colours = g_interface_palette;
  line->picture = line;   // painted by the line itself
  // The font and the kind must be set by now, since fit_line measures the prompt of that kind in
  // that font.
  set_line_rect(line);
  fit_line(line);
  w.line = line;
  w.left = w.top = w.right = w.bottom = 0;
  hot_region_add(0, 0, 1, 1, REGION_FLAGS, CHAT_TAG, 0);
  w.region = hot_region_find(CHAT_TAG);
  window_show(&w, WINDOW_Z);
  overlay_show(line, LINE_Z);
}

void chat_close(int send) {
  CHAT_LINE* line = w.line;
  if (!line) return;
  // The window, the region and the overlay are taken away before the line is freed, so none of
  // them is left pointing at it. w.line is cleared before sending, so chat_is_open already answers
  // 0 during the send.
  window_hide(&w);
  hot_region_remove(CHAT_TAG);
  w.region = nullptr;
  overlay_hide(line);
  w.line = nullptr;
  // Tested while the marker is still in the text, so a line holding only a point is sent too, as
  // an empty text with its coordinates.
  if (send && line->text[0]) {
    remove_markers(line->text);
    net_send_chat(line->kind, line->point_x, line->point_y, line->text);
  }
  line->~CHAT_LINE();
  mem_free(line);
}

void chat_set_point(CHAT_LINE* line, int32_t x, int32_t y) {
  // The old marker goes first, so the text never holds two and a new point moves the marker to the
  // end. Characters typed later may follow it.
  remove_markers(line->text);
  line->length = int32_t(std::strlen(line->text));
  if (x != -1 || y != -1) {
    // There is room even in a full line: 127 characters, the marker and the 0 fill the 129 bytes
    // of text exactly.
    line->text[line->length++] = CHAT_POINT_MARK;
    line->text[line->length] = 0;
  }
  line->point_x = x;
  line->point_y = y;
  changed(line);
}

void chat_add_point(int32_t x, int32_t y) {
  if (!w.line) return;
  chat_set_point(w.line, x, y);
  minimap_add_ping(x, y, MINIMAP_PING_MESSAGE);
}

void chat_line_character(CHAT_LINE* line, uint32_t c) {
  if (c == BACKSPACE) {
    if (line->length == 0) return;
    // Deleting the marker clears the point as well, so the text and point_x, point_y keep agreeing
    // on whether there is one.
    if (line->text[line->length - 1] == CHAT_POINT_MARK) {
      chat_set_point(line, -1, -1);
      return;
    }
    line->text[--line->length] = 0;
    changed(line);
    return;
  }
  // Room for 127 characters whether or not the marker sits among them.
  if (c < 32 || c > 255 || line->length - (has_marker(line) ? 1 : 0) >= CHAT_TEXT_MAX) return;
  line->text[line->length++] = char(c);
  line->text[line->length] = 0;
  changed(line);
}

int chat_key_event(const INPUT_EVENT* event) {
  CHAT_LINE* line = w.line;
  if (!line) return 0;
  const uint32_t code = event->code;
  // Bindings hold scan codes, with 0 for an unbound action. The zero checks below keep an unbound
  // send or cancel from matching anything.
  const uint8_t send_key = g_key_bindings[KEYMAP_SCHAT].key, cancel_key = g_key_bindings[KEYMAP_CCHAT].key;
  if (code >= INPUT_KEY_DOWN && code < INPUT_KEY_UP) {
    // Key-down events carry the virtual key as an offset from INPUT_KEY_DOWN, so it is turned into
    // a scan code before the comparison.
    if (send_key && plat_scan_from_vk(int(code - INPUT_KEY_DOWN)) == send_key) chat_close(1);
    return 1;
  }
  if (code < INPUT_KEY_DOWN) {
    // A character is compared with a virtual key here, which matches for keys where both have the
    // same number, such as Escape with 27.
    if (cancel_key && int(code) == plat_vk_from_scan(cancel_key)) chat_close(0);
    else chat_line_character(line, code);
  }
  // Key releases and other events are taken as well while the line is open.
  return 1;
}

void net_send_chat(int32_t kind, int32_t x, int32_t y, const char* text) {
  const uint32_t local = local_player();
  uint32_t mask = 0;
  // Bit p stands for player p. With players 0 and 1 on the local side and the rest elsewhere,
  // allies gives mask 3; the local player's own bit is included, and empty slots are not filtered
  // out.
  for (int p = 0; p < PLAYER_COUNT; ++p) {
    const bool same = g_players[p].side == g_players[local].side;
    if (kind == CHAT_TO_ALL || (kind == CHAT_TO_ALLIES && same) || (kind == CHAT_TO_ENEMIES && !same)) mask |= 1u << p;
  }
  if (kind != CHAT_TO_ALL && kind != CHAT_TO_ALLIES && kind != CHAT_TO_ENEMIES) mask = uint32_t(x);
  // For the mask kinds x holds players and not a cell, so it must not reach the header as a point.
  const bool point = kind >= CHAT_TO_ALL && kind <= CHAT_TO_ENEMIES && (x != -1 || y != -1);
  const uint8_t header[2] = {point ? uint8_t(x) : CHAT_NO_POINT, point ? uint8_t(y) : CHAT_NO_POINT};
  const size_t n = std::strlen(text ? text : "");
  // Cut to 127 characters so that the text and its 0 fit the body.
  const uint32_t length = uint32_t(n < size_t(CHAT_TEXT_MAX) ? n : size_t(CHAT_TEXT_MAX));
  // The text and its terminating 0 travel together.
  char body[CHAT_TEXT_MAX + 1];
  std::memcpy(body, text ? text : "", length);
  body[length] = 0;
  net_send_private(mask, CHAT_MESSAGE_KIND, header, sizeof header, reinterpret_cast<const uint8_t*>(body),
                   length + 1);
}

void handle_private_message(int sender, const uint8_t* data, uint32_t length) {
  // An installed hook takes the message whole, and none of the checks below run for it.
  if (g_net_session_hooks.private_message) {
    g_net_session_hooks.private_message(sender, data, length);
    return;
  }
  // A peer's message: the kind, the point and a text, checked before anything is shown.
  if (!data || length < 3 || data[0] != CHAT_MESSAGE_KIND) return;
  // The range test comes first because in_game indexes the player table with sender.
  if (sender < 0 || sender >= PLAYER_COUNT || !in_game(sender)) return;
  char text[CHAT_TEXT_MAX + 1];
  uint32_t n = 0;
  // The loop ends at the received length, at a 0 or at 127 characters, so the peer need not have
  // terminated its text. Bytes below 32 are dropped, and with them a stray point marker.
  for (uint32_t i = 3; i < length && data[i] && n < uint32_t(CHAT_TEXT_MAX); ++i)
    if (data[i] >= 32) text[n++] = char(data[i]);
  text[n] = 0;
  int32_t x = data[1], y = data[2];
  // A point outside the map's interior is dropped, but the text is still shown.
  if ((x == CHAT_NO_POINT && y == CHAT_NO_POINT) || !map_cell_interior(x, y)) x = y = -1;
  chat_show_line(sender, x, y, text);
}

// The codes.

void chat_scramble(const char* text, char* out, uint32_t size) {
  // Each character is combined by exclusive or with a key that depends on its position, cut to 8
  // bits, then written as two hex digits, high one first. For "ab": 61 ^ 5a = 3b and 62 ^ 61 = 03,
  // giving "3b03".
  static const char digits[] = "0123456789abcdef";
  uint32_t n = 0;
  // Stops while there is still space for a whole pair and the 0: size 5 holds two pairs, and a
  // longer text is cut there.
  for (uint32_t i = 0; text[i] && n + 2 < size; ++i) {
    const uint8_t v = uint8_t(uint8_t(text[i]) ^ uint8_t(0x5A + 7 * i));
    out[n++] = digits[v >> 4];
    out[n++] = digits[v & 15];
  }
  if (size) out[n < size ? n : size - 1] = 0;
}

int chat_unscramble(const char* stored, char* out, uint32_t size) {
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  const size_t length = std::strlen(stored);
  // One byte for each pair plus the 0 must fit in out. An empty text or an odd number of digits is
  // refused before anything is written.
  if (length == 0 || length % 2 || length / 2 + 1 > size) return 0;
  for (uint32_t i = 0; i < length / 2; ++i) {
    const int hi = digit(stored[2 * i]), lo = digit(stored[2 * i + 1]);
    // Only lower-case hex digits count. On this failure out may be partly written and has no 0, so
    // it must not be read after a 0 answer.
    if (hi < 0 || lo < 0) return 0;
    out[i] = char(uint8_t(hi << 4 | lo) ^ uint8_t(0x5A + 7 * i));
  }
  out[length / 2] = 0;
  return 1;
}

namespace {

// The code the text is, 84 .. 87, or 0.
int32_t code_of(const char* text) {
  for (int k = 0; k < CHAT_CODES; ++k) {
    // The sizes belong together: a code of 64 characters is stored as 128 digits, and its plain
    // form needs 65 bytes.
    char stored[2 * CODE_TEXT_SIZE + 2], code[CODE_TEXT_SIZE + 1];
    const uint32_t id = uint32_t(CHAT_CODE_FIRST + k);
    if (plat_load_string(g_game.text_library, id, stored, sizeof stored) <= 0) continue;
    // The whole text must equal the code, case included; a code within a longer line does nothing.
    if (chat_unscramble(stored, code, sizeof code) && std::strcmp(code, text) == 0) return int32_t(id);
  }
  return 0;
}

void fill_plane_slot(PLANE_SLOT* slot, DESC* dropship) {
  // Planes are only ever added up to 100, while the limit is moved to 100 from either side. With
  // 30 planes and a limit then read as 120, 70 are added and the limit drops by 20.
  const int missing = CODE_PLANES - count_slot_planes(slot);
  if (missing > 0) add_planes(slot, missing);
  const int limit = CODE_PLANES - get_plane_limit(slot);
  if (limit > 0) raise_plane_limit(slot, limit);
  else if (limit < 0) lower_plane_limit(slot, -limit);
  if (dropship) slot->plane = dropship;
}

void apply_code(int32_t code) {
  PLAYER_RECORD& local = g_players[local_player()];
  switch (code) {
    case 84: g_fog_aging_stopped = g_fog_aging_stopped ? 0 : 1; break;
    case 85:
      // Set and not toggled, unlike code 84, so entering this code again leaves the ageing
      // stopped.
      g_fog_aging_stopped = 1;
      reveal_map();
      break;
    case 86: local.damage_shift_a = local.damage_shift_b = DAMAGE_CODE_FACTOR; break;
    case 87: {
      DESC* dropship = nullptr;
      // Without the description the pointer is null, and fill_plane_slot then leaves the slot's
      // plane type as it is.
      if (!find_desc(&g_avia, "dropship", &dropship, 0, 1)) dropship = nullptr;
      for (int s = 0; s < CODE_PLANE_SLOTS; ++s) fill_plane_slot(&local.planes[s], dropship);
      break;
    }
    default: break;
  }
}

}  // namespace

void chat_show_line(int sender, int32_t x, int32_t y, const char* text) {
  if (!text) text = "";
  // code_of answers 0 for ordinary text, which apply_code ignores. The line is shown either way, a
  // matching code included.
  if (!g_game.network_play) apply_code(code_of(text));
  message_log_set_int(&g_message_log, 0, int32_t(local_player()));
  message_log_set_int(&g_message_log, 1, sender);
  // The sender is passed twice because the format uses it once for the colour and once for the
  // name.
  show_game_message(&g_message_log, x, y, LINE_FORMAT, sender, sender, text);
  say_local_speech(g_interface_sounds.chat_message);
}
