// The message log's arguments, showing a message, and the lines' fading and drawing.
#include "interface/text/message_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/heap_string.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/text/markup_chunks.h"
#include "controls/panel/minimap.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"

// Formats game messages, stacks them as overlay lines and ages them until they go. A new message
// first shifts the existing lines up, then allocates its own line and has the mark-up build it;
// tick() then derives the fade level from the line's age and the paint methods draw its chunks
// with that level. Lines are found by walking the window manager's overlays by z, since the log
// itself keeps no list of them.
MESSAGE_LOG g_message_log;

namespace {

constexpr uint32_t TEXT_MESSAGE_TIME = 59;
constexpr int32_t DEFAULT_DISPLAY_TIME = 10000;
constexpr int32_t LINE_X = 10, LINE_FROM_BOTTOM = 160, LINE_STEP = 16;
constexpr int TEXT_SPACING = 2;
constexpr uint32_t FADE_STEP_SHIFT = 6;   // one level per 64 ms
constexpr int32_t FADE_LAST = 3;

bool is_line_z(int32_t z) { return z >= MESSAGE_LINE_Z_FIRST && z <= MESSAGE_LINE_Z_LAST; }

// Level 31 and above, such as a new line's 127, gives 0 (no fade); level 3 gives 28.
uint32_t fade_amount(uint8_t level) { return 31u - (level < 31 ? level : 31u); }

struct GLYPH_PAINT {
  uint32_t fade;
  const uint16_t* colours;
  const BLIT_TARGET* target;   // null: the frame layer
};

void paint_glyph(int x, int y, const RLE_SPRITE* glyph, intptr_t paint_value, intptr_t) {
  const GLYPH_PAINT* paint = reinterpret_cast<const GLYPH_PAINT*>(paint_value);
  DRAW_INTERFACE* draw = g_draw_interface;
  if (paint->target)
    draw->op.blit_sprite_faded_to(x, y, int(paint->fade), paint->colours, glyph, paint->target);
  else
    draw->op.blit_sprite_faded(x, y, int(paint->fade), paint->colours, glyph);
}

// The pen returned for one chunk starts the next, so chunks in different fonts join into one line.
// The GLYPH_PAINT lives on this stack and reaches paint_glyph as an integer, valid just for that
// call.
void paint_chunks(const MESSAGE_LINE* line, int32_t x, int32_t y, const BLIT_TARGET* target) {
  if (!g_draw_interface) return;
  int pen = x;
  for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) {
    if (!c->font) continue;
    const GLYPH_PAINT paint{fade_amount(line->fade_level), c->colours, target};
    pen = font_draw_text_with(pen, y, c->text, c->font, reinterpret_cast<intptr_t>(&paint), paint_glyph, 0, 0,
                              TEXT_SPACING);
  }
}

void free_text(MESSAGE_ARG& arg) {
  mem_free(arg.text);
  arg.text = nullptr;
}

}  // namespace

void message_log_set_int(MESSAGE_LOG* log, int i, int32_t value) {
  if (i < 0 || i >= MESSAGE_ARGS) return;
  free_text(log->args[i]);
  log->args[i] = MESSAGE_ARG{0, value, nullptr};
}

// The copy is made before the old text is freed, so text may be the argument's own current string.
// Null text or a failed allocation leaves a text argument with a null pointer.
void message_log_set_text(MESSAGE_LOG* log, int i, const char* text) {
  if (i < 0 || i >= MESSAGE_ARGS) return;
  char* copy = nullptr;
  if (text) {
    const size_t n = std::strlen(text) + 1;
    copy = static_cast<char*>(mem_alloc(n, "msgarg"));
    if (copy) std::memcpy(copy, text, n);
  }
  free_text(log->args[i]);
  log->args[i] = MESSAGE_ARG{1, 0, copy};
}

void message_log_clear_args(MESSAGE_LOG* log) {
  for (MESSAGE_ARG& arg : log->args) {
    free_text(arg);
    arg = MESSAGE_ARG{};
  }
}

void message_log_start(MESSAGE_LOG* log) {
  log->display_time = setting_get_int(str_load_format(TEXT_MESSAGE_TIME), DEFAULT_DISPLAY_TIME);
}

void MESSAGE_LINE::tick(int) {
  const uint32_t elapsed = net_clock() - created;
  // A negative setting counts as 0; cast straight to unsigned, -1 would keep lines for weeks.
  const uint32_t shown = uint32_t(g_message_log.display_time < 0 ? 0 : g_message_log.display_time);
  if (elapsed < shown) {
    fade_level = 31;
    return;
  }
  // With a display time of 10000 ms, age 11792 gives 31 - 28 = 3, still drawn, and age 11856 gives
  // 2, which deletes the line.
  const int64_t level = 31 - int64_t((elapsed - shown) >> FADE_STEP_SHIFT);
  if (level >= FADE_LAST) {
    fade_level = uint8_t(level);
    invalidate();
    return;
  }
  // Frees this object, so no member may be touched afterwards.
  message_line_delete(this);
}

void MESSAGE_LINE::paint_screen() { paint_chunks(this, x, y, nullptr); }

void MESSAGE_LINE::paint_window(WINDOW* window) {
  PANEL* panel = static_cast<PANEL*>(window);
  if (!panel_clip_empty(panel)) paint_chunks(this, x - panel->left, y - panel->top, &panel->target);
}

// The line was constructed in a mem_alloc block, hence the explicit destructor and mem_free
// instead of delete. Hiding comes first, while the overlay is still whole.
void message_line_delete(MESSAGE_LINE* line) {
  overlay_hide(line);
  message_line_free_chunks(line);
  line->~MESSAGE_LINE();
  mem_free(line);
}

void clear_message_lines() {
  for (OVERLAY* o = g_window_manager.bottom_overlay; o;) {
    OVERLAY* next = o->above;
    if (is_line_z(o->z)) {
      if (MESSAGE_LINE* line = dynamic_cast<MESSAGE_LINE*>(o))
        message_line_delete(line);
      else
        overlay_hide(o);
    }
    o = next;
  }
}

int show_message_checked(int32_t map_x, int32_t map_y, const char* format, const char* kinds, ...) {
  if (!format || !*format || !text_format_matches(format, kinds)) return 0;
  char text[MESSAGE_TEXT_MAX + 1];
  va_list args;
  va_start(args, kinds);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Older lines move up; the next link is taken before a line is deleted.
  for (OVERLAY* o = g_window_manager.bottom_overlay; o;) {
    OVERLAY* next = o->above;
    if (is_line_z(o->z)) {
      overlay_move(o, 0, -LINE_STEP);
      if (o->bottom < 0) {
        if (MESSAGE_LINE* line = dynamic_cast<MESSAGE_LINE*>(o)) message_line_delete(line);
      }
    }
    o = next;
  }
  int shown = 0;
  if (void* block = mem_alloc(sizeof(MESSAGE_LINE), "i_msg")) {
    MESSAGE_LINE* line = new (block) MESSAGE_LINE();
    shown = message_line_build(line, text, LINE_X, g_window_manager.screen_height - LINE_FROM_BOTTOM);
    // A failed build has already freed the chunks and left the line unshown, so just the object
    // and its block remain.
    if (!shown) {
      line->~MESSAGE_LINE();
      mem_free(block);
    }
  }
  // Runs even when no line was shown. Both coordinates must be -1 to skip it: (-1, 5) still pings.
  if (map_x != -1 || map_y != -1) minimap_add_ping(map_x, map_y, MINIMAP_PING_MESSAGE);
  return shown;
}
