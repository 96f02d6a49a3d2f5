// Text labels and the factories that place controls by a panel's rectangle table.
#include <algorithm>
#include <cstring>

#include "engine/module/memory.h"
#include "interface/panels/buttons.h"
#include "interface/panels/panel.h"

namespace {

// Rectangle tables come from a pack: a coordinate is kept to a span no panel reaches, so
// no sum of positions and sizes leaves i32.
constexpr int32_t COORD_LIMIT = 1 << 20;
// Returns out itself, so the caller's array must live as long as the result is used; a missing
// entry gives null and leaves out untouched.
const int32_t* table_rect(const PANEL* panel, uint32_t i, int32_t out[4]) {
  const int32_t* r = panel_rect_at(panel, i);
  if (!r) return nullptr;
  for (int k = 0; k < 4; ++k) out[k] = std::clamp(r[k], -COORD_LIMIT, COORD_LIMIT);
  return out;
}

// The box edges are inclusive, hence the minus 1. A label not yet added to a panel has nothing to
// mark.
void mark_box(TEXT_LABEL* label) {
  if (label->panel)
    control_invalidate_rect(label->panel, label->x, label->y, label->x + label->box_width - 1,
                            label->y + label->box_height - 1);
}

// A coordinate at or above 0x40000000 is a share of the box length in thousandths.
int32_t text_coordinate(int32_t value, int32_t origin, int32_t length) {
  // The product is formed in 64 bits because a large share times a long box would overflow 32.
  // With origin 0 and length 200, TEXT_COORD_SHARE + 500 gives 500 * 200 / 1000 = 100; a value
  // below the threshold passes as it is.
  const int64_t v = value < TEXT_COORD_SHARE ? value : origin + int64_t(value - TEXT_COORD_SHARE) * length / 1000;
  return int32_t(std::clamp<int64_t>(v, -COORD_LIMIT, COORD_LIMIT));
}

template <class BUTTON>
BUTTON* create_button(PANEL* panel, const char* tag, uint8_t id, uint32_t rect_index, int32_t priority,
                      int32_t picture_count, const RLE_SPRITE* const* pictures, const RLE_SPRITE* attach_picture,
                      const uint16_t* palette, int32_t hotkey, int32_t hint_text_id) {
  int32_t kept[4];
  const int32_t* r = table_rect(panel, rect_index, kept);
  if (!r) return nullptr;
  // Just the entry's top-left corner is used: a button's drawn size comes from its pictures, not
  // from the rectangle.
  BUTTON* button = control_new<BUTTON>(tag, id, r[0], r[1], picture_count, pictures, palette, hotkey, hint_text_id);
  // Adding the button calls its attach with this picture, which paints the button's id into the
  // panel's mask; with a null picture no hit area is painted.
  if (button) panel_add_control(panel, button, 0, priority, reinterpret_cast<intptr_t>(attach_picture));
  return button;
}

TEXT_LABEL* create_label(PANEL* panel, uint8_t id, const int32_t* box, int32_t text_x, int32_t text_y,
                         int32_t priority, const char* text, const FONT* font, const uint16_t* colours,
                         int32_t hint_text_id) {
  TEXT_LABEL* label = control_new<TEXT_LABEL>("static", id, box, text_x, text_y, hint_text_id, 2);
  if (!label) return nullptr;
  // The label is added before its text is set, because mark_box needs label->panel; in the other
  // order the first text would mark nothing for redrawing.
  panel_add_control(panel, label, 0, priority, 0);
  text_label_set(label, text, font, colours);
  return label;
}

}  // namespace

// The rectangle includes its last column and row, so a box from 10 to 109 is 100 pixels wide. The
// text position is in panel coordinates, not relative to the box.
TEXT_LABEL::TEXT_LABEL(uint8_t id, const int32_t box[4], int32_t text_x, int32_t text_y, int32_t hint_text_id,
                       int32_t spacing)
    : CONTROL(id, box[0], box[1], hint_text_id), text_x(text_x), text_y(text_y), spacing(spacing),
      box_width(box[2] - box[0] + 1), box_height(box[3] - box[1] + 1) {}

