// Entry function of the mark-up fuzzer: message arguments of chosen kinds and a line
// of arbitrary bytes shown through the message log, measured in the demo interface
// pack's message font and painted by the 1024 renderer library, the lines checked
// against what the mark-up promises. The corpus replay runs the same function.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/module/module_globals.h"
#include "engine/pictures/font.h"
#include "fuzz/file_inputs.h"
#include "interface/resources/interface_desc.h"
#include "interface/resources/user_palette.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"
#include "platform/system/library.h"
#include "renderer/draw_interface.h"
#include "tools/mkdemo/pictures/demo_font.h"

namespace markup_inputs {

constexpr size_t CHUNK_MAX = 127;
constexpr size_t CHUNKS_MAX = 64;

// An interface pack holding only the demo pack's message font, record 12.
struct FONT_PACK {
  std::vector<uint8_t> font;
  std::vector<PACK_ENTRY> entries;
  INTERFACE_PACK pack{};
};
inline const INTERFACE_PACK* demo_font_pack() {
  static FONT_PACK pack = [] {
    FONT_PACK p;
    std::string error;
    if (!demo_font(1, p.font, error) || !font_check(p.font.data(), p.font.size(), nullptr, 0)) return p;
    p.entries.assign(INTR_MESSAGE_FONT + 1, PACK_ENTRY{PACK_UNUSED, 0, nullptr, nullptr});
    p.entries[INTR_MESSAGE_FONT] = PACK_ENTRY{PACK_FONT, uint32_t(p.font.size()), p.font.data(), nullptr};
    p.pack = INTERFACE_PACK{nullptr, uint32_t(p.entries.size()), p.entries.data()};
    return p;
  }();
  return &pack.pack;
}

// The renderer library beside the executable; its frame layer needs no display.
inline DRAW_INTERFACE* renderer() {
  static DRAW_INTERFACE* draw = [] {
    plat_library library = plat_load_library("zrd1024.so");
    auto init = library ? reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init")) : nullptr;
    return init ? init() : nullptr;
  }();
  return draw;
}

// The chunks' boxes, measured one after the other from the line's x, inside its rectangle.
inline bool boxes_inside(const MESSAGE_LINE* line) {
  int pen = line->x;
  for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) {
    if (!c->font) continue;
    int32_t box[4];
    font_text_box(pen, line->y, c->text, c->font, box, FONT_ALIGN_LEFT, 2);
    if (box[0] <= box[2] &&
        (box[0] < line->left || box[2] > line->right || box[1] < line->top || box[3] > line->bottom))
      return false;
    pen = font_draw_text_with(pen, line->y, c->text, c->font, 0, nullptr, 0, FONT_ALIGN_LEFT, 2);
  }
  return true;
}

// Every chunk non-empty, at most 127 characters, and a colour table inside the user
// palette; at most 64 chunks, inside the line's rectangle. Each line is painted.
inline const char* check_lines() {
  for (OVERLAY* o = g_window_manager.bottom_overlay; o; o = o->above) {
    MESSAGE_LINE* line = dynamic_cast<MESSAGE_LINE*>(o);
    if (!line) continue;
    if (!line->chunks()) return "a line without chunks is shown";
    size_t chunks = 0;
    for (const MSG_CHUNK* c = line->chunks(); c; c = c->next) {
      const size_t n = std::strlen(c->text);
      if (n == 0 || n > CHUNK_MAX) return "a chunk's text is empty or longer than 127";
      if (c->colours < g_user_palette || c->colours > g_user_palette + 239) return "a colour table outside the palette";
      if (++chunks > CHUNKS_MAX) return "a line of more than 64 chunks";
    }
    if (!boxes_inside(line)) return "a chunk's box outside the line's rectangle";
    line->paint_screen();
  }
  return nullptr;
}

// Byte 0 and 1: which of v0 .. v9 are texts (bit i); then ten argument bytes (a
// text argument takes the first k bytes of the line as its text, k the byte); the
// rest is the line, shown once as text and once as the format.
inline file_inputs::FEED_RESULT feed_markup(const uint8_t* data, size_t size) {
  file_inputs::FEED_RESULT result;
  result.accepted = true;
  const uint32_t reports = file_inputs::reports_now();
  g_window_manager.screen_height = 768;
  // The font and the renderer for this input only: the replay test's fixtures have their own.
  const INTERFACE_PACK saved_pack = g_interface_pack;
  DRAW_INTERFACE* const saved_draw = g_draw_interface;
  g_interface_pack = *demo_font_pack();
  g_draw_interface = renderer();
  if (g_draw_interface) g_draw_interface->op.reset_screen_clip();
  const uint32_t kinds = size >= 2 ? uint32_t(data[0] | data[1] << 8) : 0;
  const size_t head = size < 12 ? size : 12;
  const std::string line(reinterpret_cast<const char*>(data) + head, size - head);
  for (int i = 0; i < 10; ++i) {
    const uint8_t value = head > size_t(2 + i) ? data[2 + i] : 0;
    if (kinds & (1u << i))
      message_log_set_text(&g_message_log, i, line.substr(0, value).c_str());
    else
      message_log_set_int(&g_message_log, i, int32_t(int8_t(value)) * 1000003);
  }
  show_message(-1, -1, "%s", line.c_str());
  result.broken = check_lines();
  if (!result.broken) {
    show_message_checked(-1, -1, line.c_str(), "");
    result.broken = check_lines();
  }
  clear_message_lines();
  message_log_clear_args(&g_message_log);
  g_interface_pack = saved_pack;
  g_draw_interface = saved_draw;
  result.reports = file_inputs::reports_now() - reports;
  return result;
}

}  // namespace markup_inputs
