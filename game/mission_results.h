// The results a session hands back to the front end in the context block.
#pragma once

// Writes result code, outcome, detail, the player rows and the seconds played.
void mission_write_results();
