// The machine-wide settings store: named keys holding named text values, kept in an
// ini-style file ($TOLVAR_REGISTRY, default $XDG_CONFIG_HOME/tolvar/registry.ini).
#pragma once
#include <cstdint>

struct plat_store_key;

// Opens an existing key; 1 and *key set on success, 0 when the key is absent.
// Opening never creates a key.
int plat_store_open_key(const char* path, plat_store_key** key);
// Reads a value's bytes into buffer: its text and the terminating NUL; *size holds
// the buffer size and receives the bytes read, terminator included (or, when the
// buffer is too small, the size needed). 1 on success, 0 when missing or too small.
int plat_store_read_value(plat_store_key* key, const char* name, char* buffer, uint32_t* size);
// Writes a text value into an open key. 1 on success.
int plat_store_write_value(plat_store_key* key, const char* name, const char* value);
void plat_store_close_key(plat_store_key* key);
// Creates a key (for set-up tools and tests; the game never creates keys).
int plat_store_create_key(const char* path);
// Path of the backing file.
const char* plat_store_file();
