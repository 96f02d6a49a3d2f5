// The player-drop panel: while a player is silent in network play, the players' rows
// with a toggle per voter, the local votes and a 60-second countdown.
#pragma once
#include <cstdint>

#include "interface/overlays/clock_overlay.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_pack.h"

// Records of pdrop.dat.
enum : uint32_t {
  PDROP_PALETTE = 0, PDROP_NAME_FONT = 1, PDROP_RECTS = 2, PDROP_PICTURE = 3, PDROP_FRAME = 4,   // 4..7
  PDROP_TOGGLE_PALETTE = 8, PDROP_TOGGLE = 9,                                                    // 9..12
};
constexpr int32_t PDROP_SLOTS = 12;   // players hold network slots 0..11
constexpr uint32_t PDROP_COUNTDOWN_MS = 60000;
constexpr uint8_t pdrop_name_id(int32_t slot) { return uint8_t(16 * slot + 1); }
constexpr uint8_t pdrop_toggle_id(int32_t slot, int32_t voter) { return uint8_t(16 * slot + 3 + voter); }

class PLAYER_DROP_PANEL : public PANEL {
 public:
  void tick(int ticked, int covered) override;   // player_drop_tick
  void draw_background() override;
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;

  CLOCK_OVERLAY clock;
  OVERLAY frames[4];
  INTERFACE_PACK pack{};
  uint16_t palette[256] = {};
  uint16_t toggle_palette[256] = {};
  uint16_t name_colours[PDROP_SLOTS][256] = {};
  const int32_t* rects = nullptr;
  uint32_t rect_count = 0;
};

// The panel's state: open while the lag check keeps it so, even when pdrop.dat could
// not be shown (the countdown and the votes still run).
struct PLAYER_DROP_STATE {
  int open;
  uint32_t vote_mask;
  uint32_t deadline;              // ms
  PLAYER_DROP_PANEL* panel;       // null when the pack was missing or bad
};
extern PLAYER_DROP_STATE g_player_drop;

// The votes and the clock, once per frame, also without a window.
void player_drop_update();
// Flips the local voter's bit of the slot whose toggle id it is; other toggles are ignored.
void player_drop_toggle(int32_t control_id);
