// The one-line upper-case edit box of the save page.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/input/input.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/widgets/widget_pack.h"

namespace {

enum : uint32_t { LEFT_DOWN = 8 };
constexpr uint32_t CARET_PERIOD_MS = 300;
constexpr uint8_t KEY_BACKSPACE = 8, KEY_ENTER = 13;

// Lower-case letters are missing because key() raises them before asking.
bool accepted(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-' || c == '!';
}

}  // namespace

// The clamp bounds what key() and mn_editbox_set_text() write into text, as both check against
// maximum_length.
MN_EDITBOX::MN_EDITBOX(uint8_t id, int32_t maximum_length, const FONT* font, const uint16_t* colours)
    : CONTROL(id, 0, 0, 0), rect_index(id), maximum_length(std::clamp(maximum_length, 0, MN_EDIT_MAX_LENGTH)),
      font(font), colours(colours) {}

void MN_EDITBOX::mark() {
  const int32_t* r = panel ? panel_rect_at(panel, rect_index) : nullptr;
  if (r) control_invalidate_rect(panel, r[0], r[1], r[2], r[3]);
}

void MN_EDITBOX::attach(intptr_t) {
  const int32_t* r = panel ? panel_rect_at(panel, rect_index) : nullptr;
  if (!r) return;
  x = r[0];
  y = r[1];
  panel_fill_id_rect(panel, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, id);
}

// A press while already editing is ignored, so the panel's capture is taken once per edit and
// end_editing() releases it once.
void MN_EDITBOX::mouse(const INPUT_EVENT* event) {
  if (event->code != LEFT_DOWN || editing) return;
  play_click_sound();
  panel_capture_control(panel, this, 0);
  editing = 1;
  mark();
}

// The clock's 300 ms slices alternate between phase 0 (caret shown) and 1 (hidden): at 900 ms,
// slice 3 gives phase 1. A repaint is asked for just when the phase flips.
void MN_EDITBOX::tick(int, int) {
  if (!editing) return;
  const uint32_t phase = (net_clock() / CARET_PERIOD_MS) & 1;
  if (phase == caret_phase) return;
  caret_phase = phase;
  mark();
}

// Capture is released only if this box still holds it, so another control's capture is left alone.
// Also called on a box that is not being edited, where it merely resets the caret and repaints.
void MN_EDITBOX::end_editing() {
  if (editing && panel && panel->captured_child == this) panel_release_control(panel, 0);
  editing = 0;
  caret_phase = 0;
  mark();
}

int MN_EDITBOX::key(const INPUT_EVENT* event) {
  if (!editing || event->code >= INPUT_KEY_DOWN) return 1;
  uint8_t c = uint8_t(event->code);
  if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
  const size_t length = std::strlen(text);
  if (c == KEY_BACKSPACE) {
    if (length) {
      text[length - 1] = 0;
      mark();
    }
  } else if (c == KEY_ENTER) {
    // Editing ends before the panel is told, so its handler finds the capture released and the
    // text final.
    end_editing();
    panel->notify(this, 0, 0);
  } else if (accepted(c) && int32_t(length) < maximum_length) {
    // With a maximum of 8 and 7 characters typed, the eighth goes to text[7] and the terminator to
    // text[8].
    text[length] = char(c);
    text[length + 1] = 0;
    mark();
  }
  return 1;
}

void MN_EDITBOX::draw() {
  const int32_t* r = panel ? panel_rect_at(panel, rect_index) : nullptr;
  const FONT* measure = widget_font(this);
  if (!r || !font || !measure || panel_clip_empty(panel)) return;
  // Measured with the caret so that the text does not move while it blinks.
  char shown[MN_EDIT_TEXT_SIZE + 1];
  const size_t length = strnlen(text, MN_EDIT_TEXT_SIZE - 1);
  std::memcpy(shown, text, length);
  shown[length] = '|';
  shown[length + 1] = 0;
  int32_t box[4];
  font_text_box(0, 0, shown, measure, box, FONT_ALIGN_LEFT, 2);
  // Centres the measured box; subtracting box[0] cancels its own offset. In a rectangle from 100
  // to 199, a box from 2 to 41 gives 100 + 30 - 2 = 128, so the box starts at 130.
  const int32_t px = r[0] + ((r[2] - r[0] + 1) - (box[2] - box[0] + 1)) / 2 - box[0];
  const int32_t py = r[1] + ((r[3] - r[1] + 1) - (box[3] - box[1] + 1)) / 2 - box[1];
  if (!editing || caret_phase == 0) shown[std::strlen(shown) - 1] = 0;
  const PANEL_CLIP_SCOPE clip(panel, r[0], r[1], r[2], r[3]);
  if (!clip.empty()) panel_draw_text(panel, px, py, shown, font, colours, FONT_ALIGN_LEFT, 2);
}

// Text that is too long is refused whole, leaving the box unchanged. Success ends any editing
// without notifying the panel.
int mn_editbox_set_text(MN_EDITBOX* box, const char* text) {
  if (!text || int32_t(std::strlen(text)) > box->maximum_length) return 0;
  std::memcpy(box->text, text, std::strlen(text) + 1);
  box->end_editing();
  return 1;
}
