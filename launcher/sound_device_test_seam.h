// The launcher sound device's test seam. Only tests call these.
#pragma once

// While set, the slot array cannot be allocated, as on a machine out of memory.
void sound_device_test_refuse_slots(int refuse);
