// The briefing list: the mission description read whole, cut at its first '#' and
// word-wrapped into the list's strings.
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

int32_t measure(const std::string& line, const FONT* font) {
  if (!font) return int32_t(line.size());
  int32_t box[4];
  font_text_box(0, 0, line.c_str(), font, box, FONT_ALIGN_LEFT, 2);
  return box[2] >= box[0] ? box[2] - box[0] + 1 : 0;
}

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
  std::string line;
  bool after_newline = false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    if (*p <= ' ') {
      if (*p == '\n') {
        if (after_newline) {
          mn_slist_add(out, line.c_str());
          line.clear();
        }
        after_newline = true;
      }
      ++p;
      continue;
    }
    std::string word;
    for (; *p > ' '; ++p) word += char(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    after_newline = false;
    std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && measure(longer, font) > width) {
      mn_slist_add(out, line.c_str());
      longer = word;
    }
    line.swap(longer);
  }
  if (!line.empty()) mn_slist_add(out, line.c_str());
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
