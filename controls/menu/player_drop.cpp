// The player-drop panel. The network transport opens it when a player stays silent and
// reads its vote mask with every turn-state message.
#include "engine/input/input.h"
#include "controls/menu/player_drop.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "controls/game_menu.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_session_calls.h"
#include "engine/net/net_session_hooks.h"
#include "engine/pictures/palette.h"
#include "interface/resources/user_palette.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/windows/window_manager.h"
#include "world/players/players.h"

// Runs the vote on silent players: a countdown, a mask of the local votes and, where it can be
// built, a panel showing both. open_player_drop starts the state and tries to build the panel,
// whose tick then matches the rows to the network's masks and calls player_drop_update. A click on
// a local toggle flips a bit of vote_mask, which player_drop_vote_mask hands out. All of it shares
// g_player_drop, which works with a null panel. Installed session hooks take the place of the
// open, close and mask calls.
PLAYER_DROP_STATE g_player_drop = {};

namespace {

constexpr const char* PACK_NAME = "pdrop.dat";
constexpr uint32_t PANEL_TAG = make_tag("PDRP");
// The four frames take FRAME_Z to FRAME_Z + 3, that is 51 to 54, between the panel and the clock.
constexpr int32_t PANEL_Z = 50, FRAME_Z = 51, CLOCK_Z = 58, MENU_Z = 305;
constexpr int32_t CLOCK_X = 10, CLOCK_Y = 60;

const PACK_USE PDROP_USES[] = {
    {PDROP_PALETTE, PACK_PALETTE},        {PDROP_NAME_FONT, PACK_FONT},    {PDROP_RECTS, PACK_RECT_TABLE},
    {PDROP_PICTURE, PACK_PICTURE},        {PDROP_FRAME, PACK_PICTURE},     {PDROP_FRAME + 1, PACK_PICTURE},
    {PDROP_FRAME + 2, PACK_PICTURE},      {PDROP_FRAME + 3, PACK_PICTURE}, {PDROP_TOGGLE_PALETTE, PACK_PALETTE},
    {PDROP_TOGGLE, PACK_PICTURE},         {PDROP_TOGGLE + 1, PACK_PICTURE}, {PDROP_TOGGLE + 2, PACK_PICTURE},
    {PDROP_TOGGLE + 3, PACK_PICTURE},
};
// Every rectangle a row uses: the name and the toggles of voters 0..11.
constexpr uint32_t PDROP_RECTS_NEEDED = 16 * (PDROP_SLOTS - 1) + 3 + PDROP_SLOTS;

int32_t ticks_left(uint32_t now) {
  // The signed difference stays right when the millisecond clock wraps. At 25 ticks a second,
  // 60000 ms gives 1500 and 999 ms gives 24; a passed deadline gives 0.
  const int32_t ms = int32_t(g_player_drop.deadline - now);
  return ms > 0 ? int32_t(int64_t(ms) * 25 / 1000) : 0;
}

// The player of a network slot, or -1: the transport numbers only the occupied slots of
// the session, so slot and player differ once a seat stays empty.
int32_t player_of(int32_t slot) {
  const int32_t p = net_machine().session.net_to_slot[slot];
  return p >= 0 && p < PDROP_SLOTS ? p : -1;
}

// A slot takes part when it is in the game and its player (0..11) is in state 1 or 3.
bool slot_plays(int32_t slot, uint32_t active) {
  if (!(active & (1u << slot))) return false;
  const int32_t p = player_of(slot);
  if (p < 0) return false;
  const int state = player_record_state(p);
  return state == PLAYER_HUMAN || state == PLAYER_PRESENT;
}

// Does nothing when the control is absent, so update_row can call it on every tick.
void delete_id(PANEL* panel, uint8_t id) {
  if (CONTROL* c = panel_find_control(panel, id)) panel_delete_control(panel, c);
}

void delete_toggles(PANEL* panel, int32_t slot) {
  for (int32_t voter = 0; voter < PDROP_SLOTS; ++voter) delete_id(panel, pdrop_toggle_id(slot, voter));
}

// Also takes panels that build_panel gave up halfway. Frames and palettes are released before the
// pack and the block they refer to, and the destructor is called by hand because the panel was
// placed in a mem_alloc block.
void free_panel(PLAYER_DROP_PANEL* panel) {
  for (OVERLAY& frame : panel->frames) overlay_hide(&frame);
  panel->destroy();
  pal_unregister(panel->palette);
  pal_unregister(panel->toggle_palette);
  interface_pack_free(&panel->pack);
  panel->~PLAYER_DROP_PANEL();
  mem_free(panel);
}

// Centres the box, with its size rounded up and its corner rounded down to multiples of 16 across
// and 8 down. A 300 x 200 picture on a 640 x 480 screen becomes 304 x 200 at left 160. Its centred
// top of 140 would end at 340, past 480 - 180, so the top becomes 480 - 200 - 160 = 120.
void place(const int32_t box[4], int32_t out[4]) {
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  const int32_t w = ((box[2] - box[0] + 1) + 15) & ~15, h = ((box[3] - box[1] + 1) + 7) & ~7;
  int32_t left = std::max(0, (sw - w) / 2) & ~15;
  int32_t top = (sh - h) / 2;
  if (top + h > sh - 180) top = sh - h - 160;
  top = std::max(0, top) & ~7;
  out[0] = left;
  out[1] = top;
  out[2] = left + w - 1;
  out[3] = top + h - 1;
}

// Null after the pack's report: the panel then shows nothing.
PLAYER_DROP_PANEL* build_panel() {
  void* block = mem_alloc(sizeof(PLAYER_DROP_PANEL), "pdrop");
  if (!block) return nullptr;
  PLAYER_DROP_PANEL* panel = new (block) PLAYER_DROP_PANEL();
  uint32_t entries = 0;
  // The table must reach the last toggle, slot 11 with voter 11, at index 190, so 191 places are
  // needed. The report below is only for a pack that did load.
  if (!interface_pack_load(&panel->pack, PACK_NAME, PDROP_USES, uint32_t(sizeof PDROP_USES / sizeof PDROP_USES[0])) ||
      !(panel->rects = pack_rect_table(&panel->pack, PDROP_RECTS, &entries)) || entries < PDROP_RECTS_NEEDED) {
    if (panel->pack.block) report_error("I_GRAPH", "%s: the rectangle table holds %u of %u places\n", PACK_NAME,
                                        entries, PDROP_RECTS_NEEDED);
    free_panel(panel);
    return nullptr;
  }
  panel->rect_count = entries;
  if (!pal_register_record(PAL_KIND_INTERFACE, PACK_NAME, PDROP_PALETTE, panel->palette) ||
      !pal_register_record(PAL_KIND_INTERFACE, PACK_NAME, PDROP_TOGGLE_PALETTE, panel->toggle_palette)) {
    free_panel(panel);
    return nullptr;
  }
  const RLE_SPRITE* picture = pack_picture(&panel->pack, PDROP_PICTURE);
  // The picture stores its width less one but its full height, so only the height is reduced to
  // get an inclusive corner.
  const int32_t box[4] = {0, 0, int32_t(picture->width_m1), int32_t(picture->height) - 1};
  int32_t rect[4];
  place(box, rect);
  if (!panel->create(PANEL_TAG, rect, PANEL_Z, 0, 1)) {
    report_error("I_GRAPH", "%s: no panel of %d x %d pixels can open\n", PACK_NAME, box[2] + 1, box[3] + 1);
    free_panel(panel);
    return nullptr;
  }
  // Control ids double as indexes into this table: names and toggles find their places by their
  // own id.
  panel_set_rect_table(panel, panel->rects, panel->rect_count);
  for (int i = 0; i < 4; ++i) {
    overlay_set_picture(&panel->frames[i], rect[0], rect[1], pack_picture(&panel->pack, PDROP_FRAME + uint32_t(i)),
                        panel->palette);
    overlay_show(&panel->frames[i], FRAME_Z + i);
  }
  return panel;
}

// Runs on every tick for every slot, so it creates only what is missing and removes what no longer
// applies.
void update_row(PLAYER_DROP_PANEL* panel, int32_t slot, uint32_t active, uint32_t lagging, uint32_t local) {
  if (!slot_plays(slot, active)) {
    delete_id(panel, pdrop_name_id(slot));
    delete_toggles(panel, slot);
    return;
  }
  if (!panel_find_control(panel, pdrop_name_id(slot))) {
    const int32_t p = player_of(slot);
    // The colours live in the panel, one table per slot, so each name can have its player's colour
    // in entry 1.
    uint16_t* colours = panel->name_colours[slot];
    colours[1] = g_user_palette[USER_PALETTE_PLAYER_FIRST + p];
    if (MN_TEXT* name = control_new<MN_TEXT>("mn_text", pdrop_name_id(slot), uint32_t(pdrop_name_id(slot)),
                                             pack_font(&panel->pack, PDROP_NAME_FONT), colours)) {
      mn_text_set_text(name, g_players[p].name);
      panel_add_control(panel, name, 0, 1, 0);
    }
  }
  if (!(lagging & (1u << slot))) {
    delete_toggles(panel, slot);
    return;
  }
  const RLE_SPRITE* pictures[4];
  for (uint32_t k = 0; k < 4; ++k) pictures[k] = pack_picture(&panel->pack, PDROP_TOGGLE + k);
  for (int32_t voter = 0; voter < PDROP_SLOTS; ++voter) {
    const uint8_t id = pdrop_toggle_id(slot, voter);
    // A voter who is silent too gets no toggle, which also leaves out the slot's own column.
    if (!slot_plays(voter, active) || (lagging & (1u << voter))) {
      delete_id(panel, id);
      continue;
    }
    const bool own = uint32_t(voter) == local;
    // The local vote comes from this machine's mask, the others from what each voter last
    // reported.
    const bool on = own ? (g_player_drop.vote_mask >> slot) & 1 : (net_player_reported_lagging(uint32_t(voter)) >> slot) & 1;
    auto* toggle = dynamic_cast<MN_CBUTTON*>(panel_find_control(panel, id));
    if (!toggle) {
      const int32_t* r = panel_rect_at(panel, id);
      toggle = control_new<MN_CBUTTON>("mn_cbutton", id, r ? r[0] : 0, r ? r[1] : 0, own ? 1 : 0, on ? 1 : 0, pictures,
                                       panel->toggle_palette, -1, 0);
      if (!toggle) continue;
      panel_add_control(panel, toggle, 0, 2, 0);
    }
    // Looks 0 and 1 are another voter's off and on, 2 and 3 the local voter's. A local yes is 2 +
    // 1 = 3.
    const uint8_t look = uint8_t((own ? 2 : 0) + (on ? 1 : 0));
    if (toggle->picture_index != look) toggle->set_picture(look);
  }
}

}  // namespace

