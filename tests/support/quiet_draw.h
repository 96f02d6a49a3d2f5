// A renderer record without a screen surface for tests and fuzzers that run the game
// module: 1024x768, the clip reset to the whole screen, a lock that succeeds, a keyed
// conversion that copies, and drawing operations that do nothing. The caller owns the
// record (one per double, so two doubles in one binary keep their own operations) and
// replaces the operations it watches or the session needs.
#pragma once
#include <cstdint>
#include <cstring>

#include "renderer/draw_interface.h"

template <DRAW_INTERFACE& draw>
DRAW_INTERFACE* quiet_draw_record() {
  draw.width = 1024;
  draw.height = 768;
  draw.op.reset_screen_clip = [] {
    draw.clip_left = draw.clip_top = 0;
    draw.clip_right = draw.width - 1;
    draw.clip_bottom = draw.height - 1;
  };
  draw.op.lock_primary = [] { return 1; };
  draw.op.unlock_primary = [] {};
  draw.op.convert_pixels_keyed = [](const uint16_t* from, uint16_t* to, int n) {
    if (from != to) std::memmove(to, from, size_t(n) * 2);
  };
  draw.op.fill_rect = [](int, int, int, int, uint32_t) {};
  draw.op.present_rect = [](int, int, int, int) {};
  draw.op.blit_sprite = [](int, int, const uint16_t*, const RLE_SPRITE*) {};
  return &draw;
}
