// Modal message boxes.
#pragma once
#include <cstdint>
#include "platform/display/window.h"

// Buttons and icons (flags), and the result values.
enum : uint32_t {
  BOX_OK = 0x0000,
  BOX_OK_CANCEL = 0x0001,
  BOX_YES_NO = 0x0004,
  BOX_ICON_ERROR = 0x0010,
  BOX_ICON_QUESTION = 0x0020,
  BOX_ICON_WARNING = 0x0030,
  BOX_ICON_INFORMATION = 0x0040,
};
enum : int { BOX_RESULT_OK = 1, BOX_RESULT_CANCEL = 2, BOX_RESULT_YES = 6, BOX_RESULT_NO = 7 };

// Shows text under a caption and waits for an answer. Headless runs (CI set, or
// no display) print "caption: text" to standard error and return the default
// answer (the first button) at once.
int plat_message_box(plat_hwnd owner, const char* text, const char* caption, uint32_t flags);
