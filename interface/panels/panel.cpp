// Panels: creation and destruction, the child list and the capture, drawing into the
// surface, and the routing of mouse, key and control events to the children.
#include "interface/panels/panel.h"

#include <algorithm>
#include <cstring>

#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/font.h"
#include "interface/overlays/overlay.h"
#include "interface/panels/control.h"
#include "interface/windows/compositor.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"

namespace {

// Runs a panel as a window with a 16-bit surface and a mask that holds one control id per pixel.
// Controls are linked by priority and mark what has changed; redraw_dirty paints the marked cells
// into the surface, and blit copies the repainted ones to the screen. Mouse events go to the child
// found in the mask, keys go down the list, and a child holding the capture comes before both.
// Child reports leave as queued input events. panel_create must succeed before any of this works,
// and panel_destroy takes it down in a fixed order.
WINDOW_MANAGER& wm = g_window_manager;

constexpr uint32_t PANEL_REGION_FLAGS = 0x1FF | REGION_OPAQUE;   // 1535
constexpr int32_t REGION_PRIORITY = 32768;
constexpr uint32_t HIT_CODES = 0x1F9;   // every code but the region's own enter and leave

// Mouse event codes.
enum : uint32_t { MOUSE_MOVE = 1, MOUSE_ENTER = 2, MOUSE_LEAVE = 4, LEFT_DOWN = 8, LEFT_UP = 0x10,
                  RIGHT_DOWN = 0x20, RIGHT_UP = 0x40 };

void whole(const PANEL* panel, int32_t rect[4]) { rect_set(rect, panel->left, panel->top, panel->right, panel->bottom); }

// The field bits of the panel's cells are marked when the panel is hidden or the field scrolls,
// and cleared when the panel is shown or the field has been drawn.
void set_field_bits(PANEL* panel, bool on) {
  int32_t r[4];
  whole(panel, r);
  if (on)
    dirty_grid_mark(&wm.screen_grid, r[0], r[1], r[2], r[3], SCREEN_FIELD_BITS);
  else
    dirty_grid_modify(&wm.screen_grid, r, SCREEN_FIELD_BITS, uint8_t(~SCREEN_FIELD_BITS), 0);
}

template <typename OP>
void each_child(PANEL* panel, OP op) {
  for (CONTROL* c = panel->first_child; c;) {
    // The next child is read first because op may delete c, as panel_destroy does. An op must not
    // delete the child that follows.
    CONTROL* next = c->below;
    op(c);
    c = next;
  }
}

// The child whose id is painted at the point, or null.
CONTROL* child_at(PANEL* panel, int x, int y) {
  if (!panel->mask || x < 0 || y < 0 || x >= panel->width() || y >= panel->height()) return nullptr;
  // The mask is stored row by row without padding: in a panel 320 wide, point (5, 2) is byte 645.
  // Id 0 means that no control is there.
  const uint8_t id = panel->mask[size_t(y) * size_t(panel->width()) + size_t(x)];
  return id ? panel_find_control(panel, id) : nullptr;
}

bool inside(const PANEL* panel, int x, int y) { return x >= 0 && y >= 0 && x < panel->width() && y < panel->height(); }

// Works on a copy, so one event can reach a child first as an enter and then under its own code.
void deliver(CONTROL* child, const INPUT_EVENT* event, uint32_t code) {
  INPUT_EVENT copy = *event;
  copy.code = code;
  child->mouse(&copy);
}

void release_clip(PANEL* panel) {
  panel->held_buttons = 0;
  plat_clip_cursor(nullptr);
  if (wm.clip_nesting > 0) --wm.clip_nesting;
}

int own_hint(PANEL* panel, HINT_RECORD* record) {
  return hint_from_text_id(panel, panel->hint_text_id, 0, record);
}

}  // namespace

// Operations.

void PANEL::tick(int ticked, int covered) {
  each_child(this, [&](CONTROL* c) { c->tick(ticked, covered); });
}

