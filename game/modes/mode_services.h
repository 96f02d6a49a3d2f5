// What the game modes share beyond their classes: the exit box and the message line.
#pragma once
#include <cstdint>

// The local player's end box ('mbCE', any open 'mbUE' or 'mbCE' closed first) with one
// button (text 97), in network play two (97, 98).
void open_exit_box(int32_t text_id);
// Message line interface text text_id with the arguments set before.
void show_mode_message(int32_t text_id);
