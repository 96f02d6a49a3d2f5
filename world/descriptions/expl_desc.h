// What the explosion descriptions give the collections.
#pragma once

class DESC;

// Turns the explosion's kept shot name into its shot description once every collection
// is loaded; 1 on success, 0 when the name is unknown (reported).
int resolve_explosion_shot(DESC* explosion);
