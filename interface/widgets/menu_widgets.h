// Menu widgets placed by their panel's rectangle table: text buttons, check buttons
// with an enabled state, images, a one-line upper-case edit box and centred text.
#pragma once
#include <cstdint>

#include "interface/panels/buttons.h"

struct FONT;
struct RLE_SPRITE;

// Text alignment of a text button in its rectangle.
enum : int32_t { MN_ALIGN_LEFT = -1, MN_ALIGN_CENTRE = 0, MN_ALIGN_RIGHT = 1 };

// Looks of a text button: index 0 normal, 1 pressed, 2 pointer over it.
constexpr int32_t MN_PBUTTON_LOOKS = 3;

// A push button drawn as a text in one of its looks. It has no pictures (a picture
// count of 0), so no picture path of its bases can reach one.
class MN_PBUTTON : public PUSH_BUTTON {
 public:
  // Copies the text and places its measured box in (x, y, width, height) by alignment.
  MN_PBUTTON(uint8_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* text, int32_t alignment,
             const FONT* font, const uint16_t* normal_colours, const uint16_t* active_colours, int32_t hotkey,
             int32_t hint_text_id);
  void delete_control(int flags) override;
  void attach(intptr_t attach_value) override;
  void draw() override;
  void mouse(const INPUT_EVENT* event) override;   // only while enabled; the hotkey always
  void set_picture(int32_t i) override;
  int32_t looks() const override;

  int32_t enabled = 1;
  int32_t text_box[4] = {0, 0, -1, -1};   // panel pixels; empty for an empty text
  char* text = nullptr;                   // "mn_pbut_text"
  const FONT* font;
  const uint16_t* normal_colours;
  const uint16_t* active_colours;
};

// Check box of four pictures: 0 disabled off, 1 disabled on, 2 enabled off, 3 enabled
// on; the picture index holds the value (bit 0) and the enabled state (bit 1).
class MN_CBUTTON : public PICTURE_BUTTON {
 public:
  MN_CBUTTON(uint8_t id, int32_t x, int32_t y, int32_t enabled, int32_t value, const RLE_SPRITE* const* pictures,
             const uint16_t* palette, int32_t hotkey, int32_t hint_text_id);
  void attach(intptr_t attach_value) override;   // the box of picture 0 goes into the mask
  void reset() override;
  void mouse(const INPUT_EVENT* event) override;
  int key(const INPUT_EVENT* event) override;

  bool is_enabled() const { return picture_index != PICTURE_NONE && (picture_index & 2); }
  bool is_on() const { return picture_index != PICTURE_NONE && (picture_index & 1); }
  void toggle();
};

// A picture at its rectangle's top-left corner; never hit.
class MN_IMAGE : public CONTROL {
 public:
  MN_IMAGE(uint8_t id, uint32_t rect_index, const RLE_SPRITE* picture, const uint16_t* palette, int32_t hint_text_id);
  void attach(intptr_t attach_value) override;
  void draw() override;

  uint32_t rect_index;
  const RLE_SPRITE* picture;
  const uint16_t* palette;
  bool placed = false;
};

constexpr int32_t MN_EDIT_TEXT_SIZE = 256;
constexpr int32_t MN_EDIT_MAX_LENGTH = MN_EDIT_TEXT_SIZE - 2;   // room for the caret and the terminator

// One line of upper-case text in its rectangle (index = its id). While editing it
// holds the panel's capture; it takes every key.
class MN_EDITBOX : public CONTROL {
 public:
  // A maximum beyond 254 is taken as 254, a negative one as 0.
  MN_EDITBOX(uint8_t id, int32_t maximum_length, const FONT* font, const uint16_t* colours);
  void attach(intptr_t attach_value) override;
  void tick(int ticked, int covered) override;
  void draw() override;
  void mouse(const INPUT_EVENT* event) override;
  int key(const INPUT_EVENT* event) override;

  void mark();
  void end_editing();

  uint32_t rect_index;
  int32_t maximum_length;
  uint32_t caret_phase = 0;
  uint8_t editing = 0;
  char text[MN_EDIT_TEXT_SIZE] = {};
  const FONT* font;
  const uint16_t* colours;
};

// Takes a text no longer than the maximum: editing ends. Longer texts are refused (0).
int mn_editbox_set_text(MN_EDITBOX* box, const char* text);

// Lines of text centred on the middle of its rectangle.
class MN_TEXT : public CONTROL {
 public:
  MN_TEXT(uint8_t id, uint32_t rect_index, const FONT* font, const uint16_t* colours);
  void delete_control(int flags) override;
  void attach(intptr_t attach_value) override;
  void draw() override;

  uint32_t rect_index;
  char* text = nullptr;   // "mn_text_str"; null none
  const FONT* font;
  const uint16_t* colours;
};

// Replaces the text by a copy (null: none); nothing is marked for redraw.
void mn_text_set_text(MN_TEXT* control, const char* text);
