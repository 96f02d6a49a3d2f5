// The in-game screen's set-up and tear-down, called by the game session.
#pragma once

// At every session start, before the loading screen: the grids sized to the
// renderer's screen and cleared, both lists emptied (the windows and overlays in
// them unlinked), focus and scroll cleared, everything marked for redraw, the
// scroll speeds read. 1, or 0 without a renderer.
int hud_init();
// At the last loading step and after a saved game is loaded: message log, bottom
// panel, hint line, order mode, screen waves, the map view's visible cells, and the
// whole screen marked for the first frame. 1.
int hud_open();
// When the session unloads: hint line, message lines, command mode, bottom panel.
void hud_close();
