// Panels: windows with a 16-bit surface of their own and a mask of control ids per
// pixel, through which mouse events reach controls of any shape.
#pragma once
#include <cstdint>

#include "interface/windows/window.h"
#include "renderer/draw_interface.h"

class CONTROL;
struct FONT;
struct WIDGET_PACK;

// Groups up to this value are owned (deleted) by the panel.
constexpr int32_t PANEL_OWNED_GROUP_MAX = 32767;

class PANEL : public WINDOW {
 public:
  PANEL() = default;

  void tick(int ticked, int covered) override;
  void redraw_all() override;
  int on_shown() override;
  void on_hidden() override;
  void mouse(const INPUT_EVENT* event) override;
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;
  int key(const INPUT_EVENT* event) override;
  void on_capture_lost() override;
  void on_capture() override;
  void redraw_dirty() override;
  void blit() override;
  void draw_background() override;
  void draw() override;
  void field_scrolled(int dx, int dy) override;
  void field_drawn() override;
  int cursor_at(int x, int y, CURSOR_REQUEST* request) override;
  int hint_at(int x, int y, HINT_RECORD* record) override;
  // Pushes {'/CTL', the panel's tag, control id + 256 x notification, value}.
  virtual void post(int32_t control_id, int32_t notification, int32_t value);
  virtual void notify(CONTROL* control, int32_t notification, int32_t value);
  virtual int create(uint32_t tag, const int32_t rect[4], int32_t z, int32_t hint_text_id, int32_t modal);
  virtual void destroy();
  // The picture pack a panel keeps for the menu widgets (palette, fonts, scroller and
  // slider pictures); none by default.
  virtual const WIDGET_PACK* picture_pack() const { return nullptr; }

  BLIT_TARGET target{};             // the surface, pitch = width; the clip in panel pixels
  uint16_t* surface = nullptr;      // "solidpic"
  uint8_t* mask = nullptr;          // "solidmsk": control id per pixel
  CONTROL* first_child = nullptr;   // highest priority first
  CONTROL* last_child = nullptr;
  CONTROL* captured_child = nullptr;
  CONTROL* hovered_child = nullptr;
  const int32_t* rect_table = nullptr;   // 16-byte entries, owned by the caller
  uint32_t rect_count = 0;

  int32_t width() const { return right - left + 1; }
  int32_t height() const { return bottom - top + 1; }
};

// Aligns the rectangle to cells, allocates surface and mask, adds the input region
// (event mask 1535, priority z + 32768) and shows the panel. window_show's result;
// 0 with nothing shown when memory or the region cannot be had.
int panel_create(PANEL* panel, uint32_t tag, const int32_t rect[4], int32_t z, int32_t hint_text_id, int32_t modal);
// Deletes the owned children, hides the panel, frees what create took.
void panel_destroy(PANEL* panel);

CONTROL* panel_add_control(PANEL* panel, CONTROL* control, int32_t group, int32_t priority, intptr_t attach_value);
void panel_remove_control(PANEL* panel, CONTROL* control);
void panel_delete_control(PANEL* panel, CONTROL* control);
void panel_delete_controls_upto(PANEL* panel, int32_t group);
CONTROL* panel_find_control(PANEL* panel, int32_t id);
CONTROL* panel_capture_control(PANEL* panel, CONTROL* control, int force);
CONTROL* panel_release_control(PANEL* panel, int force);

// The rectangle table and its entry count; an index outside it gives null below.
void panel_set_rect_table(PANEL* panel, const int32_t* table, uint32_t entries);
const int32_t* panel_rect_at(const PANEL* panel, uint32_t i);
CONTROL* panel_find_control_at_rect(PANEL* panel, uint32_t i);

// Drawing into the panel, in panel pixels, clipped to the drawing clip, which always
// lies inside the surface.
void panel_set_clip(PANEL* panel, int32_t left, int32_t top, int32_t right, int32_t bottom);   // screen rectangle
void panel_fill_rect(PANEL* panel, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
int panel_draw_text(PANEL* panel, int32_t x, int32_t y, const char* text, const FONT* font, const uint16_t* colours,
                    int alignment, int spacing);
void panel_fill_id_rect(PANEL* panel, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t id);
void panel_mask_replace_id(PANEL* panel, uint8_t old_id, uint8_t new_id);
// Whether the drawing clip holds any pixel.
bool panel_clip_empty(const PANEL* panel);

// Narrows the panel's drawing clip to a rectangle in panel pixels (within the clip it
// had) for one scope, and gives the old clip back when the scope ends.
class PANEL_CLIP_SCOPE {
 public:
  PANEL_CLIP_SCOPE(PANEL* panel, int32_t left, int32_t top, int32_t right, int32_t bottom);
  ~PANEL_CLIP_SCOPE();
  PANEL_CLIP_SCOPE(const PANEL_CLIP_SCOPE&) = delete;
  PANEL_CLIP_SCOPE& operator=(const PANEL_CLIP_SCOPE&) = delete;
  // Whether the narrowed clip holds no pixel.
  bool empty() const { return panel_clip_empty(panel_); }

 private:
  PANEL* panel_;
  int32_t saved_[4];
};

// Marks a rectangle in panel pixels for redraw (window grid 0x02 above the panel's z).
void control_invalidate_rect(PANEL* panel, int32_t left, int32_t top, int32_t right, int32_t bottom);
