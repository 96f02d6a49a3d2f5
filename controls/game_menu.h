// The in-game menu: a modal panel tagged 'MENU' at z 305 with its pages.
#pragma once
#include <cstdint>

// Opens the menu on a page; 1 when it is open afterwards.
int game_menu_open(int32_t page);
// Closes the menu, if it is open; the boxes it opened are the toolkit's.
void game_menu_close();
// Whether the menu is open.
int game_menu_is_open();

// Quit kinds of the quit page: 3 (and 1) to the front end, 5 the second entry, 4 the
// game's own result; other kinds do nothing.
enum : int32_t { MENU_QUIT_TO_FRONT_END = 3, MENU_QUIT_RESULT = 4, MENU_QUIT_SECOND = 5 };
void menu_request_quit(int32_t kind);
