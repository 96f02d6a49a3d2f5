// The slider: a value from 0 to its maximum set by dragging the knob along the track,
// reported once it has rested for the report delay, or at the release.
#include <algorithm>

#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/widgets/scroller.h"
#include "interface/widgets/widget_pack.h"
#include "renderer/draw_interface.h"

namespace {
// Turns a pointer position on a horizontal track into a value and reports it to the panel with a
// delay. Mouse events change value and redraw at once, and stamp changed_at; the report follows
// from tick after the rest time, or straight from a release over the widget. Detaching sends the
// value once more, marked as final. The constructor stores only the outer rectangle, so attach has
// to fit track and hit_area to the pictures before the other methods use them.
enum : uint32_t { MOUSE_ENTER = 2, MOUSE_LEAVE = 4, LEFT_DOWN = 8, LEFT_UP = 0x10 };

// A missing picture measures 0, so the layout still works without it.
int32_t box_width(const RLE_SPRITE* p) { return p ? int32_t(p->width_m1) + 1 : 0; }
int32_t box_height(const RLE_SPRITE* p) { return p ? int32_t(p->height) : 0; }

void blit(PANEL* panel, int32_t x, int32_t y, const RLE_SPRITE* picture, const uint16_t* palette) {
  if (picture && !panel_clip_empty(panel) && g_draw_interface)
    g_draw_interface->op.blit_sprite_to(x, y, picture, palette, &panel->target);
}
}  // namespace

MN_SLIDER::MN_SLIDER(uint8_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     const MN_SLIDER_SETTINGS& settings, int32_t hint_text_id)
    : CONTROL(id, x, y, hint_text_id), maximum(settings.maximum), value(settings.value),
      report_delay(settings.report_delay), track{x, y, x + width - 1, y + height - 1}, hit_area{x, y, x + width - 1,
                                                                                                 y + height - 1} {}

// Works in place on the constructor's rectangle; running it again would trim the ends a second
// time.
void MN_SLIDER::attach(intptr_t) {
  const RLE_SPRITE* left = widget_picture(this, MENU_SLIDER_LEFT);
  const RLE_SPRITE* right = widget_picture(this, MENU_SLIDER_RIGHT);
  const RLE_SPRITE* knob = widget_picture(this, MENU_SLIDER_KNOB);
  const int32_t height = box_height(left);
  // The left end's height sets the track's, centred in the rectangle: 20 rows in 30 start 5 down
  // and end at row 24.
  track[1] += (track[3] - track[1] + 1 - height) / 2;
  track[3] = track[1] + height - 1;
  track[0] += box_width(left);
  track[2] -= box_width(right);
  // Adds the ends back, so a press on them counts too and clamps to 0 or the maximum.
  hit_area[0] = track[0] - box_width(left);
  hit_area[2] = track[2] + box_width(right);
  // The rows follow the knob, not the track: a knob of 25 on a track of 20 starts (25 - 1 - 20) /
  // 2 = 2 rows above it.
  hit_area[1] = track[1] - (box_height(knob) - 1 - height) / 2;
  hit_area[3] = hit_area[1] + box_height(knob) - 1;
  if (panel)
    panel_fill_id_rect(panel, hit_area[0], hit_area[1], hit_area[2] - hit_area[0] + 1, hit_area[3] - hit_area[1] + 1,
                       id);
}

// Sent even when nothing is pending; the last argument of 1 tells it from the 0 of an ordinary
// report.
void MN_SLIDER::detach() {
  if (panel) panel->notify(this, value, 1);
}

void MN_SLIDER::report() {
  // Cleared first, so the same change is not reported again by the next tick.
  changed_at = 0;
  panel->notify(this, value, 0);
}

void MN_SLIDER::tick(int, int) {
  // Each move restarts the wait. The unsigned difference stays right when the clock wraps, and a
  // negative delay counts as 0.
  if (changed_at && net_clock() - changed_at > uint32_t(std::max(report_delay, 0))) report();
}

