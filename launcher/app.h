// The launcher application: its record, entry, window, message loop, filter and shutdown.
#pragma once
#include <cstdint>
#include "common/module_protocol.h"

// Priority of the launcher's own callbacks on every list.
constexpr int32_t LAUNCHER_PRIORITY = 0x10000000;

// The application record, published at static initialisation.
extern LAUNCH_APP* g_launch_app;

// Program entry: 0 when start-up failed before the window or at the window, else 1.
int launcher_winmain(void* instance, void* previous_instance, const char* command_line, int show_command);
// 1 when the last run ended because something failed: the post-window start-up, or
// a module or renderer switch (load, exports, module number, Init, renderer); the
// entry still returned 1. 0 when the last module ended normally.
int launcher_run_failed();
// Records that the run is ending because something failed.
void launcher_note_failure();

plat_lresult launcher_wndproc(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam);
// Creates, shows and updates the main window from the record; 1 on success.
int launcher_create_window(int show_command);

// Formats printf-style (at most 511 characters) into a "KorStart Error" box owned by
// the main window.
void launcher_error_box(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The launcher's static registrations.
int launcher_pre_window();
int launcher_start();
int launcher_stop();
int launcher_filter_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                            plat_lresult* result);