void player_drop_update() {
  PLAYER_DROP_STATE& s = g_player_drop;
  if (!s.open) return;
  const uint32_t now = net_clock();
  // From the deadline on, each call replaces the votes with every active slot still lagging, so
  // later clicks do not last.
  if (int32_t(now - s.deadline) >= 0) s.vote_mask = net_lagging_mask() & net_active_mask();
  // The clock keeps the z it already has; CLOCK_Z is used only while that is 0.
  if (s.panel) clock_show(&s.panel->clock, CLOCK_X, CLOCK_Y, ticks_left(now), s.panel->clock.z ? s.panel->clock.z : CLOCK_Z);
}

void player_drop_toggle(int32_t control_id) {
  // Undoes pdrop_toggle_id: id 40 is 16 * 2 + 3 + 5, so slot 2 and voter 5. A name's id ends in 1
  // and gives voter -2, which is refused.
  const int32_t slot = control_id >> 4, voter = (control_id & 15) - 3;
  if (slot >= PDROP_SLOTS || voter < 0 || voter >= PDROP_SLOTS) return;
  if (uint32_t(voter) != net_machine().drv.local) return;
  // Only the mask changes here; update_row gives the toggle its new look on the next tick.
  g_player_drop.vote_mask ^= 1u << slot;
}

