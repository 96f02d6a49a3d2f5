// Writers of the name lists (hitsnames, targettypes, groundtypes, boomtypes,
// selunittypes) and of the global constants file misc\misc, as text.
#pragma once
#include <string>
#include <vector>

#include "world/descriptions/misc_desc.h"
#include "world/descriptions/name_tables.h"

// hitsnames: one "name range falloff mode value" line per entry, the mode as its
// word. False with the reason for more than 16 entries, a name that is empty,
// longer than 15 characters, not lower case or not one token, or a mode outside 0..3.
bool hitsnames_encode(const std::vector<HIT_TYPE>& hits, std::string& out, std::string& error);
// A plain name list: one name per line. False with the reason for more names
// than max_names, or a name that is empty, longer than 15 characters, not lower
// case or beginning with '-' (which the reader takes for a comment).
bool name_list_encode(const std::vector<std::string>& names, size_t max_names, std::string& out,
                      std::string& error);
// misc\misc with every key of the record: the AI waits as "key minimum maximum",
// the scores, the ten rank thresholds and the soldier tints that are set.
bool misc_desc_encode(const MISC_DESC& misc, std::string& out, std::string& error);
