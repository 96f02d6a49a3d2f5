// Test seam of the stand-in game modes: the operations that answer 0.
#pragma once
#include <cstdint>

enum : uint32_t {
  CGAME_OP_LOAD_KEYS = 1,
  CGAME_OP_READ_MISSION_DESC = 2,
  CGAME_OP_ON_START = 4,
  CGAME_OP_SETUP_STARTS = 8,
  CGAME_OP_BIND_GROUPS = 16,
  CGAME_OP_START_VIEW = 32,
};
extern uint32_t g_cgame_standin_refusals;
