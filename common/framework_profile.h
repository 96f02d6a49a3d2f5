// The profile through which the framework reaches the ini path and the text library.
#pragma once
#include "common/module_protocol.h"

// Each deliverable sets its own: the launcher when it creates the profile, the game
// module when its Init receives it. Null before that and after the profile is freed.
void framework_set_profile(LAUNCH_PROFILE* profile);
LAUNCH_PROFILE* framework_profile();
// The text library of the profile's context block, or null.
plat_texts framework_texts();
