// What the message log takes from the mark-up besides building a line: freeing the
// chunks the mark-up made. Only for the message log's own files.
#pragma once

class MESSAGE_LINE;

// Frees every chunk of the line (text, then chunk) and clears its chunk list.
void message_line_free_chunks(MESSAGE_LINE* line);
