// The mission's groups of units (census and AI records), read from the mission files.
#pragma once

// Reads "XCHNG\TOGAME\mis_groups" into the 100 groups; 0 after a report.
int mis_groups();
// Every group takes the side of its units once they are on the map.
void groups_take_unit_sides();
