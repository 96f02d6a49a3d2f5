// The menu's pages, built in code from menu.dat, and what their controls do.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/heap_string.h"
#include "controls/game_menu.h"
#include "engine/input/input.h"
#include "controls/menu/game_menu_panel.h"
#include "controls/menu/menu_options.h"
#include "engine/input/interface_texts.h"
#include "engine/module/settings.h"
#include "game/game_state.h"
#include "game/savegame.h"
#include "interface/boxes/message_box.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/widgets/scroller.h"
#include "platform/system/files.h"
#include "world/players/players.h"

namespace {

// Builds the controls of one menu page at a time and turns their reports into option changes, page
// changes, saves, loads, deletions and quit requests. game_menu_build_page clears the old
// controls, installs the page's rectangle table and then runs the page's builder, whose helpers
// take their places from that table. Reports come back through GAME_MENU::control_event, which
// routes box answers to box_answer, sliders and check buttons to the option functions and the rest
// to page_event. page_event only records target_page; it does not build the next page itself.
constexpr uint32_t MENU_TAG = make_tag("MENU"), EXIT_BOX = make_tag("mbEX"), OVERWRITE_BOX = make_tag("mbOV"),
                   REMOVE_BOX = make_tag("mbRM");
constexpr uint32_t TEXT_SAVE_FOLDER = 72;
constexpr int32_t TEXT_YES = 90, TEXT_NO = 91;
// A request to close the menu carries this value in both the notification and the value.
constexpr int32_t DELETION_REQUEST = -1;
// Controls of several pages.
enum : uint8_t {
  // Ids are reused from page to page: 10 is the track list on the sound page and the edit box on
  // the save page, so an id means something only together with menu->page.
  SAVE_LIST = 11, SAVE_SCROLLER = 6, SAVE_EDIT = 10, SAVE_DELETE = 102, TRACK_LIST = 10, TRACK_SCROLLER = 23,
  BRIEFING_LIST = 7, BRIEFING_SCROLLER = 4,
};
// The first character of each track line is its mark, so the list's text itself holds the choice
// until store_track_mask reads it back.
constexpr char TRACK_OFF = 1, TRACK_ON = 2;

// Records 38..44 hold the tables of pages 3, 2, 4, 1, 5, 6 (the load page is built as
// the save page and shares its table) and 8.
uint32_t page_record(int32_t page) {
  static const uint32_t records[PAGE_COUNT] = {0, 41, 39, 38, 40, 42, 43, 43, 44};
  return page > PAGE_NONE && page < PAGE_COUNT ? records[page] : 0;
}

// Reads the table set by panel_set_rect_table, which must therefore be installed before a builder
// runs.
const int32_t* place(GAME_MENU* menu, uint32_t i) { return panel_rect_at(menu, i); }

MN_PBUTTON* button(GAME_MENU* menu, uint8_t id, uint32_t at, int32_t text, int32_t enabled = 1) {
  const int32_t* r = place(menu, at);
  // Rectangles hold inclusive corners, hence the + 1: x from 10 to 109 is a width of 100.
  MN_PBUTTON* b = control_new<MN_PBUTTON>("mn_pbutton", id, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1,
                                          interface_text(text), MN_ALIGN_CENTRE,
                                          pack_font(&menu->pack.pack, GM_BUTTON_FONT), menu->button_normal,
                                          menu->button_active, -1, 0);
  if (!b) return nullptr;
  b->enabled = enabled;
  panel_add_control(menu, b, 0, 3, 0);
  return b;
}

void label(GAME_MENU* menu, uint8_t id, uint32_t at, int32_t text) {
  if (MN_TEXT* t = control_new<MN_TEXT>("mn_text", id, at, pack_font(&menu->pack.pack, GM_LABEL_FONT),
                                        menu->label_colours)) {
    mn_text_set_text(t, interface_text(text));
    panel_add_control(menu, t, 0, 1, 0);
  }
}

// The control id is also the option number: it selects the set-up record here and comes back to
// menu_write_option from control_event.
void slider(GAME_MENU* menu, uint8_t id, uint32_t at, int32_t enabled = 1) {
  MN_SLIDER_SETTINGS settings{};
  menu_read_options(id, &settings);
  const int32_t* r = place(menu, at);
  if (MN_SLIDER* s = control_new<MN_SLIDER>("mn_slider", id, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, settings, 0)) {
    s->enabled = uint8_t(enabled);
    panel_add_control(menu, s, 0, 2, 0);
  }
}

void check(GAME_MENU* menu, uint8_t id, uint32_t at) {
  const RLE_SPRITE* pictures[4];
  // The four looks of a check button are consecutive records starting at GM_CHECK_FIRST.
  for (uint32_t k = 0; k < 4; ++k) pictures[k] = pack_picture(&menu->pack.pack, GM_CHECK_FIRST + k);
  const int32_t* r = place(menu, at);
  if (MN_CBUTTON* c = control_new<MN_CBUTTON>("mn_cbutton", id, r[0], r[1], 1, menu_read_check(id) ? 1 : 0, pictures,
                                              menu->pack.palette, -1, 0))
    panel_add_control(menu, c, 0, 2, 0);
}

void image(GAME_MENU* menu, uint8_t id, uint32_t at, uint32_t record) {
  if (MN_IMAGE* i = control_new<MN_IMAGE>("mn_image", id, at, pack_picture(&menu->pack.pack, record),
                                          menu->pack.palette, 0))
    panel_add_control(menu, i, 0, 0, 0);
}

// The scroller first: the list finds it among the children when it attaches.
MN_SCROLLER* scroller(GAME_MENU* menu, uint8_t id, uint32_t at) {
  MN_SCROLLER* s = control_new<MN_SCROLLER>("mn_scroller", id, at, 0);
  if (!s) return nullptr;
  panel_add_control(menu, s, 0, 2, 0);
  // A starting range only; the track and save lists replace it once their row counts are known.
  mn_scroller_set_range(s, 0, 10, 15);
  return s;
}

MN_LISTBOX* list(GAME_MENU* menu, uint8_t id, int32_t rows, uint8_t scroller_id) {
  MN_LISTBOX* l = control_new<MN_LISTBOX>("mn_listbox", id, rows, scroller_id, 0);
  if (l) panel_add_control(menu, l, 0, 2, 0);
  return l;
}

// The cast gives null when the id belongs to another kind of control, and callers treat that like
// a missing list.
MN_LISTBOX* list_of(GAME_MENU* menu, uint8_t id) { return dynamic_cast<MN_LISTBOX*>(panel_find_control(menu, id)); }

std::string save_folder() {
  HEAP_STRING folder = setting_get_string(str_load_format(TEXT_SAVE_FOLDER), str_format("%s", ""));
  // The text is copied so that the heap string can be freed here and the caller owns nothing but
  // the result.
  std::string out = str_text(folder);
  str_free(folder);
  return out;
}

// Rows are added in the order of menu->saves, so a row's index is also its index there;
// selected_save depends on this.
void fill_save_list(GAME_MENU* menu) {
  MN_LISTBOX* l = list_of(menu, SAVE_LIST);
  if (!l) return;
  mn_slist_clear(&l->strings);
  for (const SAVE_ENTRY& e : menu->saves) mn_slist_add(&l->strings, e.shown.c_str());
  // The old selection is dropped because after a reread the same index may name another save.
  l->selected_index = -1;
  if (MN_SCROLLER* s = l->scroller()) mn_scroller_set_range(s, 0, l->row_count, l->strings.count);
  mn_listbox_refresh(l);
}

// The result points into menu->saves and goes stale as soon as game_menu_list_saves replaces that
// list. The negative test comes before the conversion to size_t, which would turn -1 into a huge
// index.
const SAVE_ENTRY* selected_save(GAME_MENU* menu) {
  MN_LISTBOX* l = list_of(menu, SAVE_LIST);
  if (!l || l->selected_index < 0 || size_t(l->selected_index) >= menu->saves.size()) return nullptr;
  return &menu->saves[size_t(l->selected_index)];
}

void build_main(GAME_MENU* menu) {
  // The remainder keeps the index inside the player records. Saving is enabled only while the
  // local player's state is PLAYER_HUMAN, loading only outside network play.
  const int local_in_command = g_players[g_game.local_player % PLAYER_RECORDS].state == PLAYER_HUMAN;
  button(menu, 102, 3, 63, local_in_command);
  button(menu, 103, 10, 64, !g_game.network_play);
  button(menu, 104, 4, 65);
  button(menu, 105, 5, 66);
  button(menu, 106, 6, 67);
  button(menu, 107, 7, 68);
  button(menu, 108, 8, 69);
  button(menu, BUTTON_EXIT, 9, 70);
}

void build_sound(GAME_MENU* menu) {
  button(menu, BUTTON_BACK, 3, 71);
  check(menu, OPTION_MUSIC_ORDER, 4);
  check(menu, OPTION_REVERSE_STEREO, 5);
  slider(menu, OPTION_MUSIC_VOLUME, 6);
  slider(menu, OPTION_EFFECTS_VOLUME, 7);
  slider(menu, OPTION_INTERFACE_VOLUME, 8);
  static const int32_t texts[] = {75, 65, 76, 77, 78};
  for (uint8_t i = 0; i < 5; ++i) label(menu, uint8_t(7 + i), 18u + i, texts[i]);
  scroller(menu, TRACK_SCROLLER, 23);
  image(menu, 24, 10, GM_PAGE_PICTURE_FIRST);
  MN_LISTBOX* l = list(menu, TRACK_LIST, 7, TRACK_SCROLLER);
  if (!l) return;
  const uint32_t mask = music_track_mask_get();
  // Bit t stands for track t + 1: a mask of 5 marks tracks 1 and 3 as on. cd_track_count stays
  // within 32, so the shift never goes past bit 31.
  for (int32_t t = 0; t < cd_track_count(); ++t) {
    char line[32];
    std::snprintf(line, sizeof line, "%c Track %d", (mask >> t) & 1 ? TRACK_ON : TRACK_OFF, t + 1);
    mn_slist_add(&l->strings, line);
  }
  if (MN_SCROLLER* s = l->scroller()) mn_scroller_set_range(s, 0, l->row_count, l->strings.count);
  mn_listbox_refresh(l);
}

void build_save_or_load(GAME_MENU* menu, bool save) {
  // On these two pages BUTTON_BACK carries out the save or the load, and BUTTON_EXIT is the way
  // back to the main page.
  button(menu, BUTTON_BACK, 3, save ? 63 : 64);
  button(menu, BUTTON_EXIT, 5, 88);
  image(menu, 99, 11, GM_PAGE_PICTURE_FIRST + 1);
  scroller(menu, SAVE_SCROLLER, 6);
  list(menu, SAVE_LIST, 7, SAVE_SCROLLER);
  button(menu, SAVE_DELETE, 4, 89);
  if (save) {
    image(menu, 98, 9, GM_PAGE_PICTURE_FIRST + 2);
    // The edit box last: it takes every key, so the buttons before it see theirs.
    if (MN_EDITBOX* e = control_new<MN_EDITBOX>("mn_editbox", SAVE_EDIT, 10, pack_font(&menu->pack.pack, MENU_FONT),
                                                menu->pack.selected))
      panel_add_control(menu, e, 0, 0, 0);
  }
  // Runs after the list and scroller exist, since fill_save_list looks both up among the page's
  // controls.
  game_menu_list_saves(menu);
}

void build_briefing(GAME_MENU* menu) {
  button(menu, BUTTON_BACK, 3, 71);
  image(menu, 99, 7, GM_PAGE_PICTURE_FIRST + 3);
  scroller(menu, BRIEFING_SCROLLER, 4);
  if (MN_BRIEFING* b = control_new<MN_BRIEFING>("mn_briefing", BRIEFING_LIST, 9, BRIEFING_SCROLLER, 0))
    panel_add_control(menu, b, 0, 2, 0);
}

// The tag given here returns as panel_tag in control_event, which is how box_answer knows what was
// asked.
void open_box(uint32_t tag, int32_t text) {
  open_message_box(tag, text, TEXT_YES, TEXT_NO, 1);
}

void choose_quit(GAME_MENU* menu, int32_t kind, int32_t text) {
  // Kept in the menu because the box's answer brings back only its tag and the button chosen.
  menu->quit_kind = kind;
  open_box(EXIT_BOX, text);
}

// Page 2's back button: the tracks whose line does not show the off mark may play.
void store_track_mask(GAME_MENU* menu) {
  MN_LISTBOX* l = list_of(menu, TRACK_LIST);
  if (!l) return;
  // The mask is built from nothing, so tracks without a line end up off. Lines marked off, on, on
  // give bits 1 and 2, a mask of 6.
  uint32_t mask = 0;
  for (int32_t i = 0; i < std::min(l->strings.count, CD_TRACKS_MAX); ++i)
    if (l->strings.strings[i][0] != TRACK_OFF) mask |= 1u << i;
  music_track_mask_set(mask);
}

void toggle_track(GAME_MENU* menu) {
  MN_LISTBOX* l = list_of(menu, TRACK_LIST);
  if (!l || l->selected_index < 0 || l->selected_index >= l->strings.count) return;
  // A reference into the list's own text: the change shows after the refresh, but the music mask
  // stays as it was until the page's back button is pressed.
  char& mark = l->strings.strings[l->selected_index][0];
  mark = mark == TRACK_OFF ? TRACK_ON : TRACK_OFF;
  mn_listbox_refresh(l);
}

void page_event(GAME_MENU* menu, int32_t id, int32_t notification) {
  switch (menu->page) {
    case PAGE_MAIN: {
      static const int32_t targets[] = {PAGE_NONE, PAGE_SAVE, PAGE_LOAD, PAGE_SOUND, PAGE_DISPLAY, PAGE_GAME,
                                        PAGE_BRIEFING, PAGE_QUIT};
      // The table is indexed from BUTTON_EXIT and has eight entries, so ids up to 108 fit only
      // while BUTTON_EXIT is 101. Button 102 then picks entry 1, PAGE_SAVE.
      if (id >= BUTTON_EXIT && id <= 108) menu->target_page = targets[id - BUTTON_EXIT];
      return;
    }
    case PAGE_SOUND:
      if (id == TRACK_LIST && notification == 1) toggle_track(menu);
      if (id == BUTTON_BACK) {
        // The marks must be read before the page changes, while the track list still exists.
        store_track_mask(menu);
        menu->target_page = PAGE_MAIN;
      }
      return;
    case PAGE_GAME:
    case PAGE_DISPLAY:
    case PAGE_BRIEFING:
      if (id == BUTTON_BACK) menu->target_page = PAGE_MAIN;
      return;
    case PAGE_QUIT:
      if (id == BUTTON_EXIT) menu->target_page = PAGE_MAIN;
      if (id == 102) choose_quit(menu, MENU_QUIT_TO_FRONT_END, 96);
      if (id == 103) choose_quit(menu, MENU_QUIT_SECOND, 93);
      if (id == 104) choose_quit(menu, MENU_QUIT_RESULT, 92);
      return;
    case PAGE_SAVE:
    case PAGE_LOAD: {
      if (id == BUTTON_EXIT) menu->target_page = PAGE_MAIN;
      // Nothing is asked without a selection; box_answer looks the selection up again when the
      // answer arrives.
      if (id == SAVE_DELETE && selected_save(menu)) open_box(REMOVE_BOX, 94);
      const SAVE_ENTRY* entry = selected_save(menu);
      auto* edit = dynamic_cast<MN_EDITBOX*>(panel_find_control(menu, SAVE_EDIT));
      if (menu->page == PAGE_SAVE) {
        // Picking a save copies its shown name into the edit box, and losing the selection empties
        // it.
        if (id == SAVE_LIST && edit) mn_editbox_set_text(edit, entry ? entry->shown.c_str() : "");
        if (id == BUTTON_BACK && edit && edit->text[0]) {
          // A name already in use asks first. A new name queues the same event that a yes would
          // give, so both ways reach the one save request in box_answer.
          if (save_file_exists(edit->text)) open_box(OVERWRITE_BOX, 95);
          else input_event_push(INPUT_ID_CONTROL, OVERWRITE_BOX, 1, 0);
        }
      } else if (id == BUTTON_BACK && entry) {
        // The request comes before the close because entry points into the menu's own list.
        menu_request_load(save_entry_load_name(*entry).c_str());
        game_menu_close();
      }
      return;
    }
    default: return;
  }
}

// The answers of the boxes the menu opened; true when taken (the menu may be gone).
bool box_answer(GAME_MENU* menu, uint32_t tag, int32_t answer) {
  // Any answer but 1 leaves everything as it was and is reported as not taken.
  if (answer != 1) return false;
  if (tag == EXIT_BOX) {
    // quit_kind is read before the close, after which the menu may no longer exist.
    menu_request_quit(menu->quit_kind);
    game_menu_close();
    return true;
  }
  // The page is tested too, since the name is taken from an edit box that only the save page
  // builds.
  if (tag == OVERWRITE_BOX && menu->page == PAGE_SAVE) {
    auto* edit = dynamic_cast<MN_EDITBOX*>(panel_find_control(menu, SAVE_EDIT));
    if (!edit || !edit->text[0]) return false;
    menu_request_save(edit->text);
    game_menu_close();
    return true;
  }
  if (tag == REMOVE_BOX && (menu->page == PAGE_SAVE || menu->page == PAGE_LOAD)) {
    const SAVE_ENTRY* entry = selected_save(menu);
    if (!entry) return false;
    // Folder and file name are joined as they stand, with no separator added. The list is then
    // read again, which makes entry invalid.
    plat_file_delete((save_folder() + entry->file).c_str());
    game_menu_list_saves(menu);
    return true;
  }
  return false;
}

}  // namespace

