// The per-tick pass that serves every pending path request in priority buckets, each
// request planning against the footprints of the units of lower buckets.
#pragma once

// Called by update_units after every unit's update; leaves the planning layer all zero.
void serve_path_requests();
