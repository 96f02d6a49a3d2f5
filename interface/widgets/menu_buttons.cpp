// Text buttons, check boxes and images of the menus.
#include <cassert>
#include <cstring>

#include "engine/input/input.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/font.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/widgets/menu_widgets.h"
#include "renderer/draw_interface.h"

namespace {

// Draws and drives a text push button, a four-picture check box and a plain image on a panel. The
// two buttons paint their boxes into the panel's id mask at attach, while the image only looks up
// its corner there and stays out of the mask. A button's look lives in picture_index: set_picture
// changes it and the later draw reads it. For the check box that index is also the value, so mouse
// and hotkey both go through toggle, which flips it and then notifies the panel.
enum : uint32_t { LEFT_DOWN = 8 };
constexpr int32_t TEXT_SPACING = 2;
constexpr int32_t MN_CBUTTON_PICTURES = 4;

// A null text is copied as an empty string, so a null result means only that memory ran out. The
// caller owns the copy.
char* copy_text(const char* text, const char* tag) {
  const size_t n = std::strlen(text ? text : "") + 1;
  char* copy = static_cast<char*>(mem_alloc(n, "%s", tag));
  if (copy) std::memcpy(copy, text ? text : "", n);
  return copy;
}

// Corners are inclusive: equal corners are one pixel, and only a right or bottom below its
// opposite is empty.
bool empty_box(const int32_t b[4]) { return b[2] < b[0] || b[3] < b[1]; }

}  // namespace

// Text buttons.

MN_PBUTTON::MN_PBUTTON(uint8_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* text,
                       int32_t alignment, const FONT* font, const uint16_t* normal_colours,
                       const uint16_t* active_colours, int32_t hotkey, int32_t hint_text_id)
    : PUSH_BUTTON(id, x, y, 0, nullptr, nullptr, hotkey, hint_text_id), text(copy_text(text, "mn_pbut_text")),
      font(font), normal_colours(normal_colours), active_colours(active_colours) {
  int32_t box[4];
  font_text_box(0, 0, this->text ? this->text : "", font, box, FONT_ALIGN_LEFT, TEXT_SPACING);
  // An empty measurement becomes width and height 0, and shifting it below keeps it empty, so
  // later checks still recognise it.
  if (empty_box(box)) box[0] = box[1] = 0, box[2] = box[3] = -1;
  const int32_t w = box[2] - box[0] + 1, h = box[3] - box[1] + 1;
  // The measured box need not start at 0, so its own offset is taken out. With x 100, width 100
  // and a box from 1 to 40, w is 40 and dx is 100 + 30 - 1 = 129; the text then covers 130 to 169.
  int32_t dx = x + (width - w) / 2 - box[0];
  if (alignment < 0) dx = x - box[0];
  if (alignment > 0) dx = x + width - 1 - box[2];
  const int32_t dy = y + (height - h) / 2 - box[1];
  text_box[0] = box[0] + dx;
  text_box[1] = box[1] + dy;
  text_box[2] = box[2] + dx;
  text_box[3] = box[3] + dy;
  // From here x and y are the text's drawing origin, not the rectangle's corner that was passed
  // in; draw relies on this.
  this->x = dx;
  this->y = dy;
}

void MN_PBUTTON::delete_control(int flags) {
  mem_free(text);
  text = nullptr;
  PUSH_BUTTON::delete_control(flags);
}

void MN_PBUTTON::attach(intptr_t) {
  if (panel && !empty_box(text_box))
    panel_fill_id_rect(panel, text_box[0], text_box[1], text_box[2] - text_box[0] + 1, text_box[3] - text_box[1] + 1,
                       id);
  set_picture(0);
}

// An index of MN_PBUTTON_LOOKS or more shows nothing, so the area is marked only for a visible
// look, once for the one left and once for the one entered.
void MN_PBUTTON::set_picture(int32_t i) {
  if (i == picture_index) return;
  const bool mark = panel && !empty_box(text_box);
  if (mark && picture_index < MN_PBUTTON_LOOKS)
    control_invalidate_rect(panel, text_box[0], text_box[1], text_box[2], text_box[3]);
  picture_index = uint8_t(i);
  if (mark && picture_index < MN_PBUTTON_LOOKS)
    control_invalidate_rect(panel, text_box[0], text_box[1], text_box[2], text_box[3]);
}