int32_t* game_menu_page_rects(const GAME_MENU* menu, int32_t page, uint32_t* entries) {
  *entries = 0;
  // Record 0 means the page has no table: the result is null and the entry count stays 0.
  const uint32_t record = page_record(page);
  return record ? pack_rect_table(&menu->pack.pack, record, entries) : nullptr;
}

// Past the last place each page uses (a list's rows follow its own place).
uint32_t game_menu_page_places(int32_t page) {
  // Each figure is one past the last place. The save list at 11 with seven rows ends at 18, giving
  // 19; the display page ends at 9, giving 10.
  static const uint32_t places[PAGE_COUNT] = {0, 11, 24, 67, 10, 7, 19, 19, 17};
  return page > PAGE_NONE && page < PAGE_COUNT ? places[page] : 0;
}

void game_menu_list_saves(GAME_MENU* menu) {
  menu->saves = save_list_read(save_folder().c_str());
  fill_save_list(menu);
}

void game_menu_build_page(GAME_MENU* menu, int32_t page) {
  // Old controls go first because the new page reuses their ids. Groups above
  // PANEL_OWNED_GROUP_MAX stay.
  panel_delete_controls_upto(menu, PANEL_OWNED_GROUP_MAX);
  uint32_t entries = 0;
  const int32_t* rects = game_menu_page_rects(menu, page, &entries);
  panel_set_rect_table(menu, rects, entries);
  switch (page) {
    case PAGE_MAIN: build_main(menu); break;
    case PAGE_SOUND: build_sound(menu); break;
    case PAGE_GAME:
      button(menu, BUTTON_BACK, 3, 71);
      label(menu, 2, 32, 72);
      label(menu, 3, 33, 73);
      label(menu, 4, 34, 74);
      // In network play the slider still shows its value but is disabled.
      slider(menu, OPTION_TICK, 64, !g_game.network_play);
      slider(menu, OPTION_EDGE_SCROLL, 65);
      slider(menu, OPTION_KEY_SCROLL, 66);
      break;
    case PAGE_DISPLAY:
      button(menu, BUTTON_BACK, 3, 71);
      label(menu, 4, 4, 79);
      label(menu, 6, 6, 80);
      label(menu, 8, 8, 81);
      slider(menu, OPTION_MAP_BRIGHTNESS, 5);
      slider(menu, OPTION_INTERFACE_BRIGHTNESS, 7);
      slider(menu, OPTION_MESSAGE_TIME, 9);
      break;
    case PAGE_QUIT:
      button(menu, 102, 3, 85, !g_game.network_play);
      button(menu, 103, 4, 86);
      button(menu, 104, 5, 87);
      button(menu, BUTTON_EXIT, 6, 88);
      break;
    case PAGE_SAVE: build_save_or_load(menu, true); break;
    case PAGE_LOAD: build_save_or_load(menu, false); break;
    case PAGE_BRIEFING: build_briefing(menu); break;
    default: break;
  }
}

