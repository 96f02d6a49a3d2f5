// Seeds of the unit-description fuzzers, written into <root>/soldier_graphics,
// para_pictures and unit_desc.
#pragma once
#include <filesystem>

namespace fs = std::filesystem;

bool write_unit_seeds(const fs::path& root);
