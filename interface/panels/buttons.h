// Picture buttons (push and check buttons), text labels and the factories that place
// them by a panel's rectangle table.
#pragma once
#include <cstdint>

#include "interface/panels/control.h"

struct RLE_SPRITE;
struct FONT;

// Button state bits.
enum : uint8_t { BUTTON_PRESSED = 1, BUTTON_HOTKEY = 2, BUTTON_HOVER = 4 };
constexpr uint8_t PICTURE_NONE = 255;
// A text coordinate at or above this stands for a share of the box in thousandths.
constexpr int32_t TEXT_COORD_SHARE = 0x40000000;

class PICTURE_BUTTON : public CONTROL {
 public:
  PICTURE_BUTTON(uint8_t id, int32_t x, int32_t y, int32_t picture_count, const RLE_SPRITE* const* pictures,
                 const uint16_t* palette, int32_t hotkey, int32_t hint_text_id);
  void delete_control(int flags) override;
  void attach(intptr_t mask_picture) override;   // the attach value is the hit-area picture
  void detach() override;
  void draw() override;
  int cursor_at(int x, int y, CURSOR_REQUEST* request) override;
  virtual void set_picture(int32_t i);
  // How many looks the push-button state chooses from: one per picture here; a button
  // drawn otherwise has looks of its own and no pictures.
  virtual int32_t looks() const { return picture_count; }

  uint8_t state = 0;
  int32_t picture_count;
  const RLE_SPRITE** pictures;   // "butt.picarr"; null when it could not be had (count 0)
  const uint16_t* palette;
  uint8_t picture_index = PICTURE_NONE;
  int32_t hotkey;
};

class PUSH_BUTTON : public PICTURE_BUTTON {
 public:
  using PICTURE_BUTTON::PICTURE_BUTTON;
  void reset() override;
  void mouse(const INPUT_EVENT* event) override;
  int key(const INPUT_EVENT* event) override;
  void on_release(CONTROL* new_holder) override;
  void choose_picture();
};

class CHECK_BUTTON : public PICTURE_BUTTON {
 public:
  using PICTURE_BUTTON::PICTURE_BUTTON;
  void reset() override;
  void mouse(const INPUT_EVENT* event) override;
  int key(const INPUT_EVENT* event) override;
};

class TEXT_LABEL : public CONTROL {
 public:
  TEXT_LABEL(uint8_t id, const int32_t box[4], int32_t text_x, int32_t text_y, int32_t hint_text_id, int32_t spacing);
  void delete_control(int flags) override;
  void detach() override;
  void draw() override;

  char* text = nullptr;             // "staticstr"; null none
  const FONT* font = nullptr;
  const uint16_t* colours = nullptr;
  int32_t text_x, text_y;
  int32_t spacing;
  int32_t box_width, box_height;
};

void text_label_set(TEXT_LABEL* label, const char* text, const FONT* font, const uint16_t* colours);
void text_label_set_text(TEXT_LABEL* label, const char* text);

// Factories: the control at the top-left corner of rectangle-table entry rect_index,
// added with group 0; null (nothing made) when the entry does not exist or memory
// runs out.
PUSH_BUTTON* create_pushbutton(PANEL* panel, uint8_t id, uint32_t rect_index, int32_t priority, int32_t picture_count,
                               const RLE_SPRITE* const* pictures, const RLE_SPRITE* attach_picture,
                               const uint16_t* palette, int32_t hotkey, int32_t hint_text_id);
CHECK_BUTTON* create_checkbutton(PANEL* panel, uint8_t id, uint32_t rect_index, int32_t priority,
                                 int32_t picture_count, const RLE_SPRITE* const* pictures,
                                 const RLE_SPRITE* attach_picture, const uint16_t* palette, int32_t hotkey,
                                 int32_t hint_text_id);
TEXT_LABEL* create_static(PANEL* panel, uint8_t id, uint32_t rect_index, int32_t text_x, int32_t text_y,
                          int32_t priority, const char* text, const FONT* font, const uint16_t* colours,
                          int32_t hint_text_id);
TEXT_LABEL* create_static_at_rect(PANEL* panel, uint8_t id, uint32_t rect_index, uint32_t corner_index,
                                  int32_t priority, const char* text, const FONT* font, const uint16_t* colours,
                                  int32_t hint_text_id);
