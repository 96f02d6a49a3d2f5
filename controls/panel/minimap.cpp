// The minimap control: placement and the diamond's mask, pings, the mouse, the marks'
// pixels, and the under-attack alert.
#include "controls/panel/minimap.h"

#include <algorithm>

#include "controls/field/field_view.h"
#include "controls/modes/command_mode.h"
#include "controls/panel/chat.h"
#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "engine/module/memory.h"
#include "engine/net/net_driver.h"
#include "engine/sound/sound_channels.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "interface/cursor/cursor.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/windows/window_manager.h"
#include "engine/module/module_globals.h"
#include "renderer/draw_interface.h"
#include "units/air/air.h"
#include "units/combat/unit_alerts.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/descriptions/animat_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"

// Draws the map as a diamond inside a panel and turns the mouse on it into camera moves, orders
// and chat points. minimap_open fixes the scale and the origin before adding the control;
// attaching then writes the control's id into the panel's mask, which the plotting functions test
// for each pixel. Drawing goes in layers from the terrain up to the pings, using a projection from
// cell to pixel whose inverse, cell_at, serves the mouse and the terrain. Pings are a heap list
// owned here: added at the tail, aged and freed by tick, and dropped on closing.
MINIMAP g_minimap;

namespace {

constexpr int32_t MINIMAP_PRIORITY = 100, MINIMAP_GROUP = 20;
constexpr int32_t HINT_MINIMAP = 25;
constexpr int32_t ORDER_OFFSET = 16;          // the order point lies this far into the cell
constexpr uint32_t REDRAW_PHASE = 45;         // the terrain and fog are redrawn at this tick of 64
constexpr int32_t ALERT_AREA_SHIFT = 3;       // 8 x 8 cells
constexpr int32_t ALERT_AREAS_PER_ROW = 32;
constexpr int64_t ALERT_TICKS_PER_SECOND = 25, ALERT_MS_PER_TICK = 40;

MINIMAP& m = g_minimap;

// Mouse codes a panel hands its controls.
enum : uint32_t { MOUSE_LEFT_DOWN = REGION_LEFT_DOWN, MOUSE_LEFT_UP = REGION_LEFT_UP,
                  MOUSE_RIGHT_DOWN = REGION_RIGHT_DOWN };

// The drawing functions write to the surface and read the mask directly, so both must exist and
// not just the panel.
bool attached() { return m.panel && m.panel->surface && m.panel->mask; }

// The scaled cell limits: cells i with 4 <= i < limit belong to the diamond.
int32_t limit_x() { return (g_map.width - MAP_BORDER_RINGS) >> m.shift; }
// Only the upper limit is scaled: a height of 256 at shift 1 gives (256 - 4) >> 1 = 126, while the
// lower one stays at 4 scaled cells.
int32_t limit_y() { return (g_map.height - MAP_BORDER_RINGS) >> m.shift; }

// The scaled cell under a panel pixel (the inverse of the projection, half a pixel wide).
void cell_at(int32_t x, int32_t y, int32_t* i, int32_t* j) {
  // Cell (10, 4) is drawn at (+6, +7) from the origin; back from there h is 3 and dy is 7, giving
  // (10, 4) again. As i + j is always 2 * dy, a cell with an odd sum is never answered: (5, 4) at
  // (+1, +4) comes back as (4, 4).
  const int32_t h = (x - m.origin_x) >> 1, dy = y - m.origin_y;
  *i = h + dy;
  *j = dy - h;
}

bool diamond_cell(int32_t i, int32_t j) {
  // The limits follow the map's size, and the tests against MINIMAP_SIDE keep the index into the
  // stored minimap within its rows.
  return i >= MAP_BORDER_RINGS && j >= MAP_BORDER_RINGS && i < limit_x() && j < limit_y() && i < MINIMAP_SIDE &&
         j < MINIMAP_SIDE;
}

void cell_pixel(int32_t i, int32_t j, int32_t* x, int32_t* y) {
  *x = m.origin_x + i - j;
  *y = m.origin_y + ((i + j) >> 1);
}

// The ping animation of a kind with its frames, or null.
const ANI_FILE* ping_file(int32_t kind) {
  // The cast gives null when there is no description or it is of another class, so a ping then
  // simply has no animation.
  const ANIMAT_DESC* desc = dynamic_cast<const ANIMAT_DESC*>(g_miniani);
  if (!desc || kind < 0 || kind >= desc->file_count || kind >= ANIMAT_FILES_MAX) return nullptr;
  const ANI_FILE* file = desc->files[kind];
  return file && file->frames && file->frame_count > 0 ? file : nullptr;
}

const RLE_SPRITE* ping_picture(const MINIMAP_PING& ping) {
  const ANI_FILE* file = ping_file(ping.kind);
  // A new ping has frame -1 and a finished one frame_count; neither has a picture.
  if (!file || ping.frame < 0 || ping.frame >= file->frame_count) return nullptr;
  return file->frames[ping.frame];
}

void invalidate_picture(int32_t x, int32_t y, const RLE_SPRITE* picture) {
  if (!picture || !attached()) return;
  // The sprite's offsets are added as when it is drawn. The rectangle is inclusive: the width is
  // stored less one, the height is not.
  const int32_t left = x + picture->dx, top = y + picture->dy;
  control_invalidate_rect(m.panel, left, top, left + picture->width_m1, top + picture->height - 1);
}

void free_pings() {
  while (MINIMAP_PING* p = m.pings) {
    // The head moves on before the node is freed, since next is read from it.
    m.pings = p->next;
    mem_free(p);
  }
}

}  // namespace

