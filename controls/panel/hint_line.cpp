// The hint line: placement from the interface pictures, the hint of each frame, the text
// filtering of key labels and the bars.
#include "controls/panel/hint_line.h"

#include <cstdio>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/font.h"
#include "interface/panels/buttons.h"
#include "interface/resources/interface_desc.h"
#include "interface/windows/window_manager.h"
#include "engine/module/module_globals.h"
#include "renderer/draw_interface.h"

// Shows the current hint in a small panel and lets it lapse when it is no longer asked for.
// hint_line_set turns a record into a text and bar values and pushes the expiry ahead; once the
// expiry is reached, the same call clears them. The setters compare with what is stored and
// invalidate only on a change, so repeating a hint each frame is cheap, and draw works from the
// stored values alone. hint_line_open closes an earlier line first, then builds the panel, its
// label and the overlay.
HINT_LINE g_hint_line;

namespace {

constexpr uint32_t HINT_TAG = make_tag("TTWN");
constexpr int32_t HINT_Z = 20, HINT_OVERLAY_Z = 21, HINT_HINT_ID = 1;
constexpr int32_t LABEL_ID = 1, LABEL_RECT = 1;
constexpr int32_t CONTROL_GROUPS = 100;
constexpr int32_t RIGHT_EDGE = 639;
constexpr int32_t NUMBER_GAP = 6;                 // the number's top below its bar
constexpr int32_t BAR_COLOURS[HINT_BARS] = {2, 8, 3, 3};
constexpr int CALLBACK_BUFFER = 256;              // what a kind-3 hint may write

HINT_LINE& p = g_hint_line;

// Frame and fill rectangles alternate in the table from 3 on: bar 0 has 3 and 4, bar 3 has 9 and
// 10.
uint32_t frame_rect(int i) { return uint32_t(3 + 2 * i); }
uint32_t fill_rect(int i) { return uint32_t(4 + 2 * i); }

void hide_bars() {
  for (int i = 0; i < HINT_BARS; ++i) hint_line_set_bar(i, -1, -1);
}

// Appends the labels a mark-up group asks for: key_<action> words only.
void append_group(const char* group, char* out, size_t& n) {
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, group);
  for (int t = 0; t < tokens.count; ++t) {
    const char* word = tokens.lower_text[t];
    // A group may hold several words, and each key word in it adds its label. Other words, and
    // actions that match no name, add nothing.
    if (std::strncmp(word, "key_", 4) != 0) continue;
    for (int a = 0; a < KEY_BINDING_COUNT; ++a) {
      if (std::strcmp(word + 4, g_key_action_names[a]) != 0) continue;
      const char* label = g_key_bindings[a].label;
      // A label may fill its array without a 0, so the array's size ends the loop too. The bound
      // on n leaves the last byte of out for the 0.
      for (size_t k = 0; k < sizeof g_key_bindings[a].label && label[k] && n < size_t(HINT_TEXT_MAX); ++k)
        out[n++] = label[k];
      break;
    }
  }
}

}  // namespace

void hint_filter_text(const char* text, char* out) {
  // For an action named stop whose label is S, "Halt (~key_stop~)" becomes "Halt (S)". The
  // caller's out must hold HINT_TEXT_MAX + 1 bytes; a null text gives an empty one.
  size_t n = 0;
  for (const char* c = text ? text : ""; *c && n < size_t(HINT_TEXT_MAX);) {
    if (*c != '~') {
      out[n++] = *c++;
      continue;
    }
    // Without a closing tilde the rest of the text counts as the group, so it is never shown as
    // plain characters.
    const char* end = std::strchr(c + 1, '~');
    const size_t length = end ? size_t(end - c - 1) : std::strlen(c + 1);
    char group[HINT_TEXT_MAX + 1];
    const size_t kept = length < sizeof group - 1 ? length : sizeof group - 1;
    std::memcpy(group, c + 1, kept);
    group[kept] = 0;
    append_group(group, out, n);
    // Steps over the full group even when only part of it was kept: for "~ab~x" that is 1 + 2 + 1
    // = 4, which lands on x.
    c += 1 + length + (end ? 1 : 0);
  }
  out[n] = 0;
}

