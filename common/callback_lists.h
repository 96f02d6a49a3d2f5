// Priority-ordered callback lists: five per deliverable, walked at fixed moments.
#pragma once
#include <cstdint>
#include "platform/window.h"

typedef int (*CALLBACK_FN)();
typedef int (*MESSAGE_CALLBACK_FN)(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                                   plat_lresult* result);

struct PRIORITY_NODE {
  void* callback;            // CALLBACK_FN, or MESSAGE_CALLBACK_FN on the message list
  int32_t priority;
  PRIORITY_NODE* next;
};

enum : int {
  LIST_PRE_WINDOW = 0,   // game module: init pass 1
  LIST_POST_WINDOW = 1,  // game module: init pass 2
  LIST_TICK = 2,         // idle / play
  LIST_DONE = 3,         // descending priority; results ignored
  LIST_MESSAGE = 4,      // handle list
  LIST_COUNT = 5,
};

struct PRIORITY_LISTS {
  PRIORITY_NODE* heads[LIST_COUNT];
  PRIORITY_NODE* cursor;
};

// This deliverable's lists.
extern PRIORITY_LISTS g_priority_lists;
