// Profile (ini) files: sections and keys are matched without regard to case.
#pragma once
#include <cstdint>

// Copies the value of key in section into buffer (at most size - 1 characters,
// always terminated); a missing file, section or key gives default_value.
// Returns the number of characters copied.
uint32_t plat_profile_get_string(const char* section, const char* key, const char* default_value,
                                 char* buffer, uint32_t size, const char* file);
// The one integer reading of profile values, settings and data text, as the C
// library's atoi reads one: blanks, an optional sign and the leading digits, held
// inside 32 bits; 0 without digits.
int32_t plat_leading_integer(const char* text);

// Reads an integer by plat_leading_integer; a missing key gives default_value.
int32_t plat_profile_get_int(const char* section, const char* key, int32_t default_value, const char* file);
// Writes (or replaces) a key; creates the file and section when missing. 1 on success.
int plat_profile_write_string(const char* section, const char* key, const char* value, const char* file);