void TEXT_LABEL::delete_control(int flags) {
  // The text goes first, since the base call ends the object and may free its memory.
  mem_free(text);
  text = nullptr;
  CONTROL::delete_control(flags);
}

// Labels use the base attach, which paints no id, so there is no mask to clear here; marking the
// box lets the panel paint over the old text.
void TEXT_LABEL::detach() { mark_box(this); }

void TEXT_LABEL::draw() {
  if (!text || !panel || !font) return;
  // Cuts text that runs past the box. The scope narrows the current clip and restores it on
  // return, so controls drawn later are not affected.
  const PANEL_CLIP_SCOPE clip(panel, x, y, x + box_width - 1, y + box_height - 1);
  panel_draw_text(panel, text_x, text_y, text, font, colours, 0, spacing);
}

void text_label_set(TEXT_LABEL* label, const char* text, const FONT* font, const uint16_t* colours) {
  if (label->text) mark_box(label);
  // The new text is copied before the old one goes: it may be the old one.
  char* copy = nullptr;
  if (text) {
    const size_t n = std::strlen(text) + 1;
    copy = static_cast<char*>(mem_alloc(n, "staticstr"));
    if (copy) std::memcpy(copy, text, n);
  }
  mem_free(label->text);
  // If the copy could not be allocated, the label becomes empty and does not keep its old text;
  // the box is marked either way.
  label->text = copy;
  label->font = font;
  label->colours = colours;
  mark_box(label);
}

void text_label_set_text(TEXT_LABEL* label, const char* text) { text_label_set(label, text, label->font, label->colours); }

PUSH_BUTTON* create_pushbutton(PANEL* panel, uint8_t id, uint32_t rect_index, int32_t priority, int32_t picture_count,
                               const RLE_SPRITE* const* pictures, const RLE_SPRITE* attach_picture,
                               const uint16_t* palette, int32_t hotkey, int32_t hint_text_id) {
  return create_button<PUSH_BUTTON>(panel, "pushbutton", id, rect_index, priority, picture_count, pictures,
                                    attach_picture, palette, hotkey, hint_text_id);
}

CHECK_BUTTON* create_checkbutton(PANEL* panel, uint8_t id, uint32_t rect_index, int32_t priority,
                                 int32_t picture_count, const RLE_SPRITE* const* pictures,
                                 const RLE_SPRITE* attach_picture, const uint16_t* palette, int32_t hotkey,
                                 int32_t hint_text_id) {
  return create_button<CHECK_BUTTON>(panel, "checkbutton", id, rect_index, priority, picture_count, pictures,
                                     attach_picture, palette, hotkey, hint_text_id);
}

TEXT_LABEL* create_static(PANEL* panel, uint8_t id, uint32_t rect_index, int32_t text_x, int32_t text_y,
                          int32_t priority, const char* text, const FONT* font, const uint16_t* colours,
                          int32_t hint_text_id) {
  int32_t kept[4];
  const int32_t* box = table_rect(panel, rect_index, kept);
  if (!box) return nullptr;
  // Shares count from the panel's origin, as the coordinates they stand for.
  const int32_t tx = text_coordinate(text_x, 0, box[2] - box[0] + 1);
  const int32_t ty = text_coordinate(text_y, 0, box[3] - box[1] + 1);
  // Both positions are panel pixels by now, and draw passes them on unchanged.
  return create_label(panel, id, box, tx, ty, priority, text, font, colours, hint_text_id);
}

TEXT_LABEL* create_static_at_rect(PANEL* panel, uint8_t id, uint32_t rect_index, uint32_t corner_index,
                                  int32_t priority, const char* text, const FONT* font, const uint16_t* colours,
                                  int32_t hint_text_id) {
  // A corner may hold shares of the box: create_static keeps what it makes of them.
  const int32_t* corner = panel_rect_at(panel, corner_index);
  // The corner is read without table_rect, whose limit of 1 << 20 would destroy a share, as shares
  // start at 1 << 30. text_coordinate limits the result instead.
  if (!corner) return nullptr;
  return create_static(panel, id, rect_index, corner[0], corner[1], priority, text, font, colours, hint_text_id);
}
