// Seeds of the mission-file fuzzers, written into <root>/mis_mapunits and mis_support.
#pragma once
#include <filesystem>

namespace fs = std::filesystem;

bool write_mission_seeds(const fs::path& root);
