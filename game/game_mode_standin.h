// Test seam of the stand-in game modes: the operations that answer 0, and the calls of
// the command stream's operations that the stand-ins only record.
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

struct CGAME_STANDIN_CALLS {
  uint32_t side_results;
  int result_player, result;           // the last side_result
  uint32_t saves;
  int save_player;                     // the last execute_save
  char save_name[16];
  uint8_t save_identity[16];
};
extern CGAME_STANDIN_CALLS g_cgame_standin_calls;
