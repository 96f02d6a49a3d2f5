// Dynamic libraries loaded by file name.
#pragma once
#include <cstdint>

typedef void* plat_library;

// Loads a library. A name without a slash is looked up beside the running
// executable first, then in the current directory. Null on failure.
plat_library plat_load_library(const char* name);
// Finds an exported symbol; null when missing.
void* plat_find_symbol(plat_library library, const char* name);
void plat_free_library(plat_library library);
// The last error of this thread's library or file calls: a number (0 none) and a text.
uint32_t plat_last_error();
const char* plat_last_error_text();
void plat_set_last_error(uint32_t code);
// Directory of the running executable, with a trailing slash.
const char* plat_executable_dir();
