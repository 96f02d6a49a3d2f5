// Seeds of the fuzzers of a session's other files, written into <root>/net_datagrams,
// map_files, land_desc, ani, loadscreen, waves, sound_bank and mplay_info.
#pragma once
#include <filesystem>

namespace fs = std::filesystem;

bool write_session_seeds(const fs::path& root);
