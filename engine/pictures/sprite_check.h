// The check every run-length sprite read from a file passes before anything draws
// it: the renderer's blitters trust sprite data, so it is checked once, at load.
#pragma once
#include <cstddef>
#include <cstdint>

// Checks the sprite at data, inside size bytes: the 9-byte header fits; the format
// tag is 0xA1, 0xA2, 0xA3 or 0xA9; each of its rows has a byte count inside the
// data; every code is defined for the format (never a run of 0), its run's data
// lies inside the row, and no row's runs pass the sprite's width. Returns 1 when
// the sprite is sound; 0 with a short text in reason (when given; the caller
// reports it under its own tag). used, when given, gets the sprite's length in bytes.
int sprite_validate(const uint8_t* data, size_t size, char* reason, size_t reason_size, size_t* used = nullptr);