void say_local_speech(const SOUND_REF* by_nation) {
  const uint32_t player = g_game.local_player < uint32_t(PLAYER_COUNT) ? g_game.local_player : 0;
  const uint8_t nation = g_players[player].nation;
  // by_nation is indexed by the nation, so the array must have INTERFACE_NATIONS entries. A nation
  // beyond that, or an entry without a scheme, makes no sound.
  if (nation >= INTERFACE_NATIONS) return;
  const SOUND_REF& ref = by_nation[nation];
  if (ref.scheme) sound_play(ref.scheme, ref.volume, ref.repeat_ms);
}

MINIMAP::MINIMAP() : CONTROL(uint8_t(MINIMAP_ID), 0, 0, HINT_MINIMAP) {}

// The control is the global g_minimap and not a heap object, so deleting it only takes it off the
// panel.
void MINIMAP::delete_control(int) { detach(); }

void MINIMAP::attach(intptr_t) {
  // Reads shift and the origin, which must be set before the control is added. Cells that fall
  // outside the panel are skipped, so the mask is never written past its edges.
  if (!panel || !panel->mask) return;
  const int32_t w = panel->width(), h = panel->height();
  for (int32_t j = MAP_BORDER_RINGS; j < limit_y(); ++j)
    for (int32_t i = MAP_BORDER_RINGS; i < limit_x(); ++i) {
      int32_t x, y;
      cell_pixel(i, j, &x, &y);
      if (x >= 0 && y >= 0 && x < w && y < h) panel->mask[size_t(y) * size_t(w) + size_t(x)] = uint8_t(id);
    }
  minimap_invalidate();
}

void MINIMAP::detach() {
  if (!panel) return;
  // The redraw is asked for first, then the id is cleared from the mask, after which minimap_plot
  // no longer paints anywhere.
  minimap_invalidate();
  panel_mask_replace_id(panel, uint8_t(id), 0);
}

