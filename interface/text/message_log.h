// The message log: game messages shown as marked-up lines at the lower left that push
// the older ones up and fade out after the display time.
#pragma once
#include <cstdint>

#include "common/text_format.h"
#include "interface/overlays/overlay.h"

struct FONT;

constexpr int MESSAGE_ARGS = 10;
constexpr int32_t MESSAGE_LINE_Z_FIRST = 60, MESSAGE_LINE_Z_LAST = 299;
constexpr int32_t MESSAGE_TEXT_MAX = 255;     // a formatted message is cut here

// A message argument: an integer or the log's own copy of a text.
struct MESSAGE_ARG {
  uint8_t is_text;
  int32_t value;
  char* text;        // "msgarg"; null for an integer or an empty copy
};

struct MESSAGE_LOG {
  MESSAGE_ARG args[MESSAGE_ARGS];   // v0 .. v9
  int32_t display_time;             // ms, setting 59, default 10000
  int32_t line_z;                   // z of the last line
};
extern MESSAGE_LOG g_message_log;

// The arguments that the mark-up reads as v0 .. v9; an index outside 0 .. 9 is ignored.
void message_log_set_int(MESSAGE_LOG* log, int i, int32_t value);
void message_log_set_text(MESSAGE_LOG* log, int i, const char* text);
// Frees the texts kept (the module's end).
void message_log_clear_args(MESSAGE_LOG* log);

// One piece of a line in one font and one colour table.
struct MSG_CHUNK {
  MSG_CHUNK* next;
  char* text;                // "msgchunkstr"
  const FONT* font;
  const uint16_t* colours;   // a table inside the user palette
};

// A message line: an overlay whose picture is its chunk list.
class MESSAGE_LINE : public OVERLAY {
 public:
  void tick(int ticked) override;
  void paint_screen() override;
  void paint_window(WINDOW* window) override;
  const MSG_CHUNK* chunks() const { return static_cast<const MSG_CHUNK*>(picture); }
  uint8_t fade_level = 127;
  uint32_t created = 0;
};

// Display time from setting 59 (default 10000 ms).
void message_log_start(MESSAGE_LOG* log);
// Formats the message with typed arguments and shows it; a format whose conversions
// do not fit the arguments shows nothing. A map point other than (-1, -1) pings the
// minimap.
int show_message_checked(int32_t map_x, int32_t map_y, const char* format, const char* kinds, ...);
template <typename... ARGS>
void show_message(int32_t map_x, int32_t map_y, const char* format, ARGS... arguments) {
  static constexpr char kinds[] = {text_arg_kind<ARGS>()..., '\0'};
  show_message_checked(map_x, map_y, format, kinds, text_arg_value(arguments)...);
}
template <typename... ARGS>
void show_game_message(MESSAGE_LOG*, int32_t map_x, int32_t map_y, const char* format, ARGS... arguments) {
  show_message(map_x, map_y, format, arguments...);
}
// Deletes every message line.
void clear_message_lines();
// Hides the line and frees its chunks and itself.
void message_line_delete(MESSAGE_LINE* line);
// Builds a line from a text at (x, y) and shows it; 0 (the line not shown, its chunks
// freed) when the text gives no visible characters.
int message_line_build(MESSAGE_LINE* line, const char* text, int32_t x, int32_t y);
// The default font and colour of the mark-up.
const FONT* markup_default_font();
const uint16_t* markup_colour(int32_t n);
