// Loading, binding and unloading the game module by number.
#pragma once

// Acts on the profile's next-module number: 0 or less unloads; 1..16 unloads the
// current module, runs the before-load hook and loads, binds and initialises that
// module. 0 when the launcher has to end.
int module_switch();
// Calls the module's Done (only when its Init ran), the before-unload hook, frees the
// library and clears the entry points.
void module_unload();