void MINIMAP::tick(int ticked, int) {
  if (ticked && (g_game.game_tick & 63) == REDRAW_PHASE) minimap_invalidate();
  // The pontoon sites pulse while the pontoon order waits.
  if (ticked && g_field_view.crossing_display) minimap_invalidate();
  const uint32_t now = net_clock();
  // link points at the pointer that leads to the current ping, so unlinking works the same for the
  // head and for later nodes.
  for (MINIMAP_PING** link = &pings; *link;) {
    MINIMAP_PING* p = *link;
    const ANI_FILE* file = ping_file(p->kind);
    int32_t frame = -1;
    if (file) {
      const int32_t elapsed = std::max<int32_t>(0, int32_t(now - p->start));
      // Speed is in frames per ms, scaled by 32768: speed 328 after 500 ms gives 164000 >> 15 =
      // frame 5. The product is taken in 64 bits because an old ping could overflow 32.
      const int64_t f = (int64_t(elapsed) * int64_t(file->speed)) >> 15;
      frame = f < file->frame_count ? int32_t(f) : file->frame_count;
    }
    if (frame != p->frame) {
      // The old picture's area is marked while p->frame still names it, then the new one's, as
      // frames may differ in size and offset.
      if (p->frame >= 0) invalidate_picture(p->x, p->y, ping_picture(*p));
      p->frame = frame;
      if (file && frame < file->frame_count) invalidate_picture(p->x, p->y, ping_picture(*p));
    }
    // A finished ping falls through and is freed, as is one whose animation cannot be found.
    if (file && frame < file->frame_count) {
      link = &p->next;
      continue;
    }
    *link = p->next;
    mem_free(p);
  }
}

void MINIMAP::mouse(const INPUT_EVENT* event) {
  int32_t i, j;
  cell_at(event->x, event->y, &i, &j);
  // p takes scaled cells to map pixels: a cell is 32 pixels wide, and 64 at shift 1.
  const int32_t p = shift + 5, half = (1 << p) >> 1;
  // The state before this event. A right press during a drag therefore gives no order, and a
  // release without a drag does nothing.
  const bool capturing = panel && panel->captured_child == this;
  switch (event->code) {
    case MOUSE_LEFT_DOWN:
      // With the modifier held the press sets the chat point instead of starting a drag. The shift
      // turns the scaled cell back into a map cell.
      if (g_game.modifier_keys & 4) chat_add_point(i << shift, j << shift);
      else if (panel) panel_capture_control(panel, this, 0);
      break;
    case MOUSE_LEFT_UP:
      if (capturing) panel_release_control(panel, 0);
      break;
    case MOUSE_RIGHT_DOWN:
      if (!capturing && g_game.command_mode)
        g_game.command_mode->order_at((i << p) + half + ORDER_OFFSET, (j << p) + half + ORDER_OFFSET);
      break;
    default: break;
  }
  // Looked up afresh, so the press that starts a drag already moves the camera. The pointed place
  // goes to the middle of the view: 40 pixels right of the origin at shift 0 with a view of 800
  // gives 1280 - 400 = 880.
  if (panel && panel->captured_child == this)
    field_set_camera(((event->x - origin_x) << p) - g_field_view.view_width / 2,
                     ((event->y - origin_y) << p) - g_field_view.view_height / 2);
  if (g_game.game_mode) g_game.game_mode->pointer_at(i << shift, j << shift);
}

int MINIMAP::cursor_at(int x, int y, CURSOR_REQUEST* request) {
  if (panel && panel->captured_child == this) {
    *request = CURSOR_REQUEST{CURSOR_INTERFACE, 2, 0};
    return 1;
  }
  int32_t i, j;
  cell_at(x, y, &i, &j);
  const int32_t p = shift + 5, half = (1 << p) >> 1;
  // The same point a right press would give an order at, so the cursor agrees with the order.
  field_cursor_for_point((i << p) + half + ORDER_OFFSET, (j << p) + half + ORDER_OFFSET, nullptr, request);
  return 1;
}

int MINIMAP::hint_at(int, int, HINT_RECORD* record) {
  record->kind = HINT_TEXT;
  record->text = interface_text(HINT_MINIMAP);
  return 1;
}

