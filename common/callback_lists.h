// Priority-ordered callback lists: five per deliverable, walked at fixed moments.
#pragma once
#include <cstdint>
#include "platform/display/window.h"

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

// The list heads; each walk keeps its own cursor on a stack of walks under way.
struct PRIORITY_LISTS {
  PRIORITY_NODE* heads[LIST_COUNT];
};

// This deliverable's lists.
extern PRIORITY_LISTS g_priority_lists;

// Links a node the caller owns (static or allocated once) into a list: ascending
// priority, the done list descending, equal priorities in insertion order.
// Returns the node.
PRIORITY_NODE* callback_list_insert(PRIORITY_NODE* node, PRIORITY_NODE** head, int32_t priority, void* callback);
// Allocates a node and inserts it; a null callback or a failed allocation adds nothing.
void callback_list_add(PRIORITY_NODE** head, int32_t priority, void* callback);
// Takes the node out of whichever list holds it (searched in index order); a node
// in no list is left alone. The node is not freed and its next is kept. Any walk
// whose cursor stands on the node moves on to its successor.
void callback_list_remove(PRIORITY_NODE* node);
// 1 when node is reached by following next pointers from first, else 0.
int callback_list_contains(const PRIORITY_NODE* node, const PRIORITY_NODE* first);
// Removes and frees the first node from first on that carries callback; only for
// nodes made by callback_list_add.
void callback_list_remove_fn(PRIORITY_NODE* first, void* callback);

// Run-time registrations on the tick list and the message list.
void tick_list_add(int32_t priority, CALLBACK_FN callback);
void tick_list_remove(CALLBACK_FN callback);
void message_list_add(int32_t priority, MESSAGE_CALLBACK_FN callback);
void message_list_remove(MESSAGE_CALLBACK_FN callback);

// Walks one of the int (void) lists. Returns 1 when the walk reached the end, 0 when
// a callback returned 0 (never for the done list, whose results are ignored).
// Each walk keeps its own cursor, so a walk nested inside a callback never moves the
// outer walk.
int callback_list_walk(int list);
// Walks the message list with the message. Returns 0 when a callback handled the
// message (returned 0; the answer is what it stored through result), 1 when every
// callback passed it on. handled, when given, receives 1 or 0.
int callback_list_walk_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                               plat_lresult* result, int* handled);

// The callback of a node as the void pointer the lists store.
template <typename FN>
inline void* callback_ptr(FN* callback) {
  return reinterpret_cast<void*>(callback);
}
