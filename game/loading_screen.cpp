// The loading screen: rows, the picture pack and its checks, drawing, and the all-done
// test that ends the wait for the other players.
#include "game/loading_screen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/sysfile.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "engine/pictures/font.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/sprite_check.h"
#include "game/game_state.h"
#include "renderer/draw_interface.h"
#include "world/map/session_services.h"

namespace {

constexpr const char* kTag = "LOADSCR";
constexpr const char* kPack = "loadscr.dat";
constexpr int32_t kBackgroundWidth = 640, kBackgroundHeight = 480;

// The values are the record numbers within the pack, so their order is part of the file format.
// REC_COUNT is the least number of records a pack must have.
enum : uint32_t {
  REC_PALETTE = 0, REC_LAYOUT, REC_BACKGROUND, REC_ROW, REC_LIGHT, REC_BAR, REC_DONE, REC_FONT, REC_RAMP,
  REC_COUNT,
};
constexpr uint32_t kPaletteBytes = 512, kLayoutBytes = 88, kRampBytes = 64;
// Layout offsets are added to screen positions and multiplied by the step count: far
// beyond any screen they would overflow, so such a layout is refused.
constexpr int32_t kLayoutLimit = 32767;

// All state of the screen is held here, so closing can reset it with one assignment, once the
// rows, the pack and the palette registration have been released.
struct LOADING_SCREEN {
  int open;
  LOADING_ROW* rows;
  void* pack;                     // the checked pack, null when bad or missing
  uint16_t palette[256];          // record 0, registered and loaded at once
  int palette_registered;
  LOADING_LAYOUT layout;
  uint16_t grey[32];
  uint32_t timer;                 // clock of the last progress report
  int redraw_all;
};
LOADING_SCREEN g_screen;

DRAW_INTERFACE* draw() { return g_draw_interface; }
// Without an application object the launcher counts as active.
bool launcher_active() { return !g_module_app || g_module_app->active; }

// Built byte by byte as little-endian, so the record needs no alignment.
int32_t read_i32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// Null without a pack. The drawing helpers use the result unchecked, so they may only run after
// g_screen.pack was tested.
const RLE_SPRITE* picture(uint32_t record) {
  return g_screen.pack ? reinterpret_cast<const RLE_SPRITE*>(rs2_record(g_screen.pack, record)) : nullptr;
}
const FONT* font() { return g_screen.pack ? reinterpret_cast<const FONT*>(rs2_record(g_screen.pack, REC_FONT)) : nullptr; }

// Every record the screen uses, checked before anything draws it.
bool pack_sound(void* pack, uint32_t count, char* reason, size_t reason_size) {
  if (count < REC_COUNT) {
    snprintf(reason, reason_size, "%u records, %u needed", count, REC_COUNT);
    return false;
  }
  // The zeros stand for the pictures and the font, whose sizes are judged by their own checks
  // below.
  const uint32_t least[REC_COUNT] = {kPaletteBytes, kLayoutBytes, 0, 0, 0, 0, 0, 0, kRampBytes};
  for (uint32_t r : {REC_PALETTE, REC_LAYOUT, REC_RAMP})
    if (rs2_record_size(pack, r) < least[r]) {
      snprintf(reason, reason_size, "record %u holds %u bytes, %u needed", r, rs2_record_size(pack, r), least[r]);
      return false;
    }
  // Read into a local copy, so a refused pack leaves the screen's own layout untouched.
  LOADING_LAYOUT layout;
  if (!loadscreen_read_layout(rs2_record(pack, REC_LAYOUT), rs2_record_size(pack, REC_LAYOUT), &layout)) {
    snprintf(reason, reason_size, "layout values beyond +-%d pixels", kLayoutLimit);
    return false;
  }
  char why[96] = "";
  for (uint32_t r : {REC_BACKGROUND, REC_ROW, REC_LIGHT, REC_BAR, REC_DONE})
    if (!sprite_validate(rs2_record(pack, r), rs2_record_size(pack, r), RowCoding::indexed, why, sizeof why)) {
      snprintf(reason, reason_size, "picture %u: %s", r, why);
      return false;
    }
  if (!font_check(rs2_record(pack, REC_FONT), rs2_record_size(pack, REC_FONT), why, sizeof why)) {
    snprintf(reason, reason_size, "font: %s", why);
    return false;
  }
  return true;
}

// Loads and checks the pack; a bad one is reported and dropped (the screen stays black).
void load_pack() {
  uint32_t count = 0;
  void* pack = rs2_load(kPack, &count);
  if (!pack) return;   // reported by the loader
  char reason[160];
  if (!pack_sound(pack, count, reason, sizeof reason)) {
    report_error(kTag, "Bad %s: %s\n", kPack, reason);
    mem_free(pack);
    return;
  }
  // Set only after all checks, so a non-null pack means that every record the screen draws has
  // passed. That is also why the layout's second reading needs no test of its result.
  g_screen.pack = pack;
  loadscreen_read_layout(rs2_record(pack, REC_LAYOUT), rs2_record_size(pack, REC_LAYOUT), &g_screen.layout);
  const uint8_t* ramp = rs2_record(pack, REC_RAMP);
  for (int e = 0; e < 32; ++e) g_screen.grey[e] = uint16_t(ramp[2 * e] | ramp[2 * e + 1] << 8);
  // The registry is not active before loading step 19: load the table now, so that the
  // pictures never draw through an unloaded one.
  pal_register_record(PAL_KIND_INTERFACE, kPack, REC_PALETTE, g_screen.palette);
  g_screen.palette_registered = 1;
  for (PALETTE_ENTRY* entry = pal_registry(); entry; entry = entry->next)
    if (entry->destination == g_screen.palette) {
      pal_load_entry(entry);
      break;
    }
}

void free_pack() {
  // The registry refers to g_screen.palette by address, so the entry is taken out before the table
  // is cleared on closing.
  if (g_screen.palette_registered) pal_unregister(g_screen.palette);
  g_screen.palette_registered = 0;
  mem_free(g_screen.pack);
  g_screen.pack = nullptr;
}

// The players' names and colours of "mplay_info"; a missing or short file leaves them empty.
void name_rows() {
  uint8_t bytes[MPLAY_INFO_SIZE];
  const int32_t got = sysfile_read_at(MPLAY_INFO_PATH, 0, bytes, sizeof bytes);
  MPLAY_INFO info{};
  // All or nothing: a short read or a failed decode leaves every row with the empty name and
  // default colour from build_rows.
  if (got != int32_t(sizeof bytes) || mplay_info_decode(bytes, sizeof bytes, &info) != MPLAY_OK) return;
  const NET_MACHINE& m = net_machine();
  for (LOADING_ROW* row = g_screen.rows; row; row = row->next) {
    // Rows carry network indices while the file is ordered by player slot, so the index is
    // translated first. A row without a valid slot keeps its defaults.
    const int32_t slot = m.session.net_to_slot[row->net_index];
    if (slot < 0 || slot >= MPLAY_SLOTS) continue;
    snprintf(row->name, sizeof row->name, "%s", info.entries[slot].name);
    row->colour = info.entries[slot].colour;
  }
}

int build_rows() {
  const uint32_t active = net_active_mask();
  // Appending through the tail keeps the rows in rising network index: an active mask of 5 gives
  // rows for 0 and then 2. The list must be empty at the start, or the old rows would be lost;
  // loadscreen_open closes first for this.
  LOADING_ROW** tail = &g_screen.rows;
  int n = 0;
  for (uint32_t i = 0; i < NET_PLAYERS; ++i) {
    if (!(active & (1u << i))) continue;
    LOADING_ROW* row = static_cast<LOADING_ROW*>(mem_alloc(sizeof(LOADING_ROW), "loadrow"));
    if (!row) break;   // fewer rows; the load goes on
    *row = LOADING_ROW{nullptr, i, "", LOADING_SINGLE_COLOUR, 0, 0, -1, -1};
    *tail = row;
    tail = &row->next;
    ++n;
  }
  return n;
}

void place_rows(int n) {
  const RLE_SPRITE* row_picture = picture(REC_ROW);
  const int32_t width = row_picture ? row_picture->width_m1 : 0, height = row_picture ? row_picture->height : 0;
  // Centres the whole stack: three rows of height 40 on a screen 480 high start at (480 - 120) / 2
  // = 180, then 220 and 260. The height comes from the row picture, so the pack must be loaded
  // before.
  int32_t y = (draw()->height - height * n) / 2;
  for (LOADING_ROW* row = g_screen.rows; row; row = row->next, y += height) {
    row->x = (draw()->width - width) / 2;
    row->y = y;
  }
}

// The edges are inclusive and cut to the screen. A rectangle wholly outside comes out with left
// past right or top past bottom, which is why callers ask clip_empty before they draw.
void set_clip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DRAW_INTERFACE* d = draw();
  d->clip_left = std::max(left, 0);
  d->clip_top = std::max(top, 0);
  d->clip_right = std::min(right, d->width - 1);
  d->clip_bottom = std::min(bottom, d->height - 1);
}
bool clip_empty() { return draw()->clip_left > draw()->clip_right || draw()->clip_top > draw()->clip_bottom; }