// Either side being too long halves both axes, which keeps the diamond's proportions.
int minimap_scale_shift() { return g_map.width > MINIMAP_SIDE || g_map.height > MINIMAP_SIDE ? 1 : 0; }
int32_t minimap_origin_x() { return attached() ? m.origin_x : 0; }
int32_t minimap_origin_y() { return attached() ? m.origin_y : 0; }

int minimap_open(PANEL* panel, int32_t x) {
  minimap_close();
  if (!panel || !panel->surface) return 0;
  m.shift = uint8_t(minimap_scale_shift());
  // x is where cell (0, 0), the diamond's top corner, lies.
  m.origin_x = x;
  // Centres the diamond in the panel. Its height is half of width plus height: a 128 x 128 map at
  // shift 0 is 128 pixels high, and a panel of 160 gives an origin of 16.
  m.origin_y = (panel->height() - ((g_map.width + g_map.height) >> (1 + m.shift))) / 2;
  m.x = x - (g_map.height >> m.shift);
  m.y = m.origin_y;
  // Comes last because attaching the control fills the mask from the shift and origin set above.
  panel_add_control(panel, &m, MINIMAP_GROUP, MINIMAP_PRIORITY, 0);
  return 1;
}

void minimap_close() {
  if (m.panel) {
    // The capture has to go before the control does, or the panel would keep sending the mouse to
    // it.
    if (m.panel->captured_child == &m) panel_release_control(m.panel, 1);
    panel_remove_control(m.panel, &m);
  }
  m.panel = nullptr;
  free_pings();
}

void minimap_add_ping(int32_t x, int32_t y, int32_t kind) {
  // The scale is worked out even without a panel, because the alert point below is stored in
  // either case.
  const int s = attached() ? m.shift : minimap_scale_shift();
  const int32_t dx = (x - y) >> s, dy = ((x + y) >> 1) >> s;
  // The alert key jumps to the last ping: the plane point of its pixel.
  g_field_view.last_alert_x = dx * (1 << (s + 5));
  g_field_view.last_alert_y = dy * (1 << (s + 5));
  if (!attached()) return;
  // The ping starts at frame -1, so the next tick sees a change and marks its picture for drawing.
  // If the allocation fails, only the alert point has been updated.
  MINIMAP_PING* ping = static_cast<MINIMAP_PING*>(mem_alloc(sizeof(MINIMAP_PING), "minimapping"));
  if (!ping) return;
  *ping = MINIMAP_PING{nullptr, m.origin_x + dx, m.origin_y + dy, std::clamp(kind, 0, MINIMAP_PING_KINDS - 1),
                       net_clock(), -1};
  // Added at the tail, so the newest ping is drawn last and lies on top.
  MINIMAP_PING** tail = &m.pings;
  while (*tail) tail = &(*tail)->next;
  *tail = ping;
}

void minimap_plot(int32_t x, int32_t y, uint32_t colour) {
  if (!attached()) return;
  PANEL* panel = m.panel;
  const BLIT_TARGET& t = panel->target;
  // The clip test comes before the index is formed, so a coordinate outside never reaches the mask
  // or the surface.
  if (x < t.clip_left || x > t.clip_right || y < t.clip_top || y > t.clip_bottom) return;
  const size_t at = size_t(y) * size_t(panel->width()) + size_t(x);
  // Only pixels that carry the minimap's id are painted, which keeps marks near the rim inside the
  // diamond.
  if (panel->mask[at] == m.id) panel->surface[at] = uint16_t(colour);
}

void minimap_hline(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  if (!attached() || length <= 0) return;
  const int32_t from = std::max(x, m.panel->target.clip_left);
  // The end is added in 64 bits so a long line cannot overflow. With x -5, length 10 and a clip
  // from 0, pixels 0 .. 4 are plotted.
  const int32_t to = int32_t(std::min<int64_t>(int64_t(x) + length - 1, m.panel->target.clip_right));
  for (int32_t k = from; k <= to; ++k) minimap_plot(k, y, colour);
}

