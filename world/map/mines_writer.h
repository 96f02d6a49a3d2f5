// Writer of the mine description "misc\mines": one key line per value.
#pragma once
#include <cstdint>
#include <string>

struct MINES_DESC_TEXT {
  std::string shot;          // a shot description of the shots collection
  int32_t mark_picture = 0;  // "vor": picture number of the crater kind
  int32_t damage = 0;
  int32_t level = 0;         // 0 .. 7
  int32_t destroyobjs = 0;
  int32_t radius = 0;        // pixels
};

// False with the reason for a level outside 0 .. 7 or a shot name that is empty or holds a
// blank.
bool mines_desc_encode(const MINES_DESC_TEXT& desc, std::string& text, std::string& error);