void MN_SLIDER::mouse(const INPUT_EVENT* event) {
  if (!enabled) return;
  // The press handler comes first in the condition because it must see each event to keep state
  // current. After a release off the widget, changed_at stays set and tick reports later.
  if (widget_press_mouse(this, state, event) && changed_at) report();
  // Hover is not required here, so a drag goes on outside the widget, with the fraction clamped to
  // the ends.
  if (!(state & WIDGET_PRESSED)) return;
  // A track without width or a maximum below 1 (from data) gives no value to move to.
  if (inner_width() <= 0 || maximum < 1) return;
  // In double: maximum x f + 0.5 stays within the int range for every maximum.
  const double f = std::clamp(double(event->x - track[0]) / double(inner_width()), 0.0, 1.0);
  // Rounds to the nearest value: with maximum 10 and 100 pixels, pixel 37 gives 3.7 + 0.5, so 4,
  // and pixel 34 gives 3.
  const int32_t moved = int32_t(double(maximum) * f + 0.5);
  if (moved == value) return;
  value = moved;
  control_invalidate_rect(panel, hit_area[0], hit_area[1], hit_area[2], hit_area[3]);
  // A clock reading of 0 would look like nothing pending, so it is stored as 1.
  changed_at = std::max(net_clock(), 1u);
}

void MN_SLIDER::draw() {
  widget_trace("MN_SLIDER::Redraw(0)\n");
  const WIDGET_PACK* pack = widget_pack_of(this);
  if (!pack || !panel || panel_clip_empty(panel)) {
    widget_trace("MN_SLIDER::Redraw(1)\n");
    return;
  }
  const RLE_SPRITE* left = pack_picture(&pack->pack, MENU_SLIDER_LEFT);
  const RLE_SPRITE* right = pack_picture(&pack->pack, MENU_SLIDER_RIGHT);
  const RLE_SPRITE* middle = pack_picture(&pack->pack, MENU_SLIDER_MIDDLE);
  const RLE_SPRITE* knob = pack_picture(&pack->pack, MENU_SLIDER_KNOB);
  widget_trace("MN_SLIDER::Redraw(0.01)\n");
  // The end pictures' boxes end at and start beside the inner track.
  if (left) blit(panel, track[0] - box_width(left) - left->dx, track[1] - left->dy, left, pack->palette);
  widget_trace("MN_SLIDER::Redraw(0.02)\n");
  if (right) blit(panel, track[2] + 1 - right->dx, track[1] - right->dy, right, pack->palette);
  widget_trace("MN_SLIDER::Redraw(0.03)\n");
  const BLIT_TARGET saved = panel->target;
  widget_trace("MN_SLIDER::Redraw(0.04)\n");
  // The middle picture is drawn once from the track's left end and cut to the track. Taking the
  // tighter of both limits keeps it inside the panel's own clip as well.
  panel->target.clip_left = std::max(saved.clip_left, track[0]);
  panel->target.clip_right = std::min(saved.clip_right, track[2]);
  panel->target.clip_top = std::max(saved.clip_top, track[1]);
  panel->target.clip_bottom = std::min(saved.clip_bottom, track[3]);
  widget_trace("MN_SLIDER::Redraw(0.05)\n");
  widget_trace("MN_SLIDER::Redraw(0.06)\n");
  widget_trace("0.07## wa=(%d,%d,%d,%d),menu->Dsk.Clip=(%d,%d,%d,%d),i=%d\n", track[0], track[1], inner_width(),
               track[3] - track[1] + 1, saved.clip_left, saved.clip_top, saved.clip_right - saved.clip_left + 1,
               saved.clip_bottom - saved.clip_top + 1, track[0]);
  if (middle) blit(panel, track[0] - middle->dx, track[1] - middle->dy, middle, pack->palette);
  // Restored before the knob, which may be taller than the track and reaches past its ends by
  // about half its width.
  panel->target = saved;
  widget_trace("MN_SLIDER::Redraw(0.08)\n");
  if (knob) {
    // Without a usable track or maximum the knob sits at the track's start.
    int32_t offset = 0;
    // Value 5 of 10 on 100 pixels gives 50, and a knob 15 wide then starts at 50 - 7 = 43. The
    // 64-bit product avoids overflow for large values.
    if (inner_width() > 0 && maximum >= 1) offset = int32_t(int64_t(value) * inner_width() / maximum);
    blit(panel, track[0] + offset - box_width(knob) / 2 - knob->dx, hit_area[1] - knob->dy, knob, pack->palette);
  }
  widget_trace("MN_SLIDER::Redraw(0.09)\n");
  widget_trace("MN_SLIDER::Redraw(1)\n");
}
