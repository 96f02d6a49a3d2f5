// Stand-ins until the interface descriptions are built: nothing to load or free.
#include "interface/interface_desc.h"

#include "engine/module/module_globals.h"
#include "renderer/draw_interface.h"

int load_interface_desc() { return 1; }
int load_mouse_desc() { return 1; }
int load_user_palette() { return 1; }
void free_interface_pictures() {}

// Until user.pl is read: fixed colours for the entries the map view uses (31 a dark
// blue-green shadow tint, 96 white for the selection band), black for the others.
uint16_t user_palette_colour(int index) {
  uint16_t colour = index == 31 ? 0x0045 : index == 96 ? 0xFFFF : 0x0000;
  if (g_draw_interface && g_draw_interface->op.convert_pixels_keyed)
    g_draw_interface->op.convert_pixels_keyed(&colour, &colour, 1);
  return colour;
}
