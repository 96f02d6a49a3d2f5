// Message boxes and their shared, counted picture pack.
#include "interface/boxes/message_box.h"

#include <algorithm>
#include <new>

#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/palette.h"
#include "interface/resources/interface_pack.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"

namespace {

// Opens panels that show a text with one or two buttons and posts the chosen button's id as the
// answer. Open boxes sit in one shared list, and its count decides when the picture pack and its
// colour tables are loaded and freed. open_message_box allocates a box, counts it in, creates the
// window and adds the controls; end_box undoes this for an opened box. A box must be counted in
// before its pictures are looked up, and counted out after its controls are gone, because they are
// built with fonts and tables of the pack.
constexpr const char* PACK_NAME = "msgb.dat";
constexpr const char* TAG = "I_GRAPH";
constexpr int32_t Z_CEILING = 420, Z_FLOOR = 320;
constexpr int32_t BOTTOM_MARGIN = 180, BOTTOM_OFFSET = 160;
constexpr int32_t CONTROL_PRIORITY = 3;
constexpr int32_t OWNED_GROUP = 10000;
constexpr uint8_t KEY_ESCAPE = 27, KEY_ENTER = 13;

const PACK_USE USES[] = {
    {MSGB_PALETTE, PACK_PALETTE},        {MSGB_RECTS, PACK_RECT_TABLE},       {MSGB_BACKGROUND, PACK_PICTURE},
    {MSGB_TEXT_FONT, PACK_FONT},         {MSGB_TEXT_PALETTE, PACK_PALETTE},   {MSGB_BUTTON_FONT, PACK_FONT},
    {MSGB_ACTIVE_PALETTE, PACK_PALETTE}, {MSGB_NORMAL_PALETTE, PACK_PALETTE},
};
// The position in this list is the index into SHARED::colours. A fifth palette would also need a
// larger colours array and higher loop limits in colours_of and load_pack.
constexpr uint32_t PALETTE_RECORDS[] = {MSGB_PALETTE, MSGB_TEXT_PALETTE, MSGB_ACTIVE_PALETTE, MSGB_NORMAL_PALETTE};

// The shared state: the pack, its four colour tables (indexed as PALETTE_RECORDS) and
// the open boxes.
struct SHARED {
  INTERFACE_PACK pack;
  uint16_t colours[4][256];
  // Head of the list linked through next_open, newest box first.
  MESSAGE_BOX* open;
  int32_t count;
};
SHARED g_shared{};

// Turns a record number into its table: MSGB_TEXT_PALETTE is record 4 but stands second in
// PALETTE_RECORDS, so it gives colours[1]. A record that is no palette gives null.
const uint16_t* colours_of(uint32_t record) {
  for (int i = 0; i < 4; ++i)
    if (PALETTE_RECORDS[i] == record) return g_shared.colours[i];
  return nullptr;
}

// Also runs after load_pack stopped partway, so it unregisters tables whose registration failed or
// was not reached.
void free_pack() {
  for (auto& table : g_shared.colours) pal_unregister(table);
  interface_pack_free(&g_shared.pack);
}

int load_pack() {
  if (!interface_pack_load(&g_shared.pack, PACK_NAME, USES, sizeof USES / sizeof USES[0])) return 0;
  uint32_t entries = 0;
  pack_rect_table(&g_shared.pack, MSGB_RECTS, &entries);
  // Rectangles 2 to 5 are used later, so a table with fewer than six entries is refused before any
  // box is built on it.
  if (entries < MSGB_RECT_ENTRIES) {
    report_error(TAG, "Bad record %u of %s: %u rectangles\n", MSGB_RECTS, PACK_NAME, entries);
    free_pack();
    return 0;
  }
  for (int i = 0; i < 4; ++i)
    if (!pal_register_record(PAL_KIND_INTERFACE, PACK_NAME, PALETTE_RECORDS[i], g_shared.colours[i])) {
      free_pack();
      return 0;
    }
  return 1;
}

// Counts a box in; the first one loads the pack.
int acquire(MESSAGE_BOX* box) {
  // Loading comes before linking, so a failed load leaves the list and the count as they were.
  if (g_shared.count == 0 && !load_pack()) return 0;
  box->next_open = g_shared.open;
  g_shared.open = box;
  ++g_shared.count;
  return 1;
}

void release(MESSAGE_BOX* box) {
  // Walks the links rather than the boxes, so the head needs no case of its own. A box that is not
  // in the list changes nothing, the count included.
  for (MESSAGE_BOX** at = &g_shared.open; *at; at = &(*at)->next_open)
    if (*at == box) {
      *at = box->next_open;
      box->next_open = nullptr;
      if (--g_shared.count == 0) free_pack();
      return;
    }
}

bool is_open(const MESSAGE_BOX* box) {
  for (const MESSAGE_BOX* b = g_shared.open; b; b = b->next_open)
    if (b == box) return true;
  return false;
}

void free_box(MESSAGE_BOX* box) {
  // The box was built by placement new in mem_alloc memory, so its destructor is called by hand
  // and the block goes back through mem_free.
  box->~MESSAGE_BOX();
  mem_free(box);
}

// Takes the box down and frees it; the pack goes with the last box.
void end_box(MESSAGE_BOX* box) {
  // The order matters: controls and window go while the pack is still loaded, release may then
  // free the pack, and the memory goes last because release still reads next_open.
  panel_delete_controls_upto(box, OWNED_GROUP);
  box->destroy();
  release(box);
  free_box(box);
}

// The screen rectangle: the background's box centred, kept clear of the screen's bottom.
void place(const RLE_SPRITE* background, int32_t rect[4]) {
  const int32_t l = background->dx, t = background->dy;
  const int32_t w = int32_t(background->width_m1) + 1, h = background->height;
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  // Rounded down to a multiple of 16: a picture 400 wide on a 1024 screen gives 312, then 304. A
  // picture wider than the screen starts at 0.
  const int32_t ox = std::max(0, ((sw - w) / 2) & ~15);
  int32_t oy = (sh - h) / 2;
  // With t 0, height 300 and a 600-line screen, oy is 150 and the distance 151, so oy becomes 140,
  // then 136 after rounding to a multiple of 8.
  if (sh - (t + oy + h - 1) < BOTTOM_MARGIN) oy = sh - h - BOTTOM_OFFSET;   // the bottom row's distance
  oy = std::max(0, oy) & ~7;
  rect[0] = l + ox;
  rect[1] = t + oy;
  rect[2] = l + ox + w - 1;
  rect[3] = t + oy + h - 1;
}

}  // namespace

