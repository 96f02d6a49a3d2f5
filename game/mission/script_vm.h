// The stack machine that runs one mission script: postfix words, 60 operations.
#pragma once
#include <cstdint>

#include "game/mission/mission_state.h"

struct SCRIPT_VM {
  int32_t stack[SCRIPT_STACK];
  int32_t depth = 0;
  int32_t finished = 0;
  // One run from an empty stack; the block's end ends it like the end word, and so does a
  // malformed operation (too few operands, a full stack, an index out of range).
  // 1 keeps the script, 0 when it marked itself finished.
  int run(const int32_t* words, uint32_t word_count);
};
