// The interface input step of every frame: modifier keys, then the waiting input
// events to the windows and the keys of the game.
#pragma once

// Reads the modifier keys into the game state and routes every waiting event; the
// key map's quit or menu key, when no window takes it and no modal window is open,
// queues the local player's leave command, and its briefing key opens the menu's briefing
// page; the first button of the exit box 'mbCE', when no window takes the answer, queues
// the leave too.
void interface_input_pump();