void HINT_LINE::draw_background() {
  PANEL::draw_background();
  const RLE_SPRITE* picture = interface_picture(INTR_HINT_PICTURE);
  // The picture's offsets place the line on the screen: its top-left is the panel's.
  if (picture && g_draw_interface && !panel_clip_empty(this))
    g_draw_interface->op.blit_sprite_to(-picture->dx, -picture->dy, picture, g_interface_palette, &target);
}

void HINT_LINE::draw() {
  PANEL::draw();
  if (!g_draw_interface || panel_clip_empty(this)) return;
  const FONT* small = interface_font(INTR_GROUP_FONT);
  for (int i = 0; i < HINT_BARS; ++i) {
    if (bar_fills[i] == HINT_BAR_HIDDEN) continue;
    const int32_t* frame = panel_rect_at(this, frame_rect(i));
    const int32_t* fill = panel_rect_at(this, fill_rect(i));
    if (!frame || !fill) continue;
    if (const RLE_SPRITE* picture = interface_picture(INTR_HINT_BAR_FIRST + uint32_t(i)))
      g_draw_interface->op.blit_sprite_to(frame[0], frame[1], picture, g_interface_palette, &target);
    // The stored fill is already a width in pixels. At 0 the frame and the number are still drawn,
    // just no fill.
    if (bar_fills[i] != 0)
      panel_fill_rect(this, fill[0], fill[1], bar_fills[i], fill[3] - fill[1] + 1, g_interface_palette[BAR_COLOURS[i]]);
    if (bar_values[i] != -1 && small) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", bar_values[i]);
      // Centred on the full bar and not on its filled part, so the number stays in place as the
      // value changes.
      const int32_t centre = (fill[0] + fill[2]) / 2;
      panel_draw_text(this, centre, fill[3] + NUMBER_GAP, number, small, g_interface_palette, FONT_ALIGN_CENTRE, 0);
    }
  }
}

int hint_line_open() {
  hint_line_close();
  uint32_t entries = 0;
  const int32_t* table = pack_rect_table(&g_interface_pack, INTR_HINT_RECTS, &entries);
  const RLE_SPRITE* picture = interface_picture(INTR_HINT_PICTURE);
  if (!table || !picture) return 0;
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  // The picture is outside input: one that does not fit the screen gives no line.
  const int32_t w = picture->width_m1 + 1, h = picture->height;
  // The right edge is inclusive. With dx -100 and a width of 200, right is 539 and left is 340.
  const int32_t right = RIGHT_EDGE + picture->dx, left = right - w + 1;
  if (h < 1 || h > sh || left < 0 || right >= sw) return 0;
  const int32_t rect[4] = {left, sh - h, right, sh - 1};
  if (!panel_create(&p, HINT_TAG, rect, HINT_Z, HINT_HINT_ID, 0)) return 0;
  panel_set_rect_table(&p, table, entries);
  std::memset(p.text, 0, sizeof p.text);
  for (int i = 0; i < HINT_BARS; ++i) {
    // Reset before the panel is first drawn, so values from an earlier opening do not show up
    // again.
    p.bar_values[i] = -1;
    p.bar_fills[i] = HINT_BAR_HIDDEN;
  }
  p.label = create_static(&p, uint8_t(LABEL_ID), LABEL_RECT, 0, 0, 0, "", interface_font(INTR_INTERFACE_FONT),
                          g_interface_palette, 0);
  // Marks the line as already expired; the first real hint moves this ahead.
  p.expiry = net_clock();
  if (const RLE_SPRITE* overlay = interface_picture(INTR_HINT_OVERLAY)) {
    overlay_set_picture(&p.overlay, p.left - overlay->dx, p.top - overlay->dy, overlay, g_interface_palette);
    overlay_show(&p.overlay, HINT_OVERLAY_Z);
  }
  return 1;
}