void PANEL::redraw_all() {
  int32_t r[4];
  whole(this, r);
  window_redraw_rect(this, r);
}

int PANEL::on_shown() {
  set_field_bits(this, false);
  redraw_all();
  return 1;
}

void PANEL::on_hidden() {
  set_field_bits(this, true);
  redraw_all();
}

void PANEL::mouse(const INPUT_EVENT* event) {
  uint32_t buttons = held_buttons;
  switch (event->code) {
    case LEFT_DOWN: buttons |= 1; break;
    case LEFT_UP: buttons &= ~1u; break;
    case RIGHT_DOWN: buttons |= 2; break;
    case RIGHT_UP: buttons &= ~2u; break;
    default: break;
  }
  // The first button pressed takes the focus and confines the cursor to the panel. If the focus is
  // refused, the event is dropped before any child sees it.
  if (buttons && !held_buttons) {
    if (!focus_set(this)) return;
    held_buttons = buttons;
    // The panel's right and bottom are its last pixels, so the clip rectangle ends one past them.
    const plat_rect clip{left, top, right + 1, bottom + 1};
    plat_clip_cursor(&clip);
    ++wm.clip_nesting;
  } else if (buttons && held_buttons) {
    held_buttons = buttons;
  }
  CONTROL* hit = inside(this, event->x, event->y) ? child_at(this, event->x, event->y) : nullptr;
  const uint32_t code = event->code & HIT_CODES;
  if (CONTROL* c = captured_child) {
    // While a child holds the capture it alone gets events, wherever the pointer is; it still
    // hears of leaving and entering its own area, which a push button needs to tell a click from a
    // cancelled press.
    if (c == hovered_child && hit != c) deliver(c, event, MOUSE_LEAVE);
    if (c != hovered_child && hit == c) deliver(c, event, MOUSE_ENTER);
    hovered_child = hit;
    // The capture is tested again because the enter or leave handler may have given it up or
    // passed it on.
    if (code && captured_child == c) deliver(c, event, code);
  } else {
    if (hovered_child && hit != hovered_child) {
      deliver(hovered_child, event, MOUSE_LEAVE);
      hovered_child = nullptr;
    }
    if (hit) {
      if (hit != hovered_child) {
        hovered_child = hit;
        // Enter comes before the event's own code, so a press arriving as the pointer's first
        // event finds the child already hovered.
        deliver(hit, event, MOUSE_ENTER);
      }
      if (code) deliver(hit, event, code);
    }
  }
  // Runs after the children have had the release, and just when the last button goes up: with both
  // held (3), releasing the right one leaves 1 and the cursor stays confined.
  if (!buttons && held_buttons) {
    release_clip(this);
    focus_drop_if(this);
  }
}

int PANEL::control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) {
  if (!region) return 0;
  for (CONTROL* c = first_child; c; c = c->below)
    if (c->control_event(panel_tag, control_id, notification, value)) return 1;
  return 0;
}

int PANEL::key(const INPUT_EVENT* event) {
  // The holder's answer is final, even 0: no other child is asked. This is how a push button gets
  // the release of its hotkey.
  if (captured_child) return captured_child->key(event);
  for (CONTROL* c = first_child; c; c = c->below)
    if (c->key(event)) return 1;
  return 0;
}

void PANEL::on_capture_lost() {
  // Children are reset rather than sent on_release, so a press in progress ends without a
  // notification.
  each_child(this, [](CONTROL* c) { c->reset(); });
  captured_child = nullptr;
  window_on_capture_lost(this);
}

void PANEL::on_capture() { window_on_capture(this); }