void PLAYER_DROP_PANEL::tick(int ticked, int covered) {
  // The masks are read once so that all twelve rows are drawn from the same state.
  const uint32_t active = net_active_mask(), lagging = net_lagging_mask(), local = net_machine().drv.local;
  for (int32_t slot = 0; slot < PDROP_SLOTS; ++slot) update_row(this, slot, active, lagging, local);
  player_drop_update();
  PANEL::tick(ticked, covered);
}

void PLAYER_DROP_PANEL::draw_background() {
  // The base class draws first, so the picture lies over its background.
  PANEL::draw_background();
  if (const RLE_SPRITE* picture = pack_picture(&pack, PDROP_PICTURE); picture && g_draw_interface)
    g_draw_interface->op.blit_sprite_to(0, 0, picture, palette, &target);
}

int PLAYER_DROP_PANEL::control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) {
  if (PANEL::control_event(panel_tag, control_id, notification, value)) return 1;
  if (panel_tag != PANEL_TAG) return 0;
  // The low four bits are 3 to 14 for toggles. A click on another voter's toggle is still taken,
  // though it changes nothing.
  const int32_t row_part = control_id & 15;
  if (row_part < 3 || row_part >= 3 + PDROP_SLOTS) return 0;
  player_drop_toggle(control_id);
  return 1;
}

void open_player_drop() {
  if (g_net_session_hooks.open_drop) {
    g_net_session_hooks.open_drop();
    return;
  }
  PLAYER_DROP_STATE& s = g_player_drop;
  // A repeated call must not restart the countdown or clear the votes.
  if (s.open) return;
  // The state is filled in before the panel is built, so the vote runs even if build_panel returns
  // null.
  s.open = 1;
  s.vote_mask = 0;
  s.deadline = net_clock() + PDROP_COUNTDOWN_MS;
  // The panel takes the menu's place even when it cannot be shown.
  if (game_menu_is_open() || window_find_by_priority(MENU_Z)) game_menu_close();
  s.panel = build_panel();
  player_drop_update();
}

void close_player_drop() {
  if (g_net_session_hooks.close_drop) {
    g_net_session_hooks.close_drop();
    return;
  }
  PLAYER_DROP_STATE& s = g_player_drop;
  if (!s.open) return;
  if (s.panel) {
    // The clock is a member of the panel, so it has to be hidden before the panel's memory is
    // freed.
    clock_hide(&s.panel->clock);
    free_panel(s.panel);
  }
  // Clears the panel pointer along with the votes, so nothing reaches the freed panel and the next
  // opening starts afresh.
  s = {};
}

uint32_t player_drop_vote_mask() {
  if (g_net_session_hooks.vote_mask) return g_net_session_hooks.vote_mask();
  // Without a window the frame does not tick the panel: the countdown is kept here.
  player_drop_update();
  return g_player_drop.vote_mask;
}
