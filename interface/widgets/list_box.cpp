// String lists, list rows and list boxes with their scroller.
#include "interface/widgets/list_box.h"

#include <algorithm>
#include <cstring>

#include "engine/input/input.h"
#include "engine/module/memory.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/widgets/scroller.h"
#include "interface/widgets/widget_pack.h"

namespace {
enum : uint32_t { LEFT_DOWN = 8 };
constexpr int32_t ROW_PRIORITY = 4;
constexpr int32_t MAX_CONTROL_ID = 255;
constexpr int32_t SLIST_FIRST = 16;          // entries of a list's first array
constexpr int32_t SLIST_MAX = 0x10000000;    // entries no list grows beyond
}  // namespace

// String lists.

void mn_slist_init(MN_SLIST* list) { *list = MN_SLIST{}; }

// The list owns its strings and its array. Resetting it to empty lets it be filled again, but
// pointers taken from it, such as a row's text, are dead.
void mn_slist_clear(MN_SLIST* list) {
  for (int32_t i = 0; i < list->count; ++i) mem_free(list->strings[i]);
  mem_free(list->strings);
  *list = MN_SLIST{};
}

// Stores its own copy, with null kept as an empty string. A failure returns 0 and leaves the list
// as it was, because the list changes only after both allocations have succeeded.
int mn_slist_add(MN_SLIST* list, const char* text) {
  const size_t n = std::strlen(text ? text : "") + 1;
  char* copy = static_cast<char*>(mem_alloc(n, "mn_slist_str"));
  if (!copy) return 0;
  std::memcpy(copy, text ? text : "", n);
  // The array grows by half again, so that filling a list copies it only a few times.
  if (list->count == list->capacity) {
    if (list->capacity > SLIST_MAX / 2) {
      mem_free(copy);
      return 0;
    }
    // Capacities run 0, 16, 24, 36, 54.
    const int32_t capacity = list->capacity < SLIST_FIRST ? SLIST_FIRST : list->capacity + list->capacity / 2;
    char** grown = static_cast<char**>(mem_alloc(sizeof(char*) * size_t(capacity), "mn_slist"));
    if (!grown) {
      mem_free(copy);
      return 0;
    }
    // Just the pointers move to the new array; the strings stay where they are, so a row's text
    // stays valid while the list grows.
    if (list->count) std::memcpy(grown, list->strings, sizeof(char*) * size_t(list->count));
    mem_free(list->strings);
    list->strings = grown;
    list->capacity = capacity;
  }
  list->strings[list->count++] = copy;
  return 1;
}

// Moves the contents without copying a string and leaves other empty, so the two lists never free
// the same strings. Taking a list from itself must return early, or the clear would destroy it.
void mn_slist_take(MN_SLIST* list, MN_SLIST* other) {
  if (list == other) return;
  mn_slist_clear(list);
  *list = *other;
  *other = MN_SLIST{};
}

// Rows.

MN_LISTITEM::MN_LISTITEM(uint8_t id, const FONT* font, const uint16_t* normal_colours,
                         const uint16_t* selected_colours)
    : CONTROL(id, 0, 0, 0), font(font), normal_colours(normal_colours), selected_colours(selected_colours) {}

// Empties the row's slot so the list box does not reach a deleted row. If the list box went first,
// unlink_rows() has already set list to null.
void MN_LISTITEM::delete_control(int flags) {
  if (list && list->rows) list->rows[row] = nullptr;
  list = nullptr;
  CONTROL::delete_control(flags);
}

void MN_LISTITEM::attach(intptr_t) {
  const int32_t* r = panel ? panel_rect_at(panel, id) : nullptr;
  if (!r) return;
  x = r[0];
  y = r[1];
  panel_fill_id_rect(panel, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, id);
}

void MN_LISTITEM::draw() {
  const int32_t* r = panel ? panel_rect_at(panel, id) : nullptr;
  if (!r || !font || !text || !*text || panel_clip_empty(panel)) return;
  const PANEL_CLIP_SCOPE clip(panel, r[0], r[1], r[2], r[3]);
  if (clip.empty()) return;
  int32_t box[4];
  font_text_box(0, 0, text, font, box, FONT_ALIGN_LEFT, 2);
  // Centres the text vertically: for a row from 20 to 39 and a box from 3 to 12, ty is 20 + 5 - 3
  // = 22 and the box starts at 25.
  const int32_t ty = r[1] + ((r[3] - r[1] + 1) - (box[3] - box[1] + 1)) / 2 - box[1];
  panel_draw_text(panel, r[0], ty, text, font, selected ? selected_colours : normal_colours, FONT_ALIGN_LEFT, 2);
}

// The first value tells whether the row was already selected before this press; the list box
// passes it on to the panel.
void MN_LISTITEM::mouse(const INPUT_EVENT* event) {
  if (event->code == LEFT_DOWN) panel->notify(this, selected ? 1 : 0, 0);
}

// List boxes.

MN_LISTBOX::MN_LISTBOX(uint8_t id, int32_t row_count, uint8_t scroller_id, int32_t hint_text_id)
    : CONTROL(id, 0, 0, hint_text_id), row_count(std::max(row_count, 0)), scroller_id(scroller_id) {}

