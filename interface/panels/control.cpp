// The base control's operation bodies.
#include "interface/panels/control.h"

#include "interface/panels/panel.h"
#include "interface/windows/window_manager.h"

// Supplies the neutral behaviour of a control, so that a subclass overrides what it needs: key and
// control events answer 0, which lets the panel ask the next child, and a capture is given up on
// request.
CONTROL::CONTROL(uint8_t id, int32_t x, int32_t y, int32_t hint_text_id) : id(id), x(x), y(y), hint_text_id(hint_text_id) {}

void CONTROL::delete_control(int flags) {
  // The object was built by placement new in a heap block, so its destructor is called by hand
  // before the block is freed.
  this->~CONTROL();
  if (flags & 1) mem_free(this);
}

void CONTROL::attach(intptr_t) {}
void CONTROL::detach() {}
void CONTROL::tick(int, int) {}
void CONTROL::reset() {}
void CONTROL::draw() {}
void CONTROL::mouse(const INPUT_EVENT*) {}
int CONTROL::key(const INPUT_EVENT*) { return 0; }
int CONTROL::may_release(CONTROL*) { return 1; }
void CONTROL::on_release(CONTROL*) {}
void CONTROL::on_capture(CONTROL*) {}
int CONTROL::cursor_at(int, int, CURSOR_REQUEST*) { return 0; }
int CONTROL::hint_at(int, int, HINT_RECORD* record) { return hint_from_text_id(panel, hint_text_id, id, record); }
int CONTROL::control_event(uint32_t, int32_t, int32_t, int32_t) { return 0; }
