// Stand-in of the wing's save slots until the save stream exists: nothing is written and
// nothing read.
#include "units/air/air.h"

void WING::write_state(void*) {}
int WING::read_state(void*) { return 0; }
void WING::relocate_pointers(void*) {}