void PANEL::redraw_dirty() {
  if (!surface) return;
  DIRTY_SCAN scan = window_cells_scan(this, WINDOW_REDRAW);
  for (int more = dirty_grid_first_any(&wm.window_grid, &scan); more; more = dirty_grid_next_any(&wm.window_grid, &scan)) {
    // The whole panel is drawn for each marked rectangle, with the clip keeping the painting
    // inside it. Overlays above the panel's z follow, as the redraw has just painted over them.
    panel_set_clip(this, scan.x1, scan.y1, scan.x2, scan.y2);
    draw();
    for (OVERLAY* o = overlay_find_above(z); o;) {
      OVERLAY* next = o->above;
      o->draw_window(this);
      o = next;
    }
    // Tells blit which cells to copy; it scans for this flag, not for WINDOW_REDRAW.
    dirty_grid_mark(&wm.window_grid, scan.x1, scan.y1, scan.x2, scan.y2, WINDOW_REDRAWN);
  }
}

void PANEL::blit() {
  if (!surface) return;
  DIRTY_SCAN scan = window_cells_scan(this, WINDOW_REDRAWN);
  // The scan is in screen coordinates with inclusive ends: with the panel at left 64, columns 80
  // to 95 are copied from surface column 16, 16 wide.
  for (int more = dirty_grid_first_any(&wm.window_grid, &scan); more; more = dirty_grid_next_any(&wm.window_grid, &scan))
    screen_blit_clipped(scan.x1 - left, scan.y1 - top, scan.x2 - scan.x1 + 1, scan.y2 - scan.y1 + 1, left, top, &target);
}

void PANEL::draw_background() {
  panel_fill_rect(this, target.clip_left, target.clip_top, target.clip_right - target.clip_left + 1,
                  target.clip_bottom - target.clip_top + 1, 0);
}

void PANEL::draw() {
  draw_background();
  // Goes from the lowest priority up, so that a control of higher priority is painted over the
  // others.
  for (CONTROL* c = last_child; c;) {
    CONTROL* next = c->above;
    c->draw();
    c = next;
  }
}

void PANEL::field_scrolled(int, int) { set_field_bits(this, true); }

void PANEL::field_drawn() { set_field_bits(this, false); }

int PANEL::cursor_at(int x, int y, CURSOR_REQUEST* request) {
  if (captured_child) {
    *request = CURSOR_REQUEST{0, 0, 0};
    // The zeroed request stands if the child does not fill it in. The capture holder decides the
    // cursor even when the pointer is outside the panel.
    captured_child->cursor_at(x, y, request);
    return 1;
  }
  if (!inside(this, x, y)) return 0;
  *request = CURSOR_REQUEST{0, 0, 0};
  if (CONTROL* c = child_at(this, x, y)) c->cursor_at(x, y, request);
  return 1;
}

int PANEL::hint_at(int x, int y, HINT_RECORD* record) {
  if (captured_child) {
    if (captured_child->hint_at(x, y, record)) return 1;
    // A child without a hint falls back to the panel's own, which is asked for with control id 0.
    return own_hint(this, record);
  }
  if (!inside(this, x, y)) return 0;
  if (CONTROL* c = child_at(this, x, y))
    if (c->hint_at(x, y, record)) return 1;
  return own_hint(this, record);
}

void PANEL::post(int32_t control_id, int32_t notification, int32_t value) {
  // Packs id and notification into one value: id 7 with notification 1 gives 263. The id must stay
  // within 0 to 255 or it would spill into the notification.
  input_event_push(INPUT_ID_CONTROL, window_tag(this), uint32_t(control_id) + 256u * uint32_t(notification), value);
}

void PANEL::notify(CONTROL* control, int32_t notification, int32_t value) { post(control->id, notification, value); }

int PANEL::create(uint32_t tag, const int32_t rect[4], int32_t z_order, int32_t hint, int32_t is_modal) {
  return panel_create(this, tag, rect, z_order, hint, is_modal);
}

void PANEL::destroy() { panel_destroy(this); }

// Life.