// The row's picture rectangle (inclusive, may reach past the screen).
void row_rect(const LOADING_ROW* row, int32_t r[4]) {
  const RLE_SPRITE* p = picture(REC_ROW);
  r[0] = row->x + p->dx;
  r[1] = row->y + p->dy;
  // width_m1 is already one less than the width, while height is the full count; only the bottom
  // edge therefore needs the - 1.
  r[2] = r[0] + p->width_m1;
  r[3] = r[1] + p->height - 1;
}

// Copies a rectangle of the frame layer to the screen, clipped and widened to whole
// 8-pixel columns as the present requires.
void present(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  DRAW_INTERFACE* d = draw();
  // Left rounds down and right rounds up to the last pixel of its column: 13 to 42 becomes 8 to
  // 47, which is 40 pixels. The right edge is then held to the screen.
  left = std::max(left, 0) & ~7;
  top = std::max(top, 0);
  right = std::min((right | 7), d->width - 1);
  bottom = std::min(bottom, d->height - 1);
  if (left > right || top > bottom || !d->op.present_rect || !launcher_active()) return;
  d->op.present_rect(left, top, right - left + 1, bottom - top + 1);
}

uint8_t player_step(const LOADING_ROW* row) { return net_machine().drv.players[row->net_index].progress; }

