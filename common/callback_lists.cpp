// Priority-ordered callback lists: insertion, removal and the walk every walker uses.
#include "common/callback_lists.h"

#include <new>

// Keeps linked lists of callbacks sorted by priority and runs them, while callbacks may change the
// very list being walked. Adding allocates a node and links it in by priority; removal finds the
// list that holds the node, shifts the walks standing on it and unlinks it. Walks share a chain of
// frames through which removal reaches their cursors. No lock guards the lists or the chain, so
// walks and changes belong on one thread.
PRIORITY_LISTS g_priority_lists;

namespace {

// One walk under way. Walks nest (a message walk inside a tick walk), so each keeps
// its own cursor here and removal fixes every walk that stands on the node.
struct WALK_FRAME {
  PRIORITY_NODE* cursor;
  bool moved;            // removal already moved cursor to the successor
  WALK_FRAME* outer;
};

WALK_FRAME* g_walk_top = nullptr;

// Compares the address of the head slot, so callers must pass the slot itself; a copied head
// pointer would sort ascending.
bool is_done_list(PRIORITY_NODE* const* head) { return head == &g_priority_lists.heads[LIST_DONE]; }

// Whether node belongs before a node of the given priority in this list.
bool goes_after(const PRIORITY_NODE* existing, int32_t priority, bool descending) {
  // Equal priorities count as going first: 20 added to 10, 20, 30 lands after the old 20, and in
  // the done list's 30, 20, 10 also after the old 20.
  return descending ? existing->priority >= priority : existing->priority <= priority;
}

// Searches the whole chain, since nested walks can stand on the same node. If one call removes a
// node and then its successor, the cursor moves twice and moved stays set.
void move_cursors_past(PRIORITY_NODE* node) {
  for (WALK_FRAME* frame = g_walk_top; frame; frame = frame->outer) {
    if (frame->cursor == node) {
      frame->cursor = node->next;
      frame->moved = true;
    }
  }
}

// Enters a walk of one list: pushes its frame for the time of the walk.
class WalkScope {
 public:
  // The chain stores the address of frame_, so a scope must not be copied and scopes must end in
  // reverse order of entry, as locals do.
  explicit WalkScope(PRIORITY_NODE* head) : frame_{head, false, g_walk_top} { g_walk_top = &frame_; }
  ~WalkScope() { g_walk_top = frame_.outer; }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;

  PRIORITY_NODE* current() const { return frame_.cursor; }
  void begin_call() { frame_.moved = false; }
  // After a call: step to the successor unless removal already did.
  void advance() {
    if (!frame_.moved && frame_.cursor) frame_.cursor = frame_.cursor->next;
  }

 private:
  WALK_FRAME frame_;
};

}  // namespace

// The node must not be in a list already, because its only next pointer is overwritten.
PRIORITY_NODE* callback_list_insert(PRIORITY_NODE* node, PRIORITY_NODE** head, int32_t priority, void* callback) {
  node->callback = callback;
  node->priority = priority;
  const bool descending = is_done_list(head);
  PRIORITY_NODE* previous = nullptr;
  for (PRIORITY_NODE* current = *head; current && goes_after(current, priority, descending); current = current->next)
    previous = current;
  if (previous) {
    node->next = previous->next;
    previous->next = node;
  } else {
    node->next = *head;
    *head = node;
  }
  return node;
}

void callback_list_add(PRIORITY_NODE** head, int32_t priority, void* callback) {
  if (!callback) return;
  PRIORITY_NODE* node = new (std::nothrow) PRIORITY_NODE{};
  if (!node) return;
  callback_list_insert(node, head, priority, callback);
}

int callback_list_contains(const PRIORITY_NODE* node, const PRIORITY_NODE* first) {
  for (const PRIORITY_NODE* current = first; current; current = current->next)
    if (current == node) return 1;
  return 0;
}

void callback_list_remove(PRIORITY_NODE* node) {
  if (!node) return;
  for (PRIORITY_NODE*& head : g_priority_lists.heads) {
    if (!callback_list_contains(node, head)) continue;
    move_cursors_past(node);
    if (head == node) {
      head = node->next;
    } else {
      PRIORITY_NODE* previous = head;
      while (previous->next != node) previous = previous->next;
      previous->next = node->next;
    }
    return;
  }
}

void callback_list_remove_fn(PRIORITY_NODE* first, void* callback) {
  for (PRIORITY_NODE* current = first; current; current = current->next) {
    if (current->callback != callback) continue;
    // Unlinking must come before the delete, so that no list or cursor still points at freed
    // memory. The return then keeps the loop from reading current->next.
    callback_list_remove(current);
    delete current;
    return;
  }
}

void tick_list_add(int32_t priority, CALLBACK_FN callback) {
  callback_list_add(&g_priority_lists.heads[LIST_TICK], priority, callback_ptr(callback));
}

void tick_list_remove(CALLBACK_FN callback) {
  callback_list_remove_fn(g_priority_lists.heads[LIST_TICK], callback_ptr(callback));
}

void message_list_add(int32_t priority, MESSAGE_CALLBACK_FN callback) {
  callback_list_add(&g_priority_lists.heads[LIST_MESSAGE], priority, callback_ptr(callback));
}

void message_list_remove(MESSAGE_CALLBACK_FN callback) {
  callback_list_remove_fn(g_priority_lists.heads[LIST_MESSAGE], callback_ptr(callback));
}

int callback_list_walk(int list) {
  // The message list is refused because its callbacks take five arguments and the cast below would
  // call them with none.
  if (list < 0 || list >= LIST_COUNT || list == LIST_MESSAGE) return 1;
  WalkScope walk(g_priority_lists.heads[list]);
  while (PRIORITY_NODE* node = walk.current()) {
    walk.begin_call();
    const int result = reinterpret_cast<CALLBACK_FN>(node->callback)();
    if (result == 0 && list != LIST_DONE) return 0;
    // The callback may have freed its own node, so the walk goes on from the scope's cursor and
    // not from node.
    walk.advance();
  }
  return 1;
}

int callback_list_walk_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                               plat_lresult* result, int* handled) {
  // Cleared before the walk, so an empty list also reports 0.
  if (handled) *handled = 0;
  WalkScope walk(g_priority_lists.heads[LIST_MESSAGE]);
  while (PRIORITY_NODE* node = walk.current()) {
    walk.begin_call();
    const int passed = reinterpret_cast<MESSAGE_CALLBACK_FN>(node->callback)(window, message, wparam, lparam, result);
    if (passed == 0) {
      if (handled) *handled = 1;
      return 0;
    }
    walk.advance();
  }
  return 1;
}