int32_t message_box_z() {
  // The first window below the ceiling, searched from the top, decides: z 400 gives 401, z 100
  // gives 320. An empty window list gives -1.
  for (WINDOW* w = g_window_manager.top_window; w; w = w->below)
    if (w->z < Z_CEILING) return std::max(Z_FLOOR, w->z + 1);
  return -1;
}

int32_t message_boxes_open() { return g_shared.count; }

CONTROL* message_box_add_button(MESSAGE_BOX* box, uint8_t id, uint32_t rect_index, const char* text) {
  const int32_t* r = panel_rect_at(box, rect_index);
  if (!r) return nullptr;
  MN_PBUTTON* button = control_new<MN_PBUTTON>(
      "mn_pbutton", id, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, text, MN_ALIGN_CENTRE,
      pack_font(&g_shared.pack, MSGB_BUTTON_FONT), colours_of(MSGB_NORMAL_PALETTE), colours_of(MSGB_ACTIVE_PALETTE),
      -1, 0);
  return button ? panel_add_control(box, button, 0, CONTROL_PRIORITY, 0) : nullptr;
}

MESSAGE_BOX* open_message_box(uint32_t tag, const char* text, int32_t first_text_id, int32_t second_text_id,
                              int32_t modal) {
  void* block = mem_alloc(sizeof(MESSAGE_BOX), "i_msgb");
  if (!block) return nullptr;
  MESSAGE_BOX* box = new (block) MESSAGE_BOX();
  box->first_text_id = first_text_id;
  box->second_text_id = second_text_id;
  // The box is not linked yet, so freeing its memory is enough here; after a failed create it must
  // be released as well.
  if (!acquire(box)) {
    free_box(box);
    return nullptr;
  }
  int32_t rect[4];
  place(pack_picture(&g_shared.pack, MSGB_BACKGROUND), rect);
  if (!box->create(tag, rect, message_box_z(), 1, modal)) {
    box->destroy();
    release(box);
    free_box(box);
    return nullptr;
  }
  uint32_t entries = 0;
  const int32_t* table = pack_rect_table(&g_shared.pack, MSGB_RECTS, &entries);
  panel_set_rect_table(box, table, entries);
  const int32_t* r = panel_rect_at(box, 2);
  if (MN_TEXT* label = control_new<MN_TEXT>("mn_text", MSGB_TEXT_ID, 2u, pack_font(&g_shared.pack, MSGB_TEXT_FONT),
                                            colours_of(MSGB_TEXT_PALETTE))) {
    mn_text_set_text(label, text);
    panel_add_control(box, label, 0, CONTROL_PRIORITY, 0);
    if (r) control_invalidate_rect(box, r[0], r[1], r[2], r[3]);
  }
  if (second_text_id != 0 && second_text_id != 1 && second_text_id != first_text_id) {
    message_box_add_button(box, 1, 4, interface_text(first_text_id));
    message_box_add_button(box, 2, 5, interface_text(second_text_id));
  } else {
    message_box_add_button(box, 1, 3, interface_text(first_text_id));
  }
  return box;
}

