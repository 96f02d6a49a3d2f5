// Stand-in for the air-wing save section: written empty, and a body with wings is refused.
#include "game/save/save_sections.h"
#include "game/save/save_stream.h"

void save_wings(SAVE_STREAM* s) {
  save_u32(s, 0);
  save_u32(s, 0);
  save_u32(s, 0);
}

int load_wings(SAVE_READER* r) {
  save_reader_section(r, "wings");
  const uint32_t head = load_u32(r), wings = load_u32(r), planes = load_u32(r);
  if (r->failed) return 0;
  if (head || wings || planes) return save_reader_fail(r, "%u wings with %u planes cannot be loaded", wings, planes);
  return 1;
}

int relocate_wings() { return 1; }
