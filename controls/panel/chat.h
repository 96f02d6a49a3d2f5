// Chat: the line a player types (with one optional map point), its sending as a private
// message of the transport, and the showing of received lines in the message log, with
// the four single-play codes.
#pragma once
#include <cstdint>

#include "interface/overlays/overlay.h"
#include "interface/windows/window.h"

struct FONT;

constexpr int32_t CHAT_TEXT_MAX = 127;    // typed characters, the point marker not counted
constexpr char CHAT_POINT_MARK = 1;       // the text's mark of a point
constexpr uint8_t CHAT_MESSAGE_KIND = 0;  // the private message's first byte
constexpr uint8_t CHAT_NO_POINT = 255;
enum : int32_t { CHAT_TO_ALL = 0, CHAT_TO_ALLIES = 1, CHAT_TO_ENEMIES = 2 };
constexpr int32_t CHAT_CODE_FIRST = 84;   // text-resource strings 84 .. 87: the codes, scrambled
constexpr int CHAT_CODES = 4;

// The line being typed (heap block "chatstr"): an overlay at z 450.
class CHAT_LINE : public OVERLAY {
 public:
  void tick(int ticked) override;   // the caret's blink
  void paint_screen() override;
  void paint_window(WINDOW* window) override;

  const FONT* font = nullptr;
  const uint16_t* colours = nullptr;
  char text[CHAT_TEXT_MAX + 2] = {};   // the characters, the marker and the 0
  int32_t first_shown = 0;
  int32_t length = 0;                  // bytes of text, the marker counted
  int32_t caret = 0;                   // 1 while the caret shows
  int32_t kind = CHAT_TO_ALL;
  int32_t point_x = -1, point_y = -1;  // map cells; -1 none
};

// The window that takes the keys while a line is open (z 451, a one-pixel region 'CHAT').
class CHAT_WINDOW : public WINDOW {
 public:
  int key(const INPUT_EVENT* event) override;   // chat_key_event
  CHAT_LINE* line = nullptr;
};
extern CHAT_WINDOW g_chat_window;

// Opens a line unless one is open: to all players when the local side has no other
// player in the game, else to allies, with Shift to all and Ctrl to enemies.
void chat_open();
// Closes the open line; with send and a text, sends it (markers removed) with its point.
void chat_close(int send);
int chat_is_open();
// While a line is open: its point becomes the cell (one marker at the text's end) and
// the minimap pings it.
void chat_add_point(int32_t x, int32_t y);
// The point of the open line; (-1, -1) for none.
void chat_set_point(CHAT_LINE* line, int32_t x, int32_t y);
// 0 while no line is open; the send key's press sends, the cancel key's character
// cancels, everything else goes to the line (and is taken).
int chat_key_event(const INPUT_EVENT* event);
// One character for the line: backspace, or one of 32 .. 255 while there is room.
void chat_line_character(CHAT_LINE* line, uint32_t character);

// Sends a text with its point (cells, -1 none) to all (0), the local side (1), the
// other sides (2), or, for another kind, to the players of the mask given as x.
void net_send_chat(int32_t kind, int32_t x, int32_t y, const char* text);
// A received line: shown with the sender's name in its colour at its point, with the
// chat speech; in single play a code's effect first.
void chat_show_line(int sender, int32_t x, int32_t y, const char* text);

// The codes' storage: the scrambled form of a text (hex pairs) and back; unscramble
// answers 0 for a text that is not a scrambled one.
void chat_scramble(const char* text, char* out, uint32_t size);
int chat_unscramble(const char* stored, char* out, uint32_t size);
