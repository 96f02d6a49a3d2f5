// Picture buttons, push and check buttons.
#include "interface/panels/buttons.h"

#include <cassert>
#include <cstring>

#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "renderer/draw_interface.h"

namespace {

// Turns mouse and key events into button states, pictures and click reports. A push button keeps
// its state in bits and chooses its picture from them, and set_picture marks the areas the panel
// must redraw. It captures the panel's input while pressed and notifies the panel when the press
// ends on it. A check button notifies on the press itself and leaves the picture to its owner.
// Events need a button already added to a panel, since the handlers report through it.
enum : uint32_t { MOUSE_ENTER = 2, MOUSE_LEAVE = 4, LEFT_DOWN = 8, LEFT_UP = 0x10 };

// A picture's box at (x, y), whole width (width word + 1 columns), in panel pixels.
void mark_picture(PANEL* panel, const RLE_SPRITE* p, int32_t x, int32_t y) {
  if (!panel || !p) return;
  const int32_t l = x + p->dx, t = y + p->dy;
  control_invalidate_rect(panel, l, t, l + p->width_m1, t + p->height - 1);
}

bool is_key(const INPUT_EVENT* event, int32_t hotkey) {
  // Codes below INPUT_KEY_DOWN fail first, so a smaller code whose low byte equals the hotkey does
  // not match. A hotkey outside 0 to 255, such as -1, matches no key.
  return event->code >= INPUT_KEY_DOWN && hotkey >= 0 && hotkey <= 255 && int32_t(event->code & 255) == hotkey;
}

}  // namespace

PICTURE_BUTTON::PICTURE_BUTTON(uint8_t id, int32_t x, int32_t y, int32_t picture_count,
                               const RLE_SPRITE* const* source, const uint16_t* palette, int32_t hotkey,
                               int32_t hint_text_id)
    : CONTROL(id, x, y, hint_text_id), picture_count(0), pictures(nullptr), palette(palette), hotkey(hotkey) {
  if (picture_count > 0 && source) {
    pictures = static_cast<const RLE_SPRITE**>(mem_alloc(sizeof(RLE_SPRITE*) * size_t(picture_count), "butt.picarr"));
    if (pictures) {
      // Copies the array of pointers, not the pictures: the caller may drop its array, but the
      // pictures and the palette must outlive the button.
      std::memcpy(pictures, source, sizeof(RLE_SPRITE*) * size_t(picture_count));
      this->picture_count = picture_count;
    }
  }
}

void PICTURE_BUTTON::delete_control(int flags) {
  mem_free(pictures);
  pictures = nullptr;
  picture_count = 0;
  CONTROL::delete_control(flags);
}

void PICTURE_BUTTON::attach(intptr_t mask_picture) {
  const RLE_SPRITE* shape = reinterpret_cast<const RLE_SPRITE*>(mask_picture);
  if (panel && panel->mask && shape && g_draw_interface && g_draw_interface->op.blit_sprite_mask_to) {
    // A redraw may have left the clip on a few cells; the hit shape needs the whole panel, given
    // here in screen coordinates.
    panel_set_clip(panel, panel->left, panel->top, panel->right, panel->bottom);
    g_draw_interface->op.blit_sprite_mask_to(x, y, shape, id, &panel->target, panel->mask);
  }
  set_picture(0);
}

void PICTURE_BUTTON::detach() {
  if (panel) panel_mask_replace_id(panel, id, 0);
  set_picture(PICTURE_NONE);
}

void PICTURE_BUTTON::draw() {
  assert((pictures || picture_count == 0) && "a picture path of a button without pictures");
  if (picture_index >= picture_count || !panel || panel_clip_empty(panel) || !g_draw_interface) return;
  if (const RLE_SPRITE* p = pictures[picture_index]) g_draw_interface->op.blit_sprite_to(x, y, p, palette, &panel->target);
}

int PICTURE_BUTTON::cursor_at(int, int, CURSOR_REQUEST* request) {
  *request = CURSOR_REQUEST{0, 1, 0};
  return 1;
}