MESSAGE_BOX* open_message_box(uint32_t tag, int32_t text_id, int32_t first_text_id, int32_t second_text_id,
                              int32_t modal) {
  return open_message_box(tag, interface_text(text_id), first_text_id, second_text_id, modal);
}

void close_message_box(MESSAGE_BOX* box) {
  // is_open compares addresses without reading the box, so a pointer to a box already freed does
  // nothing unless an open box now has that address.
  if (box && is_open(box)) end_box(box);
}

int close_message_box_by_tag(uint32_t tag) {
  for (MESSAGE_BOX* b = g_shared.open; b; b = b->next_open)
    if (window_tag(b) == tag) {
      // end_box frees b, so the loop must not go on to b->next_open. If two boxes share a tag, the
      // one opened last is closed.
      end_box(b);
      return 1;
    }
  return 0;
}

void close_all_message_boxes() {
  while (g_shared.open) end_box(g_shared.open);
}

int MESSAGE_BOX::control_event(uint32_t panel_tag, int32_t control_id, int32_t, int32_t) {
  if (!region || panel_tag != window_tag(this)) return 0;
  // The answer is posted first because end_box frees this object; no member may be touched after
  // it.
  post(control_id, 0, 0);
  // A box out of the window list (the screen was reset under it) is taken down the
  // same way: the toolkit frees every box exactly once.
  end_box(this);
  return 1;
}

int MESSAGE_BOX::key(const INPUT_EVENT* event) {
  if (event->code == KEY_ESCAPE) {
    post(2, 0, 0);
    return 1;
  }
  if (event->code == KEY_ENTER) {
    post(1, 0, 0);
    return 1;
  }
  return PANEL::key(event);
}

void MESSAGE_BOX::draw_background() {
  PANEL::draw_background();
  const RLE_SPRITE* background = pack_picture(&g_shared.pack, MSGB_BACKGROUND);
  if (background && !panel_clip_empty(this) && g_draw_interface)
    g_draw_interface->op.blit_sprite_to(0, 0, background, colours_of(MSGB_PALETTE), &target);
}
