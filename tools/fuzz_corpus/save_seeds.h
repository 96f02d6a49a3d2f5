// Seeds of the savegame fuzzer, written into <root>/savegame_sections: edits of the demo
// mission's own save body (the framing of tests/fuzz/session/savegame_inputs.h).
#pragma once
#include <filesystem>

namespace fs = std::filesystem;

bool write_save_seeds(const fs::path& root);
