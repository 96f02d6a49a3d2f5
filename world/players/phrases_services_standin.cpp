// Stand-in for the message log's show_game_message until the message log is built: it
// formats the message and keeps it in a trace.
#include "world/players/phrases_services.h"

#include <cstdarg>
#include <cstdio>

GAME_MESSAGE_TRACE g_game_message_trace = {};

void show_game_message(MESSAGE_LOG*, int map_x, int map_y, const char* format, ...) {
  GAME_MESSAGE_TRACE& t = g_game_message_trace;
  GAME_MESSAGE_TRACE::LINE& line = t.lines[t.count % GAME_MESSAGE_TRACE::KEPT];
  ++t.count;
  line.map_x = map_x;
  line.map_y = map_y;
  va_list args;
  va_start(args, format);
  vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
}