// Draws the row when its step or light changed since it was drawn last; true when drawn.
bool draw_row(LOADING_ROW* row, bool single) {
  DRAW_INTERFACE* d = draw();
  const LOADING_LAYOUT& l = g_screen.layout;
  const uint32_t r = random_local_step() >> 16;
  // The light flickers at random: on in about half of the calls while loading, and in 15 of 16
  // once the row was last drawn as done. A number is drawn on every call, even when the row needs
  // no redraw.
  const bool light = row->drawn_step == LOADING_DONE ? (r & 15) != 0 : (r & 1) != 0;
  const uint8_t step = player_step(row);
  if (row->drawn_step == step && row->drawn_light == int32_t(light)) return false;
  int32_t rect[4];
  row_rect(row, rect);
  set_clip(rect[0], rect[1], rect[2], rect[3]);
  // Leaves before drawn_step and drawn_light are stored, so a row off the screen is tried again on
  // each call.
  if (clip_empty()) return false;
  // The row picture goes first and covers the old light, name and bar; everything after it is laid
  // on top.
  d->op.blit_sprite(row->x, row->y, g_screen.palette, picture(REC_ROW));
  if (light) d->op.blit_sprite(row->x + l.light_x, row->y + l.light_y, g_screen.palette, picture(REC_LIGHT));

  uint16_t ramp[32];
  loadscreen_text_ramp(g_screen.grey, row->colour, light, ramp);
  if (d->op.convert_pixels_keyed) d->op.convert_pixels_keyed(ramp, ramp, 32);
  // The name's rectangle from the layout is cut to the row's, so that a long name cannot run past
  // the area that is presented afterwards.
  set_clip(std::max(rect[0], row->x + l.name_clip[0]), std::max(rect[1], row->y + l.name_clip[1]),
           std::min(rect[2], row->x + l.name_clip[2]), std::min(rect[3], row->y + l.name_clip[3]));
  if (!clip_empty())
    font_draw_text(row->x + (l.name_left + l.name_right) / 2, row->y + l.name_top, single ? "LOADING" : row->name,
                   font(), ramp, FONT_ALIGN_CENTRE, 0);

  const int32_t bar_left = row->x + l.bar[0], bar_top = row->y + l.bar[1];
  const int32_t span = l.bar[2] - l.bar[0];
  // A step is scaled to pixels, so half of LOADING_STEPS shows half of the bar. LOADING_DONE is a
  // marker and not a count, hence its own case, and other steps are capped at LOADING_STEPS. With
  // the layout limit the span is at most 65534, and times a byte-sized step it still fits in 32
  // bits.
  const int32_t shown = step == LOADING_DONE ? span : span * std::min<int32_t>(step, LOADING_STEPS) / LOADING_STEPS;
  // The bar is drawn whole and the clip reveals its left part; the - 1 is there because the right
  // edge is inclusive.
  set_clip(std::max(rect[0], bar_left), std::max(rect[1], bar_top), std::min(rect[2], bar_left + shown - 1),
           std::min(rect[3], row->y + l.bar[3]));
  if (shown > 0 && !clip_empty()) d->op.blit_sprite(bar_left, bar_top, g_screen.palette, picture(REC_BAR));
  if (step == LOADING_DONE) {
    // Back to the full row, since the bar's clip would cut off the done mark.
    set_clip(rect[0], rect[1], rect[2], rect[3]);
    d->op.blit_sprite(row->x + l.done_x, row->y + l.done_y, g_screen.palette, picture(REC_DONE));
  }
  row->drawn_step = step;
  row->drawn_light = light;
  return true;
}

