// The text-resource library: a string table file of "id<TAB>text" lines
// (\n, \t and \\ escapes).
#pragma once
#include <cstdint>

typedef struct plat_text_library* plat_texts;

// Opens a string table; null when the file is missing or unreadable.
plat_texts plat_load_text_library(const char* path);
// Copies the text of id into buffer (at most size - 1 characters, terminated);
// returns its length, 0 when the id is missing (buffer then holds "").
int plat_load_string(plat_texts library, uint32_t id, char* buffer, int size);
void plat_free_text_library(plat_texts library);