int panel_create(PANEL* panel, uint32_t tag, const int32_t rect[4], int32_t z, int32_t hint_text_id, int32_t modal) {
  int32_t cells[4];
  // The panel keeps the aligned rectangle, not the one passed in, and its width and height follow
  // from that.
  rect_align_cells(cells, rect[0], rect[1], rect[2], rect[3]);
  panel->left = cells[0];
  panel->top = cells[1];
  panel->right = cells[2];
  panel->bottom = cells[3];
  const int32_t w = panel->width(), h = panel->height();
  if (w <= 0 || h <= 0) return 0;
  panel->surface = static_cast<uint16_t*>(mem_alloc(size_t(w) * size_t(h) * 2, "solidpic"));
  panel->mask = static_cast<uint8_t*>(mem_alloc(size_t(w) * size_t(h), "solidmsk"));
  // The region is added after both blocks are there, and a null region is the sign of failure
  // below, so the panel must come in with region null.
  if (panel->surface && panel->mask && hot_region_add(panel->left, panel->top, w, h, PANEL_REGION_FLAGS, tag, z + REGION_PRIORITY))
    panel->region = hot_region_find(tag);
  if (!panel->region) {
    // Nothing is shown: a panel without its memory or its region would draw or route nothing.
    mem_free(panel->surface);
    mem_free(panel->mask);
    panel->surface = nullptr;
    panel->mask = nullptr;
    return 0;
  }
  // A zero mask means no control anywhere; this must be done before controls are added, because
  // their attach paints ids into it.
  std::memset(panel->mask, 0, size_t(w) * size_t(h));
  std::memset(panel->surface, 0, size_t(w) * size_t(h) * 2);
  panel->target = BLIT_TARGET{panel->surface, w, 0, 0, w - 1, h - 1};
  panel->modal = modal;
  panel->hint_text_id = hint_text_id;
  return window_show(panel, z);
}

void panel_destroy(PANEL* panel) {
  // Children go first, while the mask and surface still exist, because detaching edits the mask
  // and marks areas. Controls in groups above PANEL_OWNED_GROUP_MAX are not deleted here.
  each_child(panel, [panel](CONTROL* c) {
    if (c->group <= PANEL_OWNED_GROUP_MAX) panel_delete_control(panel, c);
  });
  window_hide(panel);
  mem_free(panel->surface);
  mem_free(panel->mask);
  panel->surface = nullptr;
  panel->mask = nullptr;
  // With the surface null and the target empty, panel_clip_empty is true and later drawing calls
  // do nothing.
  panel->target = BLIT_TARGET{};
  if (panel->region) hot_region_remove(panel->region->id);
  panel->region = nullptr;
}

// Children.

CONTROL* panel_add_control(PANEL* panel, CONTROL* control, int32_t group, int32_t priority, intptr_t attach_value) {
  control->priority = priority;
  control->group = group;
  control->panel = panel;
  CONTROL* at = panel->first_child;
  while (at && at->priority > priority) at = at->below;
  // The list runs from high to low priority, and a newcomer goes before its equals: adding 5 to 9,
  // 5, 1 puts it right after 9. It is thus asked for keys before the older 5 and drawn over it.
  control->below = at;
  control->above = at ? at->above : panel->last_child;
  if (control->above) control->above->below = control; else panel->first_child = control;
  if (at) at->above = control; else panel->last_child = control;
  // Attach comes last because it works through control->panel, set above.
  control->attach(attach_value);
  return control;
}

void panel_remove_control(PANEL* panel, CONTROL* control) {
  control->detach();
  if (panel->captured_child == control) panel->captured_child = nullptr;
  if (panel->hovered_child == control) panel->hovered_child = nullptr;
  bool listed = false;
  for (CONTROL* c = panel->first_child; c && !listed; c = c->below) listed = c == control;
  // A control that is not in the list has null links, and unlinking it would set both ends of the
  // list to null and lose every child.
  if (!listed) return;
  if (control->above) control->above->below = control->below; else panel->first_child = control->below;
  if (control->below) control->below->above = control->above; else panel->last_child = control->above;
  control->above = control->below = nullptr;
}

