// Test seam of the mark-up: an observer told of every character its scanner reads,
// inserted texts and groups included, so that a test can count the work of a line.
#pragma once

using MARKUP_STEP_OBSERVER = void (*)();

// Null removes the observer.
void markup_set_step_observer(MARKUP_STEP_OBSERVER observer);