void minimap_vline(int32_t x, int32_t y, int32_t length, uint32_t colour) {
  if (!attached() || length <= 0) return;
  const int32_t from = std::max(y, m.panel->target.clip_top);
  const int32_t to = int32_t(std::min<int64_t>(int64_t(y) + length - 1, m.panel->target.clip_bottom));
  for (int32_t k = from; k <= to; ++k) minimap_plot(x, k, colour);
}

void minimap_invalidate() {
  if (!attached()) return;
  const int32_t s = m.shift;
  // The box around the diamond: its left tip lies the map's height from the origin, its right tip
  // the width, its bottom half of their sum, all scaled.
  control_invalidate_rect(m.panel, m.origin_x - (g_map.height >> s), m.origin_y, m.origin_x + (g_map.width >> s),
                          m.origin_y + (((g_map.width + g_map.height) >> 1) >> s));
}

void minimap_invalidate_outline(int32_t camera_x, int32_t camera_y) {
  if (!attached()) return;
  const int32_t p = m.shift + 5;
  // The corners must be worked out as in draw_outline, or parts of the frame would stay behind.
  // The camera is passed in, so a caller can mark a position other than the present one.
  const int32_t x1 = m.origin_x + (camera_x >> p), y1 = m.origin_y + (camera_y >> p);
  const int32_t x2 = m.origin_x + ((camera_x + g_field_view.view_width) >> p);
  const int32_t y2 = m.origin_y + ((camera_y + g_field_view.view_height) >> p);
  // Four thin strips are marked and not the whole box, which spares redrawing the inside.
  control_invalidate_rect(m.panel, x1, y1, x2, y1);
  control_invalidate_rect(m.panel, x1, y2, x2, y2);
  control_invalidate_rect(m.panel, x1, y1, x1, y2);
  control_invalidate_rect(m.panel, x2, y1, x2, y2);
}

void minimap_point_of(int32_t map_x, int32_t map_y, int32_t* x, int32_t* y) {
  const int32_t p = m.shift + 5;
  // Map pixels become scaled cells and then go through the projection: (320, 128) at shift 0 is
  // cell (10, 4), drawn at (+6, +7) from the origin.
  const int32_t mx = map_x >> p, my = map_y >> p;
  *x = m.origin_x + mx - my;
  *y = m.origin_y + ((mx + my) >> 1);
}

void alert_units_attacked(int n, int cell_x, int cell_y) {
  if (n != MINIMAP_ALERT_SPEECH || !map_cell_on_map(cell_x, cell_y)) return;
  const int32_t ax = cell_x >> ALERT_AREA_SHIFT, ay = cell_y >> ALERT_AREA_SHIFT;
  // The time table has 32 areas in a row, so the neighbours marked below are held inside both the
  // map and the table.
  const int32_t last_x = std::min((g_map.width - 1) >> ALERT_AREA_SHIFT, ALERT_AREAS_PER_ROW - 1);
  const int32_t last_y = std::min((g_map.height - 1) >> ALERT_AREA_SHIFT, ALERT_AREAS_PER_ROW - 1);
  uint32_t* times = g_map.area_alert_times;
  const uint32_t now = net_clock();
  // The setting is in seconds: 30 gives 30 * 25 * 40 = 30000 ms.
  const int64_t interval = int64_t(g_under_attack_interval) * ALERT_TICKS_PER_SECOND * ALERT_MS_PER_TICK;
  // Only the attacked cell's own area decides: cell (20, 9) is area (2, 1), entry 34.
  if (int64_t(int32_t(now - times[ax + ALERT_AREAS_PER_ROW * ay])) > interval) {
    say_local_speech(g_interface_sounds.under_attack);
    minimap_add_ping(cell_x, cell_y, MINIMAP_PING_ALERT);
  }
  // The area and its neighbours are stamped even when nothing was said, so a steady attack keeps
  // putting the next warning off. At an interval of 30 s, hits every 10 s are announced once.
  for (int32_t y = std::max(ay - 1, 0); y <= std::min(ay + 1, last_y); ++y)
    for (int32_t x = std::max(ax - 1, 0); x <= std::min(ax + 1, last_x); ++x) times[x + ALERT_AREAS_PER_ROW * y] = now;
}

