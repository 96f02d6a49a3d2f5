// Clocks: milliseconds since the process started, wrapping at 32 bits.
#pragma once
#include <cstdint>

uint32_t plat_time_ms();      // the multimedia clock
uint32_t plat_tick_count();   // the system tick clock
void plat_sleep_ms(uint32_t ms);
