// The scroller: arrow buttons, a draggable knob and the list range it shows.
#include "interface/widgets/scroller.h"

#include <algorithm>

#include "engine/input/input.h"
#include "interface/panels/buttons.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/widgets/widget_pack.h"
#include "renderer/draw_interface.h"
#include "engine/module/module_globals.h"

namespace {
// Scrolls a list by arrow buttons or by dragging a knob whose length shows the visible share. The
// range top, visible and total is the shared state: mn_scroller_set_range stores it silently,
// while both arrows and pointer end in move_to, which limits the new top, notifies the panel and
// marks the track. Drawing derives the knob from that range. The press handling here also serves
// the slider, with each widget keeping its own state bits.
enum : uint32_t { MOUSE_ENTER = 2, MOUSE_LEAVE = 4, LEFT_DOWN = 8, LEFT_UP = 0x10 };
constexpr int32_t ARROW_PRIORITY = 3;
}  // namespace

MN_SCROLLER::MN_SCROLLER(uint8_t id, uint32_t rect_index, int32_t hint_text_id)
    : CONTROL(id, 0, 0, hint_text_id), rect_index(rect_index) {}

void mn_scroller_set_range(MN_SCROLLER* s, int32_t top, int32_t visible, int32_t total) {
  s->top = top;
  s->visible = visible;
  s->total = total;
  // The sum is taken in 64 bits so that it cannot overflow. With visible 5, a top of 8 in 10
  // entries becomes 5; in 3 entries it becomes -2, which the next line raises to 0, so the order
  // matters.
  if (int64_t(s->top) + s->visible > s->total) s->top = s->total - s->visible;
  if (s->top < 0) s->top = 0;
}

bool MN_SCROLLER::track(int32_t out[4]) const {
  const int32_t* r = panel ? panel_rect_at(panel, rect_index) : nullptr;
  if (!r) return false;
  std::copy(r, r + 4, out);
  return true;
}

// The track is painted before the pack is checked, so it can be hit even when no arrows are made.
// Track, up and down arrow use three consecutive rectangles and ids.
void MN_SCROLLER::attach(intptr_t) {
  const WIDGET_PACK* pack = widget_pack_of(this);
  int32_t t[4];
  if (track(t)) {
    x = t[0];
    y = t[1];
    panel_fill_id_rect(panel, t[0], t[1], t[2] - t[0] + 1, t[3] - t[1] + 1, id);
  }
  // Arrow ids above 255 would wrap onto other controls: no arrows then.
  if (!pack || id > 253) return;
  const RLE_SPRITE* up[2] = {pack_picture(&pack->pack, MENU_SCROLL_UP), pack_picture(&pack->pack, MENU_SCROLL_UP + 1)};
  const RLE_SPRITE* down[2] = {pack_picture(&pack->pack, MENU_SCROLL_DOWN),
                               pack_picture(&pack->pack, MENU_SCROLL_DOWN + 1)};
  up_button = create_pushbutton(panel, uint8_t(id + 1), rect_index + 1, ARROW_PRIORITY, 2, up, up[0], pack->palette,
                                0, 1);
  down_button = create_pushbutton(panel, uint8_t(id + 2), rect_index + 2, ARROW_PRIORITY, 2, down, down[0],
                                  pack->palette, 0, 1);
}

// A list shorter than the view has 0 as its only top. The new top is stored before the
// notification so that a listener reads it, and an unchanged one notifies nobody.
void MN_SCROLLER::move_to(int32_t new_top) {
  const int32_t highest = std::max(0, total - visible);
  new_top = std::clamp(new_top, 0, highest);
  if (new_top == top) return;
  top = new_top;
  panel->notify(this, 0, 0);
  int32_t t[4];
  if (track(t)) control_invalidate_rect(panel, t[0], t[1], t[2], t[3]);
}