// Cuts both directions of the link, so rows that outlive the array neither write into it nor draw
// freed strings. The row objects themselves are not deleted here.
void MN_LISTBOX::unlink_rows() {
  if (!rows) return;
  for (int32_t i = 0; i < row_count; ++i)
    if (rows[i]) {
      rows[i]->list = nullptr;
      rows[i]->text = "";   // the strings go with the list
    }
  mem_free(rows);
  rows = nullptr;
}

void MN_LISTBOX::delete_control(int flags) {
  unlink_rows();
  mn_slist_clear(&strings);
  CONTROL::delete_control(flags);
}

MN_SCROLLER* MN_LISTBOX::scroller() const {
  // Looked up each time: the panel may have deleted it.
  return panel ? dynamic_cast<MN_SCROLLER*>(panel_find_control(panel, scroller_id)) : nullptr;
}

int32_t MN_LISTBOX::top() const {
  const MN_SCROLLER* s = scroller();
  return s ? s->top : 0;
}

// The scroller's total wins over the list's own count, so mn_listbox_select() is bounded by the
// range last given to the scroller.
int32_t MN_LISTBOX::total() const {
  const MN_SCROLLER* s = scroller();
  return s ? s->total : strings.count;
}

void MN_LISTBOX::attach(intptr_t) {
  const int32_t* r = panel ? panel_rect_at(panel, id) : nullptr;
  if (r) {
    x = r[0];
    y = r[1];
  }
  unlink_rows();
  const WIDGET_PACK* pack = widget_pack_of(this);
  if (row_count > 0) rows = static_cast<MN_LISTITEM**>(mem_alloc(sizeof(MN_LISTITEM*) * size_t(row_count), "mn_lb_rows"));
  // Slots stay null for rows that are skipped or fail to allocate, and the loops over rows test
  // for that.
  if (rows) std::fill_n(rows, row_count, nullptr);
  for (int32_t i = 0; rows && pack && i < row_count; ++i) {
    // Row ids follow the list's own: a list with id 20 has rows from 21, and control_event()
    // reverses this to find the row.
    const int32_t row_id = id + i + 1;
    // Ids stay below 256 and every row has its rectangle; the others are not made.
    if (row_id > MAX_CONTROL_ID || !panel_rect_at(panel, uint32_t(row_id))) continue;
    MN_LISTITEM* item = control_new<MN_LISTITEM>("mn_listitem", uint8_t(row_id), pack_font(&pack->pack, MENU_FONT),
                                                 pack->normal, pack->selected);
    if (!item) continue;
    item->list = this;
    item->row = i;
    rows[i] = item;
    panel_add_control(panel, item, 0, ROW_PRIORITY, 0);
  }
  // The range is set before the refresh, which reads the scroller's top to choose the strings.
  if (MN_SCROLLER* s = scroller()) mn_scroller_set_range(s, 0, row_count, strings.count);
  mn_listbox_refresh(this);
}

// Must run after the strings, the scroll position or the selection change, since rows hold bare
// pointers into the list. With top at 5, row 2 shows string 7; rows past the end show an empty
// text.
void mn_listbox_refresh(MN_LISTBOX* list) {
  const int32_t top = list->top();
  for (int32_t i = 0; list->rows && i < list->row_count; ++i) {
    MN_LISTITEM* row = list->rows[i];
    if (!row) continue;
    const int32_t index = top + i;
    row->text = index >= 0 && index < list->strings.count ? list->strings.strings[index] : "";
    row->selected = index == list->selected_index;
  }
  if (!list->panel) return;
  if (const int32_t* r = panel_rect_at(list->panel, list->id)) {
    control_invalidate_rect(list->panel, r[0], r[1], r[2], r[3]);
    return;
  }
  // No rectangle of its own: every row's.
  for (int32_t i = 0; list->rows && i < list->row_count; ++i)
    if (list->rows[i])
      if (const int32_t* r = panel_rect_at(list->panel, list->rows[i]->id))
        control_invalidate_rect(list->panel, r[0], r[1], r[2], r[3]);
}

// Handles events of its scroller and of its rows, returning 0 for others. With id 20 and top 5, an
// event from control 23 is row 2 and selects string 7. A press on an empty row is consumed without
// changing the selection.
int MN_LISTBOX::control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) {
  if (!panel || panel_tag != window_tag(panel)) return 0;
  if (control_id == scroller_id && scroller()) {
    mn_listbox_refresh(this);
    return 1;
  }
  const int32_t row = control_id - id - 1;
  if (row < 0 || row >= row_count || !rows || !rows[row]) return 0;
  const int32_t index = row + top();
  if (index < strings.count) {
    selected_index = index;
    // The selection is set before the panel is told, so its handler can read the new index.
    panel->notify(this, notification, value);
    mn_listbox_refresh(this);
  }
  return 1;
}

// Passing -1 clears the selection; other indexes outside the range are ignored. The panel is
// notified even when the index stays the same, and the list is not scrolled to it.
void mn_listbox_select(MN_LISTBOX* list, int32_t i) {
  if (i < -1 || i >= list->total()) return;
  list->selected_index = i;
  if (list->panel) list->panel->notify(list, 0, 0);
  mn_listbox_refresh(list);
}
