// List boxes: rows over a string list with a linked scroller, and the briefing list
// that shows the mission description word-wrapped.
#pragma once
#include <cstddef>
#include <cstdint>

#include "interface/panels/control.h"

struct FONT;
class MN_LISTBOX;
class MN_SCROLLER;

// A growable array of heap strings.
struct MN_SLIST {
  char** strings = nullptr;   // "mn_slist", capacity entries, the first count used
  int32_t count = 0;
  int32_t capacity = 0;
};

void mn_slist_init(MN_SLIST* list);
void mn_slist_clear(MN_SLIST* list);
// Appends a copy; 0 when memory runs out (the list unchanged).
int mn_slist_add(MN_SLIST* list, const char* text);
// Clears the list, then takes the other's strings, leaving the other empty.
void mn_slist_take(MN_SLIST* list, MN_SLIST* other);

// One visible row of a list box; its rectangle index is its id.
class MN_LISTITEM : public CONTROL {
 public:
  MN_LISTITEM(uint8_t id, const FONT* font, const uint16_t* normal_colours, const uint16_t* selected_colours);
  void delete_control(int flags) override;
  void attach(intptr_t attach_value) override;
  void draw() override;
  void mouse(const INPUT_EVENT* event) override;   // a press notifies (item, already selected, 0)

  const char* text = "";            // a string of the list's, never owned
  const FONT* font;
  const uint16_t* normal_colours;
  const uint16_t* selected_colours;
  uint8_t selected = 0;
  MN_LISTBOX* list = nullptr;       // unlinked from either side when one ends first
  int32_t row = 0;
};

class MN_LISTBOX : public CONTROL {
 public:
  // Rows take the ids and rectangles id + 1 .. id + row count; the list's own
  // rectangle (index id) covers them.
  MN_LISTBOX(uint8_t id, int32_t row_count, uint8_t scroller_id, int32_t hint_text_id);
  void delete_control(int flags) override;
  void attach(intptr_t attach_value) override;   // makes the rows
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;

  // The linked scroller among the panel's children, or null: the list then shows its
  // strings from the first.
  MN_SCROLLER* scroller() const;
  int32_t top() const;
  int32_t total() const;
  void unlink_rows();

  int32_t row_count;
  uint8_t scroller_id;
  int32_t selected_index = -1;
  MN_LISTITEM** rows = nullptr;   // "mn_lb_rows"; an entry is null where no row was made
  MN_SLIST strings;
};

// Shows the strings from the scroller's top, marks the selected one, redraws the list.
void mn_listbox_refresh(MN_LISTBOX* list);
// Selects -1 (none) up to the last entry, notifies (list, 0, 0) and refreshes.
void mn_listbox_select(MN_LISTBOX* list, int32_t i);

// The mission briefing: XCHNG\TOGAME\mis_desc up to its first '#', word-wrapped at
// attach into the width of its first row.
class MN_BRIEFING : public MN_LISTBOX {
 public:
  MN_BRIEFING(uint8_t id, int32_t row_count, uint8_t scroller_id, int32_t hint_text_id);
  void delete_control(int flags) override;
  void attach(intptr_t attach_value) override;
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;

  char* text = nullptr;   // "mn_brief_text" while it waits to be wrapped
};

// The briefing's text from the description's bytes: cut at the first '#' (and at a
// NUL byte); a heap string ("mn_brief_text"), null when memory runs out.
char* briefing_text_from_bytes(const uint8_t* data, size_t size);
// A briefing's limits: characters of a word (a longer one goes on as the next word) and
// of a line, and lines (the rest of the description is not shown).
constexpr size_t BRIEFING_WORD_MAX = 99;
constexpr size_t BRIEFING_LINE_MAX = 255;
constexpr int32_t BRIEFING_LINES_MAX = 4096;
// Wraps text into lines no wider than width in font (spacing 2; without a font a
// character measures one pixel), appended to out. Words are runs of bytes above the
// blank, upper-cased; a word wider than the line gets a line of its own. One newline
// joins lines; a newline after a newline (blanks between) ends the line, an empty one
// when nothing was collected. At most BRIEFING_LINES_MAX lines are added.
void briefing_wrap(const char* text, const FONT* font, int32_t width, MN_SLIST* out);
