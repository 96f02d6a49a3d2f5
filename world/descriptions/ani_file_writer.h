// Writer of animation files (.ani): the magic with the colour format, the frame count,
// the frame offsets and the run-length frames.
#pragma once
#include <cstdint>
#include <vector>

// The file holding the frames in order, each offset counted from the file's start.
std::vector<uint8_t> ani_file_encode(uint8_t format, const std::vector<std::vector<uint8_t>>& frames);
