// The CD music player's test seam: its quit wait, a sync with the worker and whether
// one runs. Only tests call these.
#pragma once
#include <cstdint>
#include "engine/sound/cd_music.h"

// Test hooks: the quit wait (CD_QUIT_WAIT_MS by default); wakes the worker and waits until
// it has run a whole round begun after the call, so that a command left before has been
// taken and the mode polled (false when the time ran out or the worker ended); whether a
// worker thread exists.
void cd_set_quit_wait(uint32_t ms);
bool cd_test_sync(uint32_t timeout_ms);
bool cd_worker_exists();