int MN_SCROLLER::control_event(uint32_t panel_tag, int32_t control_id, int32_t, int32_t) {
  // Only the arrows of this panel: another panel's control with the same id is not ours.
  if (!panel || panel_tag != window_tag(panel)) return 0;
  // The event counts as handled even at the end of the range, where move_to changes nothing.
  if (control_id == id + 1) {
    move_to(top - 1);
    return 1;
  }
  if (control_id == id + 2) {
    move_to(top + 1);
    return 1;
  }
  return 0;
}

bool widget_press_mouse(CONTROL* control, uint8_t& state, const INPUT_EVENT* event) {
  PANEL* panel = control->panel;
  switch (event->code) {
    case MOUSE_ENTER: state |= WIDGET_HOVER; break;
    case MOUSE_LEAVE: state &= uint8_t(~WIDGET_HOVER); break;
    case LEFT_DOWN:
      state |= WIDGET_HOVER | WIDGET_PRESSED;
      panel_capture_control(panel, control, 0);
      break;
    case LEFT_UP:
      state &= uint8_t(~WIDGET_PRESSED);
      // A release counts only if this control holds the capture, meaning the press began here.
      // Released elsewhere, the capture still ends but there is no click.
      if (panel->captured_child == control) {
        panel_release_control(panel, 0);
        if (state & WIDGET_HOVER) {
          play_click_sound();
          return true;
        }
      }
      break;
    default: break;
  }
  return false;
}

void MN_SCROLLER::mouse(const INPUT_EVENT* event) {
  widget_press_mouse(this, state, event);
  // Both bits are needed: dragging off the widget stops the scrolling, and coming back while still
  // pressed resumes it.
  if (state == (WIDGET_HOVER | WIDGET_PRESSED)) follow(event->y);
}

void MN_SCROLLER::follow(int32_t pointer_y) {
  int32_t t[4];
  if (!track(t)) return;
  const int32_t height = t[3] - t[1] + 1;
  if (height <= 0) return;   // a track of no rows from data: the knob stays
  // Puts the middle of the view at the pointer. At 25 rows down a 100-row track, with total 40 and
  // visible 10, this is 10 - 5 = 5; move_to limits the result.
  move_to(int32_t(int64_t(pointer_y - t[1]) * total / height) - visible / 2);
}

void MN_SCROLLER::draw() {
  widget_trace("MN_SCROLLER::Redraw(0)\n");
  int32_t t[4];
  const RLE_SPRITE* knob = widget_picture(this, MENU_SCROLL_KNOB);
  const WIDGET_PACK* pack = widget_pack_of(this);
  if (knob && pack && track(t) && !panel_clip_empty(panel) && g_draw_interface) {
    const int32_t height = t[3] - t[1] + 1;
    int32_t y1 = t[1], y2 = t[1];
    // With height 100, total 40, top 10 and visible 10, the knob runs from 25 to 50 below the
    // track's top.
    if (total > 0) {
      y1 = t[1] + int32_t(int64_t(top) * height / total);
      y2 = t[1] + int32_t(int64_t(std::min(top + visible, total)) * height / total);
    }
    const int32_t mid = (y1 + y2) / 2;
    const BLIT_TARGET saved = panel->target;
    // One picture makes a knob of varying length: the upper half is drawn from y1 and cut at the
    // middle, the lower half is aligned to end at y2.
    panel->target.clip_bottom = std::min(saved.clip_bottom, mid);
    if (!panel_clip_empty(panel)) g_draw_interface->op.blit_sprite_to(t[0], y1, knob, pack->palette, &panel->target);
    // The second half must start from the saved clip, or the first half's bottom limit would cut
    // it away.
    panel->target = saved;
    panel->target.clip_top = std::max(saved.clip_top, mid);
    if (!panel_clip_empty(panel))
      g_draw_interface->op.blit_sprite_to(t[0], y2 - knob->height - knob->dy + 1, knob, pack->palette, &panel->target);
    panel->target = saved;
  }
  widget_trace("MN_SCROLLER::Redraw(1)\n");
}
