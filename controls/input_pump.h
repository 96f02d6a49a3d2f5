// The interface input step of every frame: modifier keys, then the waiting input
// events to the windows and the keys of the game.
#pragma once

// Reads the modifier keys into the game state and routes every waiting event; the
// key map's quit or menu key, when no window takes it, makes the local player leave.
void interface_input_pump();
