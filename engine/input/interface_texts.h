// The interface texts: the strings of "intrtext.dat" that menus, messages, hints and
// controls show, record i being text i.
#pragma once
#include <cstdint>

// Loads "intrtext.dat" whole, replacing texts loaded before; 0 when it cannot be
// loaded (the loader reported why; the table is then empty).
int interface_texts_load();
// Frees the texts; the table is empty afterwards.
void interface_texts_free();
// Text id as a terminated string; "" for an id outside the table, so a bad id from
// a data file never reads past it.
const char* interface_text(int32_t id);
// How many texts are loaded.
uint32_t interface_text_count();