void panel_delete_control(PANEL* panel, CONTROL* control) {
  if (!control) return;
  panel_remove_control(panel, control);
  control->delete_control(1);
}

void panel_delete_controls_upto(PANEL* panel, int32_t group) {
  each_child(panel, [&](CONTROL* c) {
    if (c->group <= group) panel_delete_control(panel, c);
  });
}

CONTROL* panel_find_control(PANEL* panel, int32_t id) {
  for (CONTROL* c = panel->first_child; c; c = c->below)
    if (c->id == id) return c;
  // When ids repeat, the child of highest priority has been returned above; null means that no
  // child has the id.
  return nullptr;
}

CONTROL* panel_capture_control(PANEL* panel, CONTROL* control, int force) {
  CONTROL* old = panel->captured_child;
  if (old == control) return old;
  if (old) {
    // The old holder is returned both when it gives way and when it refuses, so a caller must look
    // at captured_child to know. Force overrides a refusal, but on_release still runs.
    if (!old->may_release(control) && !force) return old;
    old->on_release(control);
  }
  panel->captured_child = control;
  control->on_capture(old);
  return old;
}

CONTROL* panel_release_control(PANEL* panel, int force) {
  CONTROL* old = panel->captured_child;
  if (!old) return nullptr;
  if (!old->may_release(nullptr) && !force) return old;
  // The holder is told while it is still captured_child, with null as there is no successor.
  old->on_release(nullptr);
  panel->captured_child = nullptr;
  return old;
}

// Placement.

void panel_set_rect_table(PANEL* panel, const int32_t* table, uint32_t entries) {
  // The table is not copied and must stay valid as long as the panel looks up entries.
  panel->rect_table = table;
  panel->rect_count = table ? entries : 0;
}

const int32_t* panel_rect_at(const PANEL* panel, uint32_t i) {
  // An entry is four numbers, so entry 3 starts at offset 12.
  return panel->rect_table && i < panel->rect_count ? panel->rect_table + 4 * size_t(i) : nullptr;
}

CONTROL* panel_find_control_at_rect(PANEL* panel, uint32_t i) {
  const int32_t* r = panel_rect_at(panel, i);
  if (!r) return nullptr;
  for (CONTROL* c = panel->first_child; c; c = c->below)
    if (c->x == r[0] && c->y == r[1]) return c;
  return nullptr;
}

// Drawing.

void panel_set_clip(PANEL* panel, int32_t l, int32_t t, int32_t r, int32_t b) {
  // Kept inside the surface: the renderer trusts the clip of its targets.
  BLIT_TARGET& d = panel->target;
  // Turns screen edges into surface columns and rows: with left 64, a clip from 60 to 100 becomes
  // 0 to 36. A rectangle off the panel gives crossed edges, which panel_clip_empty reports as
  // empty.
  d.clip_left = std::max(l - panel->left, 0);
  d.clip_top = std::max(t - panel->top, 0);
  d.clip_right = std::min(r - panel->left, panel->width() - 1);
  d.clip_bottom = std::min(b - panel->top, panel->height() - 1);
}

bool panel_clip_empty(const PANEL* panel) {
  const BLIT_TARGET& d = panel->target;
  return !panel->surface || d.clip_right < d.clip_left || d.clip_bottom < d.clip_top;
}

PANEL_CLIP_SCOPE::PANEL_CLIP_SCOPE(PANEL* panel, int32_t left, int32_t top, int32_t right, int32_t bottom)
    : panel_(panel) {
  BLIT_TARGET& d = panel->target;
  saved_[0] = d.clip_left;
  saved_[1] = d.clip_top;
  saved_[2] = d.clip_right;
  saved_[3] = d.clip_bottom;
  // Takes panel coordinates, unlike panel_set_clip, and can just shrink the clip. Nested scopes
  // must end in reverse order, which block scope ensures.
  d.clip_left = std::max(d.clip_left, left);
  d.clip_top = std::max(d.clip_top, top);
  d.clip_right = std::min(d.clip_right, right);
  d.clip_bottom = std::min(d.clip_bottom, bottom);
}

