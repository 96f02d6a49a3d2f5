// The platform tests' name for the shared temporary folder.
#pragma once
#include "tests/support/temp_dir.h"

using temp_folder = TempDir;
