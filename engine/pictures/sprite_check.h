// The check every run-length sprite read from a file passes before anything draws
// it: the renderer's blitters trust sprite data, so it is checked once, at load.
#pragma once
#include <cstddef>
#include <cstdint>
#include "renderer/row_coding.h"

// Checks the sprite at data, inside size bytes, in the row coding it will be drawn
// with (the drawing operations read their own coding whatever the format tag says;
// row_coding_of_tag gives the coding of blit_sprite_to, which dispatches on it):
// the 9-byte header fits; each row has a byte count inside the data; every code is
// defined in the coding (never a run of 0), its run's data lies inside the row,
// and no row's runs pass the sprite's width. The tag itself is not judged. Returns
// 1 when the sprite is sound; 0 with a short text in reason (when given; the caller
// reports it under its own tag). used, when given, gets the sprite's length in bytes.
int sprite_validate(const uint8_t* data, size_t size, RowCoding coding, char* reason, size_t reason_size,
                    size_t* used = nullptr);
// A picture that is drawn both to the screen (blit_sprite reads the 0xA1 coding) and
// into targets (blit_sprite_to reads the coding of its tag): sound in both codings.
int sprite_validate_picture(const uint8_t* data, size_t size, char* reason, size_t reason_size);
