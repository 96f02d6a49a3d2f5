// What the explosions give the land objects: setting one off at a map point.
#pragma once
#include <cstdint>

class DESC;

// Sets off the explosion description at map pixel point (x, y); height in screen pixels,
// group handed to the animations, owner the player credited with the fragments.
void explode_at(DESC* explosion, int32_t x, int32_t y, int32_t height, int32_t group, int32_t owner);

// Test hook of the stand-in: how often explode_at ran and its last arguments.
struct EXPLODE_TRACE {
  uint32_t calls;
  DESC* explosion;
  int32_t x, y, height, group, owner;
};
extern EXPLODE_TRACE g_explode_trace;