void hint_line_close() {
  // The overlay is shown apart from the panel, so it is hidden before the early return for a
  // closed panel.
  if (overlay_is_shown(&p.overlay)) overlay_hide(&p.overlay);
  if (!p.surface && !window_is_shown(&p)) return;
  panel_delete_controls_upto(&p, CONTROL_GROUPS);
  // The label was one of the deleted controls; hint_line_set_text tests this pointer before using
  // it.
  p.label = nullptr;
  p.destroy();
}

void hint_line_set_text(const char* text) {
  char filtered[HINT_TEXT_MAX + 1];
  hint_filter_text(text, filtered);
  // The filtered texts are compared, so a changed key binding updates the line even if the raw
  // hint is the same.
  if (std::strcmp(filtered, p.text) == 0) return;
  std::memcpy(p.text, filtered, std::strlen(filtered) + 1);
  if (p.label) text_label_set_text(p.label, p.text);
}

void hint_line_set_bar(int i, int32_t value, int32_t percent) {
  if (i < 0 || i >= HINT_BARS) return;
  int32_t fill = percent;
  // 255 has to be caught before the clamp below, which would otherwise draw it as a full bar.
  if (percent == 255 || percent < 0) {
    fill = HINT_BAR_HIDDEN;
  } else if (percent > 0) {
    const int32_t* r = panel_rect_at(&p, fill_rect(i));
    const int32_t width = r ? r[2] - r[0] + 1 : 0;
    // The division rounds down: 50 percent of 41 pixels is 20, and 1 percent of it is 0, an empty
    // bar.
    fill = (percent > 100 ? 100 : percent) * width / 100;
  }
  if (p.bar_values[i] == value && p.bar_fills[i] == fill) return;
  // While no panel surface exists there is nothing to redraw, but the values are still stored.
  if (p.surface)
    if (const int32_t* r = panel_rect_at(&p, frame_rect(i))) control_invalidate_rect(&p, r[0], r[1], r[2], r[3]);
  p.bar_values[i] = value;
  p.bar_fills[i] = fill;
}

void hint_line_set(const HINT_RECORD* record) {
  const uint32_t now = net_clock();
  if (record) {
    switch (record->kind) {
      case HINT_TEXT_BARS:
        p.expiry = now + HINT_KEEP_MS;
        hint_line_set_text(record->text);
        for (int i = 0; i < HINT_BARS; ++i) {
          // A fill of 255 in the record's byte is the hidden bar.
          hint_line_set_bar(i, record->words[i], record->bars[i]);
        }
        break;
      case HINT_TEXT:
        // An empty text does not renew the expiry, so the previous hint stays until its time is
        // up.
        if (record->text && *record->text) {
          p.expiry = now + HINT_KEEP_MS;
          hint_line_set_text(record->text);
          hide_bars();
        }
        break;
      case HINT_CALLBACK:
        if (record->callback) {
          char buffer[CALLBACK_BUFFER] = {};
          // The callback may return a text of its own or write into the buffer and return null;
          // both are handled below.
          const char* text = record->callback(record->words[0], record->words[1], uint32_t(record->words[2]),
                                              record->words[3], buffer);
          // Ends the text whatever the callback wrote.
          buffer[CALLBACK_BUFFER - 1] = 0;
          p.expiry = now + HINT_KEEP_MS;
          hint_line_set_text(text ? text : buffer);
          hide_bars();
        }
        break;
      default: break;
    }
  }
  // The signed difference keeps working when the clock wraps: with expiry fffffff0 and now 10 in
  // hex it is 32, so the hint has expired. Right after a renewal it is -200, so nothing is
  // cleared.
  if (int32_t(now - p.expiry) >= 0) {
    hint_line_set_text("");
    hide_bars();
  }
}