// Drawing (the dirty rectangle is the panel's clip).

namespace {

uint32_t display_rgb(const DRAW_INTERFACE* draw, uint32_t red, uint32_t green, uint32_t blue) {
  // Each 0 .. 255 channel is moved up by 8 bits, down to its place and masked. With red_shift 0
  // and a mask of f800 hex, red 255 becomes ff00 and then f800.
  return (((red << 8) >> draw->red_shift) & draw->red_mask[0]) |
         (((green << 8) >> draw->green_shift) & draw->green_mask[0]) |
         (((blue << 8) >> draw->blue_shift) & draw->blue_mask[0]);
}

// The pulse of the pontoon sites: 0 .. 127 and back over about two seconds.
int32_t blink_level() {
  const int32_t t = int32_t((net_clock() >> 3) & 255);
  // Steps 127 and 128 both give 127, so the pulse turns round without a jump.
  return t < 128 ? t : 255 - t;
}

bool pontoon_site(int32_t i, int32_t j) {
  if (!m.shift) return is_crossing_site(i, j) != 0;
  // At shift 1 a scaled cell stands for four map cells, and one site among them is enough to make
  // it pulse.
  const int32_t x = i << 1, y = j << 1;
  return is_crossing_site(x, y) || is_crossing_site(x + 1, y) || is_crossing_site(x, y + 1) ||
         is_crossing_site(x + 1, y + 1);
}

void draw_terrain(const DRAW_INTERFACE* draw) {
  PANEL* panel = m.panel;
  const BLIT_TARGET& t = panel->target;
  const int32_t pitch = panel->width();
  // Halving a packed colour by a shift moves each channel's lowest bit into the one below it; this
  // mask removes those bits.
  const uint16_t half_mask = draw->not_top_bits[0];
  const uint8_t seen_bit = g_game.local_side_bit;
  const bool pontoons = g_field_view.crossing_display != 0;
  uint32_t pulse = 0;
  if (pontoons) {
    // Level 0 gives red 254 and green 0, level 127 gives red 0 and green 190.
    const int32_t level = blink_level();
    pulse = display_rgb(draw, uint32_t(std::min((127 - level) * 2, 255)), uint32_t(level * 3 / 2), 0);
  }
  const int32_t li = std::min(limit_x(), MINIMAP_SIDE), lj = std::min(limit_y(), MINIMAP_SIDE);
  for (int32_t y = t.clip_top; y <= t.clip_bottom; ++y) {
    const int32_t dy = y - m.origin_y;
    // The pixel's h = dx >> 1 must give 4 <= i < li and 4 <= j < lj.
    const int32_t h_first = std::max(MAP_BORDER_RINGS - dy, dy - lj + 1);
    // With i = dy + h and j = dy - h, the four limits become a range of h. For dy 10 and both
    // limits 124 it runs from -6 to 6, which is i from 4 to 16.
    const int32_t h_last = std::min(li - 1 - dy, dy - MAP_BORDER_RINGS);
    if (h_first > h_last) continue;
    const int32_t x_first = std::max(t.clip_left, m.origin_x + 2 * h_first);
    // The extra 1 is there because each h covers two pixels.
    const int32_t x_last = std::min(t.clip_right, m.origin_x + 2 * h_last + 1);
    uint16_t* row = panel->surface + size_t(y) * size_t(pitch);
    for (int32_t x = x_first; x <= x_last; ++x) {
      int32_t i, j;
      cell_at(x, y, &i, &j);
      if (!diamond_cell(i, j)) continue;
      // Tested before the fog, so a site pulses at full strength on ground the local side does not
      // see.
      if (pontoons && pontoon_site(i, j)) {
        row[x] = uint16_t(pulse);
        continue;
      }
      const uint16_t colour = g_map.minimap[i + MINIMAP_SIDE * j];
      // Fog is kept for full map cells; at shift 1 the first of the four speaks for the scaled
      // cell.
      const bool seen = g_map.fog[map_cell_index(i << m.shift, j << m.shift)] & seen_bit;
      row[x] = seen ? colour : uint16_t((colour >> 1) & half_mask);
    }
  }
}

void put_clipped(PANEL* panel, int32_t x, int32_t y, uint16_t colour) {
  const BLIT_TARGET& t = panel->target;
  // Unlike minimap_plot this does not test the mask, so the view's frame may run past the
  // diamond's edge within the panel.
  if (x >= t.clip_left && x <= t.clip_right && y >= t.clip_top && y <= t.clip_bottom)
    panel->surface[size_t(y) * size_t(panel->width()) + size_t(x)] = colour;
}

void draw_outline(const DRAW_INTERFACE* draw) {
  const FIELD_VIEW& v = g_field_view;
  const int32_t p = m.shift + 5;
  // Camera coordinates already lie in the screen plane, so they are only scaled and not projected
  // like map points.
  const int32_t x1 = m.origin_x + (v.camera_x >> p), y1 = m.origin_y + (v.camera_y >> p);
  const int32_t x2 = m.origin_x + ((v.camera_x + v.view_width) >> p);
  const int32_t y2 = m.origin_y + ((v.camera_y + v.view_height) >> p);
  const uint16_t white = uint16_t(draw->red_mask[0] | draw->green_mask[0] | draw->blue_mask[0]);
  const BLIT_TARGET& t = m.panel->target;
  // The loop is cut to the clip beforehand, and put_clipped then checks the other axis.
  for (int32_t x = std::max(x1, t.clip_left); x <= std::min(x2, t.clip_right); ++x) {
    put_clipped(m.panel, x, y1, white);
    put_clipped(m.panel, x, y2, white);
  }
  for (int32_t y = std::max(y1, t.clip_top); y <= std::min(y2, t.clip_bottom); ++y) {
    put_clipped(m.panel, x1, y, white);
    put_clipped(m.panel, x2, y, white);
  }
}

void draw_dots() {
  const int32_t p = m.shift + 5;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    int32_t x, y;
    minimap_point_of(u->pixel_x(), u->pixel_y(), &x, &y);
    u->draw_minimap_dot(x, y, p);
  }
}