int GAME_MENU::control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) {
  if (panel_tag == MENU_TAG && (control_id & 255) == 255 && notification == DELETION_REQUEST &&
      value == DELETION_REQUEST) {
    game_menu_close();
    return 1;
  }
  // Box answers carry the box's tag, not the menu's, so they are handled before other tags are
  // turned away; control_id is then the answer.
  if (panel_tag == EXIT_BOX || panel_tag == OVERWRITE_BOX || panel_tag == REMOVE_BOX)
    return box_answer(this, panel_tag, control_id) ? 1 : 0;
  if (panel_tag != MENU_TAG) return 0;
  // A slider sends its last value with the flag set as its page goes, so that report
  // arrives while the menu slides on: it counts all the same (the message time is stored
  // by it alone).
  if (control_id >= OPTION_TICK && control_id <= OPTION_MESSAGE_TIME) {
    // For a slider the notification argument is the new value and the value argument is its report
    // flag.
    menu_write_option(control_id, notification, value);
    return 1;
  }
  // Any other report is swallowed while the menu is sliding, so a click on a moving page cannot
  // start a second action.
  if (slide_state != SLIDE_OPEN) return 1;
  if (PANEL::control_event(panel_tag, control_id, notification, value)) return 1;
  if (control_id == OPTION_MUSIC_ORDER || control_id == OPTION_REVERSE_STEREO) {
    // The new state is read from the button itself rather than from the event's arguments.
    auto* c = dynamic_cast<MN_CBUTTON*>(panel_find_control(this, control_id));
    if (c) menu_write_check(control_id, c->is_on() ? 1 : 0);
    return 1;
  }
  page_event(this, control_id, notification);
  return 1;
}
