// Centred lines of text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/module/memory.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/widgets/menu_widgets.h"
#include "renderer/draw_interface.h"

namespace {

constexpr int32_t LINE_GAP = 3;

// The tallest glyph over the characters 1 to 255: its height and its box's top offset.
void tallest_glyph(const FONT* font, int32_t& height, int32_t& offset) {
  height = 0;
  offset = 0;
  for (int c = 1; c < 256; ++c) {
    const RLE_SPRITE* g = font_glyph(font, uint8_t(c));
    if (g && int32_t(g->height) > height) {
      height = g->height;
      offset = g->dy;
    }
  }
}

}  // namespace

MN_TEXT::MN_TEXT(uint8_t id, uint32_t rect_index, const FONT* font, const uint16_t* colours)
    : CONTROL(id, 0, 0, 0), rect_index(rect_index), font(font), colours(colours) {}

void MN_TEXT::delete_control(int flags) {
  mem_free(text);
  text = nullptr;
  CONTROL::delete_control(flags);
}

void MN_TEXT::attach(intptr_t) {
  const int32_t* r = panel ? panel_rect_at(panel, rect_index) : nullptr;
  if (!r) return;
  x = (r[0] + r[2]) / 2;
  y = (r[1] + r[3]) / 2;
  panel_fill_id_rect(panel, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, id);
}

void MN_TEXT::draw() {
  if (!text || !font || !panel || panel_clip_empty(panel)) return;
  int32_t tallest = 0, offset = 0;
  tallest_glyph(font, tallest, offset);
  const int32_t line_height = tallest + LINE_GAP;
  // Lines of any length: a line wider than the panel is clipped by it.
  std::vector<std::string> lines;
  for (const char* p = text; *p;) {
    const char* end = std::strchr(p, '\n');
    if (!end) end = p + std::strlen(p);
    lines.emplace_back(p, end);
    p = *end ? end + 1 : end;
  }
  const int32_t count = int32_t(lines.size());
  // The block is centred on y, then moved by half the tallest glyph's box offset.
  int32_t line_y = y - (count - 1) * line_height / 2 - offset / 2;
  for (const std::string& line : lines) {
    int32_t box[4];
    font_text_box(0, 0, line.c_str(), font, box, FONT_ALIGN_LEFT, 2);
    if (box[2] >= box[0])
      panel_draw_text(panel, x - (box[2] - box[0] + 1) / 2 - box[0], line_y, line.c_str(), font, colours,
                      FONT_ALIGN_LEFT, 2);
    line_y += line_height;
  }
}

void mn_text_set_text(MN_TEXT* control, const char* text) {
  char* copy = nullptr;
  if (text) {
    const size_t n = std::strlen(text) + 1;
    copy = static_cast<char*>(mem_alloc(n, "mn_text_str"));
    if (copy) std::memcpy(copy, text, n);
  }
  mem_free(control->text);
  control->text = copy;
}
