// What the phrases call in the message log: showing one game message. A stand-in in
// phrases_services_standin.cpp until the message log provides it.
#pragma once
#include <cstdint>

struct MESSAGE_LOG;

// Shows the printf-formatted message as a message line; a map point other than (-1, -1)
// is pinged on the minimap.
void show_game_message(MESSAGE_LOG* log, int map_x, int map_y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The stand-in's record of the messages shown (the newest 16), for tests.
struct GAME_MESSAGE_TRACE {
  struct LINE {
    int map_x, map_y;
    char text[256];
  };
  static constexpr uint32_t KEPT = 16;
  uint32_t count;   // messages since the last reset
  LINE lines[KEPT]; // message i at lines[i % KEPT]
};
extern GAME_MESSAGE_TRACE g_game_message_trace;
