// Screen constants of this build of the renderer (set per build: 1024x768 or 800x600).
#pragma once
#include <cstdint>

#ifndef ZRD_WIDTH
#define ZRD_WIDTH 1024
#define ZRD_HEIGHT 768
#endif

constexpr int32_t SCREEN_WIDTH = ZRD_WIDTH;
constexpr int32_t SCREEN_HEIGHT = ZRD_HEIGHT;
constexpr int32_t SCREEN_PITCH = SCREEN_WIDTH * 2;                    // bytes per layer row
constexpr int32_t RING_SIZE = SCREEN_WIDTH * SCREEN_HEIGHT * 2;       // bytes of one ring
constexpr int32_t LAYER_BYTES = RING_SIZE + SCREEN_PITCH + 36;        // ring, spare row, 36 zero bytes
constexpr int32_t SCREEN_CELL_COLUMNS = SCREEN_WIDTH / 16;
constexpr int32_t SCREEN_CELL_ROWS = SCREEN_HEIGHT / 8;
constexpr int32_t TARGET_MAX_ROWS = SCREEN_HEIGHT;                    // rows a memory image may have