void draw_pings(const DRAW_INTERFACE* draw) {
  const BLIT_TARGET& t = m.panel->target;
  for (const MINIMAP_PING* ping = m.pings; ping; ping = ping->next) {
    const RLE_SPRITE* picture = ping_picture(*ping);
    // Skips a ping that has not had its first tick yet as well as one without an animation.
    if (!picture) continue;
    const int32_t left = ping->x + picture->dx, top = ping->y + picture->dy;
    if (left > t.clip_right || top > t.clip_bottom || left + picture->width_m1 < t.clip_left ||
        top + picture->height - 1 < t.clip_top)
      continue;
    // ping_file cannot be null here, because ping_picture has just found a frame in the same file.
    draw->op.blit_sprite_to(ping->x, ping->y, picture, ping_file(ping->kind)->palette, &t);
  }
}

}  // namespace

void MINIMAP::draw() {
  const DRAW_INTERFACE* draw = g_draw_interface;
  if (!draw || !attached() || panel_clip_empty(panel)) return;
  // The terrain overwrites the diamond and so has to come first; each later layer covers the
  // earlier ones, with the pings on top.
  draw_terrain(draw);
  draw_outline(draw);
  draw_dots();
  air_wings_draw_minimap();
  if (g_game.command_mode) g_game.command_mode->draw_minimap();
  if (g_game.game_mode) g_game.game_mode->draw_minimap(shift);
  draw_pings(draw);
}