void MN_PBUTTON::draw() {
  if (!panel || picture_index >= MN_PBUTTON_LOOKS || !text) return;
  // The pressed look moves the text one pixel right and down. Looks 1 and 2 share the active
  // colours, so this shift is what tells them apart.
  const int32_t s = picture_index == 1 ? 1 : 0;
  panel_draw_text(panel, x + s, y + s, text, font, picture_index ? active_colours : normal_colours, FONT_ALIGN_LEFT,
                  TEXT_SPACING);
}

int32_t MN_PBUTTON::looks() const { return MN_PBUTTON_LOOKS; }

void MN_PBUTTON::mouse(const INPUT_EVENT* event) {
  if (enabled) PUSH_BUTTON::mouse(event);
}

// Check boxes.

MN_CBUTTON::MN_CBUTTON(uint8_t id, int32_t x, int32_t y, int32_t enabled, int32_t value,
                       const RLE_SPRITE* const* pictures, const uint16_t* palette, int32_t hotkey,
                       int32_t hint_text_id)
    : PICTURE_BUTTON(id, x, y, MN_CBUTTON_PICTURES, pictures, palette, hotkey, hint_text_id) {
  // Enabled and on gives 2 + 1 = 3; disabled and on gives 1, so a disabled box keeps its value.
  picture_index = uint8_t((enabled ? 2 : 0) + (value ? 1 : 0));
}

void MN_CBUTTON::attach(intptr_t) {
  // The whole box of picture 0 is the hit area, not only its opaque pixels.
  const RLE_SPRITE* p = picture_count > 0 ? pictures[0] : nullptr;
  if (!panel || !p) return;
  // The mask call takes a width and height, the redraw call inclusive corners, hence the + 1 in
  // one and the - 1 in the other.
  panel_fill_id_rect(panel, x + p->dx, y + p->dy, int32_t(p->width_m1) + 1, p->height, id);
  control_invalidate_rect(panel, x + p->dx, y + p->dy, x + p->dx + p->width_m1, y + p->dy + p->height - 1);
}

// Forgets a held hotkey but leaves picture_index alone, since resetting that would lose the value.
void MN_CBUTTON::reset() { state = 0; }

void MN_CBUTTON::toggle() {
  play_click_sound();
  // Flipping bit 0 swaps 2 and 3 and leaves the enabled bit as it was. The change comes before the
  // notification so that a listener calling is_on sees the new value. The panel must be set.
  set_picture(picture_index ^ 1);
  panel->notify(this, 0, 0);
}

void MN_CBUTTON::mouse(const INPUT_EVENT* event) {
  if (event->code == LEFT_DOWN && is_enabled()) toggle();
}

int MN_CBUTTON::key(const INPUT_EVENT* event) {
  // The low byte of the code is the key, so a hotkey outside 0 to 255 can match none. Returning 0
  // leaves the event unhandled.
  if (!is_enabled() || event->code < INPUT_KEY_DOWN || hotkey < 0 || hotkey > 255 ||
      int32_t(event->code & 255) != hotkey)
    return 0;
  if (event->code & INPUT_KEY_DOWN) {
    if (state & BUTTON_HOTKEY) return 1;   // key repeat
    // Held until the release, so one long press toggles once however often the key repeats.
    state |= BUTTON_HOTKEY;
    toggle();
  } else {
    state &= uint8_t(~BUTTON_HOTKEY);
  }
  return 1;
}

// Images.

MN_IMAGE::MN_IMAGE(uint8_t id, uint32_t rect_index, const RLE_SPRITE* picture, const uint16_t* palette,
                   int32_t hint_text_id)
    : CONTROL(id, 0, 0, hint_text_id), rect_index(rect_index), picture(picture), palette(palette) {}

// Without a table entry placed stays false and draw skips the picture.
void MN_IMAGE::attach(intptr_t) {
  const int32_t* r = panel ? panel_rect_at(panel, rect_index) : nullptr;
  if (!r) return;
  x = r[0];
  y = r[1];
  placed = true;
}

void MN_IMAGE::draw() {
  if (placed && picture && panel && !panel_clip_empty(panel) && g_draw_interface)
    g_draw_interface->op.blit_sprite_to(x, y, picture, palette, &panel->target);
}
