// The results that the game session leaves in the context block, as a short text.
#pragma once
#include <string>

#include "common/module_protocol.h"

// Result code, outcome, detail and seconds played, then one line per player row
// that holds a name.
std::string fe_results_text(const MODULE_CONTEXT& context);