void exchange() {
  net_receive_all();
  net_send_all();
}

// A player holds up the wait only while active, short of LOADING_DONE and heard from within
// LOADING_SILENCE_MS, so a machine that falls silent cannot block the others forever.
bool player_loading(uint32_t net_index) {
  const NET_PLAYER& p = net_machine().drv.players[net_index];
  if (!(net_active_mask() & (1u << net_index))) return false;
  // Signed: a last receive time set ahead of the clock at open is not silence.
  return p.progress < LOADING_DONE && int32_t(net_clock() - p.last_receive) <= LOADING_SILENCE_MS;
}

}  // namespace

// The fields are written even when a value is out of range, so out may be used only after a result
// of 1. The last field starts at byte 84 and ends the 88 bytes.
int loadscreen_read_layout(const uint8_t* record, uint32_t size, LOADING_LAYOUT* out) {
  if (!record || size < kLayoutBytes) return 0;
  bool in_range = true;
  auto field = [&](uint32_t offset) {
    const int32_t v = read_i32(record + offset);
    if (v < -kLayoutLimit || v > kLayoutLimit) in_range = false;
    return v;
  };
  out->light_x = field(16);
  out->light_y = field(20);
  for (uint32_t i = 0; i < 4; ++i) out->name_clip[i] = field(32 + 4 * i);
  out->name_left = field(48);
  out->name_top = field(52);
  out->name_right = field(56);
  for (uint32_t i = 0; i < 4; ++i) out->bar[i] = field(64 + 4 * i);
  out->done_x = field(80);
  out->done_y = field(84);
  return in_range ? 1 : 0;
}

void loadscreen_text_ramp(const uint16_t grey[32], uint16_t colour, int light_on, uint16_t out[32]) {
  // Widens the 5-6-5 channels to 8-bit scale, leaving the low bits 0.
  const int red = (colour >> 8) & 0xF8, green = (colour >> 3) & 0xFC, blue = (colour & 0x1F) << 3;
  for (int e = 0; e < 32; ++e) {
    const uint16_t c = grey[e];
    // The three grey channels are summed to one brightness, at most 248 + 252 + 248 = 748. For
    // grey 0x8410 it is 384, so a colour channel of 128 becomes 128 * 384 / 300 = 163 with the
    // light on and 128 * 384 / 500 = 98 with it off. Bright entries would pass 255 and are
    // clamped.
    const int level = ((c >> 8) & 0xF8) + ((c >> 3) & 0xFC) + ((c & 0x1F) << 3);
    const int divisor = light_on ? 300 : 500;
    auto scale = [&](int channel) { return std::clamp(channel * level / divisor, 0, 255); };
    out[e] = uint16_t((scale(red) & 0xF8) << 8 | (scale(green) & 0xFC) << 3 | scale(blue) >> 3);
  }
}

void loadscreen_open() {
  // Releases what an earlier opening left, and gives build_rows its empty list.
  loadscreen_close();
  DRAW_INTERFACE* d = draw();
  // Without a draw interface the screen stays closed: the later calls do nothing and
  // loadscreen_all_done answers 1 at once.
  if (!d) return;
  g_screen.open = 1;
  if (d->op.reset_screen_clip) d->op.reset_screen_clip();
  d->op.fill_rect(0, 0, d->width, d->height, 0);
  const int n = build_rows();
  // With no row the screen counts as open but has neither pack nor rows, so it stays black.
  if (!n) return;
  load_pack();
  // A lone row shows "LOADING" instead of a name, so the file is not read for it.
  if (n > 1) name_rows();
  if (g_screen.pack) place_rows(n);
  net_send_progress(0);
  g_screen.timer = net_clock();
  exchange();
  loadscreen_draw();
  g_screen.timer = net_clock();
  set_clip(0, 0, d->width - 1, d->height - 1);
  if (g_screen.pack)
    d->op.blit_sprite((d->width - kBackgroundWidth) / 2, (d->height - kBackgroundHeight) / 2, g_screen.palette,
                      picture(REC_BACKGROUND));
  // The whole screen is presented, because the cleared border lies outside the rectangle that
  // loadscreen_draw shows.
  present(0, 0, d->width - 1, d->height - 1);
}

