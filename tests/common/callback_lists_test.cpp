// Callback lists: order, removal during walks, nested walks.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/callback_lists.h"

namespace {

// Every test callback appends its letter to the log and then runs its body, if any.
std::string g_log;
// Bodies are looked up by letter when a callback is called, not when it is registered, so a case
// may set one after adding its callback. A letter without an entry returns 1, which lets the walk
// go on.
std::map<char, std::function<int()>> g_body;

// Each letter instantiates its own function with its own address, so removal by function can tell
// the callbacks apart. The letter is logged before the body runs, so what a nested walk logs comes
// after the letter that started it.
template <char C>
int step() {
  g_log += C;
  auto body = g_body.find(C);
  return body == g_body.end() ? 1 : body->second();
}

template <char C>
int on_message(plat_hwnd, uint32_t message, plat_wparam, plat_lparam, plat_lresult* result) {
  g_log += C;
  auto body = g_body.find(C);
  // Returning here leaves the result pointer untouched, so a message callback without a body can
  // be walked with a null result. Callbacks given a body need a real one.
  if (body == g_body.end()) return 1;
  *result = static_cast<plat_lresult>(message);
  return body->second();
}

// Gives the address of the head pointer rather than the first node, because an insertion in front
// of the first node has to change the head itself.
PRIORITY_NODE** head(int list) { return &g_priority_lists.heads[list]; }

void add(int list, int32_t priority, CALLBACK_FN callback) { callback_list_add(head(list), priority, callback_ptr(callback)); }

// Static nodes a case links in; they are unlinked, never freed, after the case.
PRIORITY_NODE g_static_nodes[4];

bool is_static(const PRIORITY_NODE* node) {
  for (const PRIORITY_NODE& s : g_static_nodes)
    if (node == &s) return true;
  return false;
}

// The head is read again on each pass, since removing a node changes it; the loop ends when the
// list is empty. Static nodes are recognised by address and removed as nodes, because they were
// never allocated on the heap.
void clear_lists() {
  for (int list = 0; list < LIST_COUNT; ++list) {
    while (PRIORITY_NODE* node = *head(list)) {
      if (is_static(node))
        callback_list_remove(node);
      else
        callback_list_remove_fn(node, node->callback);
    }
  }
}

struct ListCase {
  const char* name;
  std::function<void()> setup;   // registers the callbacks and their bodies
  int list;                      // the list walked
  std::string expected_log;      // callbacks in call order
  int expected_result;           // what the walk returns
};

// The lambdas only store the registration work. Nothing enters a list while this table is built; a
// case's callbacks are added when the test calls its setup.
const ListCase kCases[] = {
    {"ascending priority",
     [] {
       add(LIST_TICK, 30, step<'A'>);
       add(LIST_TICK, 10, step<'B'>);
       add(LIST_TICK, 20, step<'C'>);
     },
     LIST_TICK, "BCA", 1},
    {"equal priorities keep registration order, also before the head",
     [] {
       // A and B tie at 5, C at 1 goes in front, D at 5 queues behind B, and E at -7 goes in front
       // of C, giving E C A B D.
       add(LIST_PRE_WINDOW, 5, step<'A'>);
       add(LIST_PRE_WINDOW, 5, step<'B'>);
       add(LIST_PRE_WINDOW, 1, step<'C'>);
       add(LIST_PRE_WINDOW, 5, step<'D'>);
       add(LIST_PRE_WINDOW, -7, step<'E'>);
     },
     LIST_PRE_WINDOW, "ECABD", 1},
    {"done list descending, ties in registration order, zero results ignored",
     [] {
       // B and C tie at 3 and keep their order, then come D at 2 and A at 1. B returns 0, yet C, D
       // and A still run and the walk returns 1, unlike the other lists.
       add(LIST_DONE, 1, step<'A'>);
       add(LIST_DONE, 3, step<'B'>);
       add(LIST_DONE, 3, step<'C'>);
       add(LIST_DONE, 2, step<'D'>);
       g_body['B'] = [] { return 0; };
     },
     LIST_DONE, "BCDA", 1},
    {"a zero result stops the walk",
     [] {
       add(LIST_POST_WINDOW, 1, step<'A'>);
       add(LIST_POST_WINDOW, 2, step<'B'>);
       add(LIST_POST_WINDOW, 3, step<'C'>);
       g_body['B'] = [] { return 0; };
     },
     LIST_POST_WINDOW, "AB", 0},
    {"a callback removing a later node: that node is not called",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       add(LIST_TICK, 3, step<'C'>);
       g_body['A'] = [] {
         // B is A's successor when A starts. A next pointer taken before the call would be stale
         // afterwards unless the removal corrects it.
         tick_list_remove(step<'B'>);
         return 1;
       };
     },
     LIST_TICK, "AC", 1},
    {"a callback removing itself: its successor still runs",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       add(LIST_TICK, 3, step<'C'>);
       g_body['B'] = [] {
         // The node being walked is gone when B returns, so the step to C cannot be read from it
         // at that point.
         tick_list_remove(step<'B'>);
         return 1;
       };
     },
     LIST_TICK, "ABC", 1},
    {"a callback removing itself and its successor",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       add(LIST_TICK, 3, step<'C'>);
       g_body['A'] = [] {
         // The first removal takes the current node and the second takes the node that would have
         // followed it, so the walk has to land on C.
         tick_list_remove(step<'A'>);
         tick_list_remove(step<'B'>);
         return 1;
       };
     },
     LIST_TICK, "AC", 1},
    {"a callback removing itself with no successor ends the walk completed",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       g_body['B'] = [] {
         // The removal comes first, so B has no successor at that moment and the walk is finished.
         // C then joins the list at the same priority but is not called in this walk. Added before
         // the removal, C would have been B's successor.
         tick_list_remove(step<'B'>);
         tick_list_add(2, step<'C'>);   // replaces itself, as the game's loading wait does
         return 1;
       };
     },
     LIST_TICK, "AB", 1},
    {"a message walk nested in a tick walk keeps the tick walk's cursor",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       message_list_add(1, on_message<'m'>);
       message_list_add(2, on_message<'n'>);
       g_body['A'] = [] {
         callback_list_walk_message(nullptr, MSG_USER, 0, 0, nullptr, nullptr);
         return 1;
       };
     },
     LIST_TICK, "AmnB", 1},
    {"a message handled inside a tick walk: the tick walk goes on with its own next",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       message_list_add(1, on_message<'m'>);
       message_list_add(2, on_message<'n'>);
       g_body['A'] = [] {
         plat_lresult result = 0;
         // The inner walk stops at m, so n is missing from the log. Its zero does not reach the
         // tick walk, because A returns 1 itself.
         callback_list_walk_message(nullptr, MSG_USER, 0, 0, &result, nullptr);
         return 1;
       };
       g_body['m'] = [] { return 0; };   // handled: the message walk stops on m
     },
     LIST_TICK, "AmB", 1},
    {"a nested walk removing the outer walk's current node",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       message_list_add(1, on_message<'m'>);
       g_body['A'] = [] {
         plat_lresult result = 0;
         callback_list_walk_message(nullptr, MSG_USER, 0, 0, &result, nullptr);
         return 1;
       };
       // The removal happens two levels down, while the message walk is the innermost one. The
       // tick walk must still find its way from the freed node to B.
       g_body['m'] = [] {
         tick_list_remove(step<'A'>);   // frees the node the tick walk stands on
         return 1;
       };
     },
     LIST_TICK, "AmB", 1},
    {"a nested walk of the same list",
     [] {
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
       g_body['B'] = [] {
         // The inner walk calls B again, and without this flag that would recurse without end. The
         // outer walk logs A and B, the inner one A and B again, hence ABAB. Clearing the flag
         // afterwards lets the case run again in the same process.
         static bool inside = false;
         if (!inside) {
           inside = true;
           callback_list_walk(LIST_TICK);
           inside = false;
         }
         return 1;
       };
     },
     LIST_TICK, "ABAB", 1},
    {"a null callback adds nothing",
     [] {
       callback_list_add(head(LIST_TICK), 1, nullptr);
       add(LIST_TICK, 2, step<'A'>);
     },
     LIST_TICK, "A", 1},
    {"static nodes and heap nodes share one order",
     [] {
       // S is registered first at 2, A at 1 goes ahead of it, and B at 2 follows it as the later
       // of the tie, giving A S B.
       callback_list_insert(&g_static_nodes[0], head(LIST_TICK), 2, callback_ptr(step<'S'>));
       add(LIST_TICK, 1, step<'A'>);
       add(LIST_TICK, 2, step<'B'>);
     },
     LIST_TICK, "ASB", 1},
    {"an empty list completes",
     [] {},
     LIST_DONE, "", 1},
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

