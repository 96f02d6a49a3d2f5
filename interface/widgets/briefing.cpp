// The briefing list: the mission description read whole, cut at its first '#' and
// word-wrapped into the list's strings.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/files/sysfile.h"
#include "engine/module/memory.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/scroller.h"
#include "interface/widgets/widget_pack.h"

namespace {

constexpr const char* DESCRIPTION_PATH = "XCHNG\\TOGAME\\mis_desc";
// A description larger than this is not a briefing: only its start is shown.
constexpr int64_t DESCRIPTION_MAX = 1 << 20;

// The bytes of the description file; empty when it cannot be read.
std::string read_description() {
  SYSFILE file;
  if (!sysfile_open(&file, DESCRIPTION_PATH, 0)) return {};
  const int64_t size = sysfile_size(&file);
  std::string bytes;
  if (size > 0) {
    bytes.resize(size_t(size < DESCRIPTION_MAX ? size : DESCRIPTION_MAX));
    bytes.resize(sysfile_read(&file, bytes.data(), uint32_t(bytes.size())));
  }
  sysfile_close(&file);
  return bytes;
}

// The wrapping of one description: the line being collected with its measured box.
// Each word is measured from where the line's pen stands, so a line costs its length
// once, however many words it takes.
struct WRAP {
  const FONT* font;
  int32_t width;
  MN_SLIST* out;
  char line[BRIEFING_LINE_MAX + 1];
  size_t length;
  int32_t box[4];
  int32_t pen;

  bool full() const { return out->count >= BRIEFING_LINES_MAX; }

  void clear() {
    length = 0;
    line[0] = 0;
    box[0] = box[1] = 0x7FFFFFFF;
    box[2] = box[3] = int32_t(0x80000001u);
    pen = 0;
  }
  void end_line() {
    if (!full()) mn_slist_add(out, line);
    clear();
  }
  // The line's width with text appended, and where the pen would then stand.
  int32_t width_with(const char* text, int32_t part_box[4], int32_t& part_pen) const {
    if (!font) {
      part_pen = pen + int32_t(std::strlen(text));
      return part_pen;
    }
    font_text_box(pen, 0, text, font, part_box, FONT_ALIGN_LEFT, 2);
    part_pen = font_draw_text_with(pen, 0, text, font, 0, nullptr, 0, FONT_ALIGN_LEFT, 2);
    const int32_t left = std::min(box[0], part_box[0]), right = std::max(box[2], part_box[2]);
    return right >= left ? right - left + 1 : 0;
  }
  void append(const char* text, size_t n, const int32_t part_box[4], int32_t part_pen) {
    std::memcpy(line + length, text, n + 1);
    length += n;
    if (font && part_box[0] <= part_box[2]) {
      box[0] = std::min(box[0], part_box[0]);
      box[2] = std::max(box[2], part_box[2]);
    }
    pen = part_pen;
  }
  // A word joins the line after a blank; a line it would make too wide (or too long)
  // is ended first, unless it held nothing.
  void add_word(const char* word, size_t n) {
    char spaced[BRIEFING_WORD_MAX + 2];
    spaced[0] = ' ';
    std::memcpy(spaced + 1, word, n + 1);
    int32_t part_box[4] = {0, 0, -1, -1};
    int32_t part_pen = 0;
    if (length) {
      if (length + 1 + n <= BRIEFING_LINE_MAX && width_with(spaced, part_box, part_pen) <= width) {
        append(spaced, n + 1, part_box, part_pen);
        return;
      }
      end_line();
      if (full()) return;
    }
    width_with(word, part_box, part_pen);
    append(word, n, part_box, part_pen);
  }
};

}  // namespace

char* briefing_text_from_bytes(const uint8_t* data, size_t size) {
  size_t n = 0;
  while (n < size && data[n] != '#' && data[n] != 0) ++n;
  char* text = static_cast<char*>(mem_alloc(n + 1, "mn_brief_text"));
  if (!text) return nullptr;
  if (n) std::memcpy(text, data, n);
  text[n] = 0;
  return text;
}

void briefing_wrap(const char* text, const FONT* font, int32_t width, MN_SLIST* out) {
  WRAP wrap{font, width, out, {}, 0, {}, 0};
  wrap.clear();
  bool after_newline = false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p && !wrap.full()) {
    if (*p <= ' ') {
      if (*p == '\n') {
        if (after_newline) wrap.end_line();
        after_newline = true;
      }
      ++p;
      continue;
    }
    // A longer word goes on as the next word.
    char word[BRIEFING_WORD_MAX + 1];
    size_t n = 0;
    for (; *p > ' ' && n < BRIEFING_WORD_MAX; ++p) word[n++] = char(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    word[n] = 0;
    after_newline = false;
    wrap.add_word(word, n);
  }
  if (wrap.length) wrap.end_line();
}

MN_BRIEFING::MN_BRIEFING(uint8_t id, int32_t row_count, uint8_t scroller_id, int32_t hint_text_id)
    : MN_LISTBOX(id, row_count, scroller_id, hint_text_id) {
  const std::string bytes = read_description();
  text = briefing_text_from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void MN_BRIEFING::delete_control(int flags) {
  mem_free(text);
  text = nullptr;
  MN_LISTBOX::delete_control(flags);
}

void MN_BRIEFING::attach(intptr_t attach_value) {
  const int32_t* first_row = panel ? panel_rect_at(panel, uint32_t(id) + 1) : nullptr;
  const int32_t width = first_row ? first_row[2] - first_row[0] + 1 : 0;
  mn_slist_clear(&strings);
  briefing_wrap(text, widget_font(this), width, &strings);
  mem_free(text);
  text = nullptr;
  MN_LISTBOX::attach(attach_value);
}

int MN_BRIEFING::control_event(uint32_t panel_tag, int32_t control_id, int32_t, int32_t) {
  if (!panel || panel_tag != window_tag(panel) || control_id != scroller_id || !scroller()) return 0;
  mn_listbox_refresh(this);
  return 1;
}