void loadscreen_draw() {
  if (!g_screen.open || !draw()) return;
  if (!launcher_active()) {
    // Nothing can be presented while the launcher is inactive, so the need is remembered and the
    // first draw after its return repaints every row.
    g_screen.redraw_all = 1;
    return;
  }
  if (g_screen.redraw_all) {
    g_screen.redraw_all = 0;
    // No step or light value equals -1, so draw_row finds each row changed.
    for (LOADING_ROW* row = g_screen.rows; row; row = row->next) row->drawn_step = row->drawn_light = -1;
  }
  if (!g_screen.pack) return;
  const bool single = g_screen.rows && !g_screen.rows->next;
  // The rows drawn are shown in one present: the rectangle around them all.
  int32_t shown[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (LOADING_ROW* row = g_screen.rows; row; row = row->next) {
    if (!draw_row(row, single)) continue;
    int32_t r[4];
    row_rect(row, r);
    shown[0] = std::min(shown[0], r[0]);
    shown[1] = std::min(shown[1], r[1]);
    shown[2] = std::max(shown[2], r[2]);
    shown[3] = std::max(shown[3], r[3]);
  }
  DRAW_INTERFACE* d = draw();
  // draw_row leaves the clip on a part of its last row; the full screen is put back for whoever
  // draws next.
  set_clip(0, 0, d->width - 1, d->height - 1);
  // With no row drawn the start values remain, left is greater than right, and nothing is
  // presented.
  if (shown[0] <= shown[2]) present(shown[0], shown[1], shown[2], shown[3]);
}

uint32_t loadscreen_idle_ms() {
  // The re-report goes out once more than LOADING_RESEND_MS have passed.
  const int32_t until_resend = int32_t(g_screen.timer + uint32_t(LOADING_RESEND_MS) + 1 - net_clock());
  // Never longer than one frame, so the screen keeps moving while waiting. An overdue report gives
  // a negative number, which becomes 0: do not wait.
  return uint32_t(std::clamp<int32_t>(until_resend, 0, int32_t(LOADING_FRAME_MS)));
}

void loadscreen_set_step(int n) {
  if (!g_screen.open) return;
  net_send_progress(uint8_t(n));
  // Every report restarts the resend time, so the repeat in loadscreen_all_done counts from the
  // latest one.
  g_screen.timer = net_clock();
  exchange();
  loadscreen_draw();
}

// Keeps the network and the picture going within a long step, without reporting progress or
// touching the resend time.
void loadscreen_pump() {
  if (!g_screen.open) return;
  exchange();
  loadscreen_draw();
}

// To be polled once this machine has finished loading, since the repeated report says LOADING_DONE
// whatever step was set before. The answer 1 also closes the screen, and later calls keep
// answering 1.
int loadscreen_all_done() {
  if (!g_screen.open) return 1;
  if (int32_t(net_clock() - g_screen.timer) > LOADING_RESEND_MS) {
    net_send_progress(LOADING_DONE);
    g_screen.timer = net_clock();
    exchange();
    loadscreen_draw();
  }
  // Runs on every poll, so the test below sees the newest progress and the rows show it before the
  // screen closes.
  exchange();
  loadscreen_draw();
  for (uint32_t n = 0; n < NET_PLAYERS; ++n)
    if (player_loading(n)) return 0;
  loadscreen_close();
  return 1;
}

void loadscreen_close() {
  free_pack();
  for (LOADING_ROW* row = g_screen.rows; row;) {
    // Read before the row is freed, as the link lies inside it.
    LOADING_ROW* next = row->next;
    mem_free(row);
    row = next;
  }
  // Comes last: the steps above still need the pack, the palette flag and the rows.
  g_screen = LOADING_SCREEN{};
}

int loadscreen_is_open() { return g_screen.open; }

// The list stays owned by the screen; its pointers end with loadscreen_close, which
// loadscreen_all_done and loadscreen_open also call.
const LOADING_ROW* loadscreen_rows() { return g_screen.rows; }