PANEL_CLIP_SCOPE::~PANEL_CLIP_SCOPE() {
  BLIT_TARGET& d = panel_->target;
  d.clip_left = saved_[0];
  d.clip_top = saved_[1];
  d.clip_right = saved_[2];
  d.clip_bottom = saved_[3];
}

namespace {
// Cuts (x, y, w, h) to the box, keeping the right and bottom edges of a part that
// starts left of or above it. False when nothing is left.
bool cut(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t l, int32_t t, int32_t r, int32_t b) {
  // A part from x -5, 20 wide, cut at 0 becomes x 0, 15 wide; if r is 9, the next step leaves 10.
  if (x < l) { w -= l - x; x = l; }
  if (y < t) { h -= t - y; y = t; }
  if (x + w - 1 > r) w = r - x + 1;
  if (y + h - 1 > b) h = b - y + 1;
  return w >= 1 && h >= 1;
}
}  // namespace

void panel_fill_rect(PANEL* panel, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
  if (panel_clip_empty(panel)) return;
  const BLIT_TARGET& d = panel->target;
  if (!cut(x, y, width, height, d.clip_left, d.clip_top, d.clip_right, d.clip_bottom)) return;
  // The pitch counts pixels, not bytes, and the colour is reduced to its low 16 bits.
  for (int32_t row = y; row < y + height; ++row)
    std::fill_n(panel->surface + size_t(row) * size_t(d.pitch) + size_t(x), size_t(width), uint16_t(colour));
}

namespace {
// Called by the font code for each glyph; the panel and the colours travel through it as plain
// integers and are turned back into pointers here.
void glyph_to_panel(int x, int y, const RLE_SPRITE* glyph, intptr_t panel_value, intptr_t colours) {
  PANEL* panel = reinterpret_cast<PANEL*>(panel_value);
  if (!panel_clip_empty(panel) && g_draw_interface)
    g_draw_interface->op.blit_sprite_to(x, y, glyph, reinterpret_cast<const uint16_t*>(colours), &panel->target);
}
}  // namespace

int panel_draw_text(PANEL* panel, int32_t x, int32_t y, const char* text, const FONT* font, const uint16_t* colours,
                    int alignment, int spacing) {
  // Returning x unchanged lets a caller go on from the same position when there was nothing to
  // draw.
  if (!text || !font) return x;
  return font_draw_text_with(x, y, text, font, reinterpret_cast<intptr_t>(panel), glyph_to_panel,
                             reinterpret_cast<intptr_t>(colours), alignment, spacing);
}

void panel_fill_id_rect(PANEL* panel, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t id) {
  // Cut to the whole panel and not to the drawing clip, since hit areas do not depend on what is
  // being redrawn.
  if (!panel->mask || !cut(x, y, width, height, 0, 0, panel->width() - 1, panel->height() - 1)) return;
  for (int32_t row = y; row < y + height; ++row)
    std::memset(panel->mask + size_t(row) * size_t(panel->width()) + size_t(x), id, size_t(width));
}

void panel_mask_replace_id(PANEL* panel, uint8_t old_id, uint8_t new_id) {
  if (!panel->mask) return;
  const size_t n = size_t(panel->width()) * size_t(panel->height());
  // Changes every pixel with the old id, wherever it is. With new id 0 the area belongs to no one;
  // an id it had covered does not come back.
  std::replace(panel->mask, panel->mask + n, old_id, new_id);
}

void control_invalidate_rect(PANEL* panel, int32_t l, int32_t t, int32_t r, int32_t b) {
  // Panel coordinates become screen coordinates: column 10 of a panel at left 64 marks column 74.
  // The flag is the one redraw_dirty scans for.
  const int32_t rect[4] = {l + panel->left, t + panel->top, r + panel->left, b + panel->top};
  windows_invalidate_rect(WINDOW_REDRAW, rect, panel->z);
}
