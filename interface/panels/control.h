// Controls: the elements of a panel. A control paints its one-byte id into the panel's
// mask, draws itself into the panel's surface and reports only through the panel.
#pragma once
#include <cstdint>
#include <new>

#include "engine/module/memory.h"
#include "interface/windows/window.h"

class PANEL;
struct INPUT_EVENT;

class CONTROL {
 public:
  CONTROL(uint8_t id, int32_t x, int32_t y, int32_t hint_text_id);
  CONTROL(const CONTROL&) = delete;
  CONTROL& operator=(const CONTROL&) = delete;
  virtual ~CONTROL() = default;

  // Ends the control; bit 0 frees its memory (controls live in tagged heap blocks).
  virtual void delete_control(int flags);
  virtual void attach(intptr_t attach_value);
  virtual void detach();
  virtual void tick(int ticked, int covered);
  virtual void reset();
  virtual void draw();
  virtual void mouse(const INPUT_EVENT* event);   // panel coordinates
  virtual int key(const INPUT_EVENT* event);
  virtual int may_release(CONTROL* new_holder);
  virtual void on_release(CONTROL* new_holder);
  virtual void on_capture(CONTROL* old_holder);
  virtual int cursor_at(int x, int y, CURSOR_REQUEST* request);
  virtual int hint_at(int x, int y, HINT_RECORD* record);
  virtual int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value);

  CONTROL* above = nullptr;   // towards higher priority
  CONTROL* below = nullptr;
  uint8_t id;
  int32_t group = 0;
  int32_t x, y;
  int32_t hint_text_id;
  int32_t priority = 0;
  PANEL* panel = nullptr;
};

// Allocates a T in a block tagged tag and constructs it; null when memory runs out.
// delete_control (1) ends it.
template <class T, class... ARGS>
T* control_new(const char* tag, ARGS&&... arguments) {
  void* block = mem_alloc(sizeof(T), "%s", tag);
  return block ? new (block) T(static_cast<ARGS&&>(arguments)...) : nullptr;
}
