// The framework's pointer to the current profile.
#include "common/framework_profile.h"

namespace {
// Holds one shared pointer to the current profile without owning it; the text library is looked up
// through it on each call.
LAUNCH_PROFILE* g_profile = nullptr;
}

void framework_set_profile(LAUNCH_PROFILE* profile) { g_profile = profile; }

LAUNCH_PROFILE* framework_profile() { return g_profile; }

plat_texts framework_texts() {
  if (!g_profile || !g_profile->context) return nullptr;
  return g_profile->context->texts;
}
