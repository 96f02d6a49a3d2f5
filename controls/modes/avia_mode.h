// The aviation-call mode: way points and target points for an air-support call, sent as
// support commands.
#pragma once
#include <cstdint>

#include "controls/modes/command_mode.h"

constexpr int AVIA_POINTS = 12;

struct AVIA_POINT {
  uint8_t is_target;   // 1 target point, 0 way point
  int16_t x, y;        // map pixels
};

struct AVIA_MODE : COMMAND_MODE {
  int enter() override;
  void leave() override;
  int command(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;
  int left_click(int32_t, int32_t) override { return 1; }
  int right_click(int32_t x, int32_t y) override;
  int order_at(int32_t map_x, int32_t map_y) override;   // avia_mode_add_waypoint
  void planes_changed() override;
  void draw_minimap() override;
  int cursor_at(int32_t map_x, int32_t map_y, int32_t object, CURSOR_REQUEST* request) override;

  uint8_t plane_kind = 0;     // the player's plane slot 0 .. 3
  uint8_t plane_number = 1;   // planes to send, 1 .. 5
  uint8_t point_count = 0;
  AVIA_POINT points[AVIA_POINTS] = {};
};
extern AVIA_MODE g_avia_mode;
