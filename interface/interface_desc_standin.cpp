// Stand-ins until the interface descriptions are built: nothing to load or free.
#include "interface/interface_desc.h"

int load_interface_desc() { return 1; }
int load_mouse_desc() { return 1; }
int load_user_palette() { return 1; }
void free_interface_pictures() {}
