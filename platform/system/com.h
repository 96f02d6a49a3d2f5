// Component-runtime start and end, and fresh identities.
#pragma once
#include <cstdint>

int plat_com_init();
void plat_com_uninit();
// Fills 16 random bytes; 1 on success.
int plat_new_identity(uint8_t out[16]);