void PICTURE_BUTTON::set_picture(int32_t i) {
  assert((pictures || picture_count == 0) && "a picture path of a button without pictures");
  if (i == picture_index) return;
  // Both boxes are marked because pictures may differ in size and offset; marking the new one
  // alone could leave parts of the old one visible.
  if (picture_index < picture_count) mark_picture(panel, pictures[picture_index], x, y);
  picture_index = uint8_t(i);
  if (picture_index < picture_count) mark_picture(panel, pictures[picture_index], x, y);
}

// Push buttons.

void PUSH_BUTTON::choose_picture() {
  // Pressed wins over hover: with three looks, pressed and hovered gives picture 1 and hovered
  // alone gives 2. With two looks hover does not show, so hovered alone gives 0.
  const bool down = state & (BUTTON_PRESSED | BUTTON_HOTKEY);
  const int32_t count = looks();
  if (count >= 3)
    set_picture(down ? 1 : (state & BUTTON_HOVER) ? 2 : 0);
  else if (count == 2)
    set_picture(down ? 1 : 0);
  else
    set_picture(0);
}

void PUSH_BUTTON::reset() {
  state = 0;
  choose_picture();
}

void PUSH_BUTTON::mouse(const INPUT_EVENT* event) {
  switch (event->code) {
    case MOUSE_ENTER:
      state |= BUTTON_HOVER;
      // The pointer came in with the left button held while the hotkey is down: the mouse takes
      // over the press, and releasing the key then no longer notifies.
      if (g_left_button && (state & BUTTON_HOTKEY)) {
        state |= BUTTON_PRESSED;
        panel_capture_control(panel, this, 0);
      }
      break;
    case MOUSE_LEAVE:
      state &= uint8_t(~BUTTON_HOVER);
      break;
    case LEFT_DOWN:
      state |= BUTTON_PRESSED | BUTTON_HOVER;
      panel_capture_control(panel, this, 0);
      break;
    case LEFT_UP:
      state &= uint8_t(~BUTTON_PRESSED);
      // Without the capture the press did not begin here or was cancelled, so nothing is reported.
      // Releasing runs on_release, which clears the pressed and hotkey bits but keeps hover, so
      // the test below still holds.
      if (panel->captured_child == this) {
        panel_release_control(panel, 0);
        if (state & BUTTON_HOVER) {
          play_click_sound();
          panel->notify(this, 0, 0);
        }
      }
      break;
    default:
      break;
  }
  choose_picture();
}

int PUSH_BUTTON::key(const INPUT_EVENT* event) {
  if (!is_key(event, hotkey)) return 0;
  if (event->code & INPUT_KEY_DOWN) {
    state |= BUTTON_HOTKEY;
    panel_capture_control(panel, this, 0);
  } else if (state & BUTTON_HOTKEY) {
    state &= uint8_t(~BUTTON_HOTKEY);
    if (!(state & BUTTON_PRESSED)) {
      panel_release_control(panel, 0);
      panel->notify(this, 0, 0);
    }
  }
  choose_picture();
  return 1;
}

// Losing the capture cancels a half-made click without a notification. Hover stays, as it follows
// the enter and leave events.
void PUSH_BUTTON::on_release(CONTROL*) {
  state &= uint8_t(~(BUTTON_PRESSED | BUTTON_HOTKEY));
  choose_picture();
}

// Check buttons: the owner sets the picture.

void CHECK_BUTTON::reset() { state = 0; }

void CHECK_BUTTON::mouse(const INPUT_EVENT* event) {
  if (event->code != LEFT_DOWN) return;
  play_click_sound();
  panel->notify(this, 0, 0);
}

int CHECK_BUTTON::key(const INPUT_EVENT* event) {
  if (!is_key(event, hotkey)) return 0;
  if (event->code & INPUT_KEY_DOWN) {
    if (state & BUTTON_HOTKEY) return 1;   // key repeat
    state |= BUTTON_HOTKEY;
    play_click_sound();
    panel->notify(this, 0, 0);
  } else {
    state &= uint8_t(~BUTTON_HOTKEY);
  }
  return 1;
}
