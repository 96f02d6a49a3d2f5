// A callback node linked into one of the module's lists at static initialisation
// and taken out again when the library is unloaded.
#pragma once
#include "common/callback_lists.h"

class StaticRegistration {
 public:
  StaticRegistration(int list, int32_t priority, void* callback) {
    callback_list_insert(&node_, &g_priority_lists.heads[list], priority, callback);
  }
  ~StaticRegistration() { callback_list_remove(&node_); }
  StaticRegistration(const StaticRegistration&) = delete;
  StaticRegistration& operator=(const StaticRegistration&) = delete;

 private:
  PRIORITY_NODE node_{};
};

constexpr int32_t PRIORITY_KEYBOARD = 0x8000;
constexpr int32_t PRIORITY_INPUT = 0x8100;
constexpr int32_t PRIORITY_GAME = 0x10000000;
