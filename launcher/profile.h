// The launcher's profile: reading the profile ini, the idle turn and message forwarding.
#pragma once
#include "common/module_protocol.h"

// The profile of this run, or null.
extern LAUNCH_PROFILE* g_launch_profile;

// Creates and reads the profile; on success adds the idle and forwarding callbacks.
// A rejected profile shows "Can't load profile %s.\n" and returns 0; the record then
// stays allocated until profile_free.
int profile_load(const char* ini_path);
// Fills the profile from the ini file; 0 when ProcessName is missing or begins with
// '!', or the path does not fit the profile.
int profile_read(const char* ini_path);
// Unloads the module, frees the profile and removes the two callbacks.
void profile_free();

// Idle-list callback: acts on a next-module request, else plays the module; 0 ends
// the launcher.
int launcher_idle();
// Message-list callback: hands the message to the module; 0 when the module handled it.
int launcher_forward_message(plat_hwnd window, uint32_t message, plat_wparam wparam, plat_lparam lparam,
                             plat_lresult* result);
