// Stand-in until the support groups are built: the mission has none.
#include "world/players/support_groups.h"

SUPPORT_GROUP* g_support_groups[SUPPORT_GROUP_SLOTS] = {};
