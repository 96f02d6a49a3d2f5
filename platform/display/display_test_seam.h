// The display area's test seam: surfaces that are lost, keys and focus that no user
// gave, and window manager resizes. Only tests call these; the game never does.
#pragma once
#include <cstdint>
#include "platform/display/display.h"
#include "platform/display/keyboard.h"
#include "platform/display/window.h"

// Test hooks: make the next locks report a lost surface (until a restore succeeds),
// and make restores fail.
void plat_display_test_lose_surface(plat_surface* surface, int lost, int restore_fails);

// Test hook: the pixel (x, y) of what the screen would show of the surface's texture
// now (565); 0 when there is no texture to show.
int plat_display_test_shown_pixel(plat_surface* surface, int x, int y, uint16_t* pixel);

// Test hooks: override the focus (-1 real, 0 no window has it, 1 the device's
// window has it), hold or release a key by its sided virtual key instead of the
// keyboard, make the next creates fail, and put everything back.
void plat_keyboard_test_focus(int focus);
void plat_keyboard_test_key(int vk, int down);
void plat_keyboard_test_fail_create(int fail);
void plat_keyboard_test_reset();

// Test hook: resizes the window as a window manager would, behind the program's back.
void plat_window_test_system_resize(plat_hwnd window, int width, int height);