// The lists, log and bodies are globals shared by all tests here, so the fixture empties the lists
// and bodies both before and after each one.
class CallbackListsTest : public ::testing::TestWithParam<ListCase> {
 protected:
  void SetUp() override {
    clear_lists();
    g_log.clear();
    g_body.clear();
  }
  void TearDown() override {
    clear_lists();
    g_body.clear();
  }
};

TEST_P(CallbackListsTest, WalkCallsInOrder) {
  const ListCase& c = GetParam();
  // Registration has to follow SetUp, which empties the lists, and precede the walk.
  c.setup();
  EXPECT_EQ(callback_list_walk(c.list), c.expected_result);
  EXPECT_EQ(g_log, c.expected_log);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallbackListsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "ascending priority" becomes "ascending_priority". The cast
                           // matters because isalnum is undefined for negative char values.
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The message walk: the first callback that returns 0 handles the message and its
// stored result is the answer; the rest are not called.
TEST_F(CallbackListsTest, MessageWalkStopsAtTheHandler) {
  message_list_add(1, on_message<'m'>);
  message_list_add(2, on_message<'h'>);
  message_list_add(3, on_message<'z'>);
  g_body['h'] = [] { return 0; };
  plat_lresult result = 0;
  // Starting at -1 shows that the walk writes this value itself, whether it ends up 1 or 0.
  int handled = -1;
  EXPECT_EQ(callback_list_walk_message(nullptr, MSG_USER + 5, 0, 0, &result, &handled), 0);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(result, static_cast<plat_lresult>(MSG_USER + 5));
  EXPECT_EQ(g_log, "mh");

  message_list_remove(on_message<'h'>);
  g_log.clear();
  // With h gone, m and z both return 1, so the walk completes and handled goes back from 1 to 0.
  EXPECT_EQ(callback_list_walk_message(nullptr, MSG_USER, 0, 0, &result, &handled), 1);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(g_log, "mz");
}

// Removing a node that no list holds, or by a callback no node carries, leaves every
// list and the node as they were.
TEST_F(CallbackListsTest, RemovingWhatIsNotThereChangesNothing) {
  add(LIST_TICK, 1, step<'A'>);
  message_list_add(1, on_message<'m'>);
  PRIORITY_NODE* tick_head = *head(LIST_TICK);
  // This node points at the real tick head without being in the list. A removal that unlinked it
  // unchecked would show up in the pointers compared below.
  PRIORITY_NODE outside{callback_ptr(step<'X'>), 4, tick_head};

  callback_list_remove(&outside);
  tick_list_remove(step<'X'>);
  message_list_remove(on_message<'z'>);

  EXPECT_EQ(outside.next, tick_head);
  EXPECT_EQ(*head(LIST_TICK), tick_head);
  EXPECT_EQ(tick_head->next, nullptr);
  // A fatal check, because the next line dereferences the head.
  ASSERT_NE(*head(LIST_MESSAGE), nullptr);
  EXPECT_EQ((*head(LIST_MESSAGE))->next, nullptr);
  EXPECT_EQ(callback_list_walk(LIST_TICK), 1);
  EXPECT_EQ(g_log, "A");
}

// A static node taken out keeps its next pointer and can be found by contains.
TEST_F(CallbackListsTest, RemovedStaticNodeKeepsItsNext) {
  // The done list runs in descending order, so S at 9 stands before T at 1 and its next is T.
  callback_list_insert(&g_static_nodes[0], head(LIST_DONE), 9, callback_ptr(step<'S'>));
  callback_list_insert(&g_static_nodes[1], head(LIST_DONE), 1, callback_ptr(step<'T'>));
  EXPECT_EQ(callback_list_contains(&g_static_nodes[1], *head(LIST_DONE)), 1);
  callback_list_remove(&g_static_nodes[0]);
  EXPECT_EQ(*head(LIST_DONE), &g_static_nodes[1]);
  EXPECT_EQ(g_static_nodes[0].next, &g_static_nodes[1]);
  EXPECT_EQ(callback_list_contains(&g_static_nodes[0], *head(LIST_DONE)), 0);
}

}  // namespace
