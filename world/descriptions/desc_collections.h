// The five description collections and the operations over a collection: loading from
// the list file, lookup by name, graphics, freeing.
#pragma once
#include <cstdint>

#include "world/descriptions/desc.h"

class UNIT_DESC;

// A collection whose type keywords are a fixed table: each keyword makes its class under
// its allocation tag; an unknown keyword is reported under the collection's tag.
class KEYWORD_DESC_LIST : public DESC_LIST {
 public:
  struct KIND {
    const char* keyword;                                    // compared with the lower-case token
    const char* tag_format;                                 // allocation tag, "%s" = description name
    DESC* (*make)(const char* tag_format, const char* name);
  };
  KEYWORD_DESC_LIST(const char* name, const KIND* kinds, uint32_t kind_count, const char* error_tag,
                    const char* error_format);
  DESC* create_desc(const char* keyword, const char* name) override;

  const KIND* kinds;
  uint32_t kind_count;
  const char* error_tag;
  const char* error_format;   // "%s" = the unknown keyword
};

// The collections, constructed empty when the module is loaded.
extern KEYWORD_DESC_LIST g_units;
extern KEYWORD_DESC_LIST g_avia;
extern KEYWORD_DESC_LIST g_shots;
extern KEYWORD_DESC_LIST g_explosions;
extern KEYWORD_DESC_LIST g_animat;

// Reads the list file "<name>\<name>" and every description it names (each put at the
// head of the collection, so the collection holds them in reverse file order), then runs
// finish of each in collection order. 1 on success; on failure the descriptions made so
// far stay in the collection. A list line whose description name is empty or longer than
// 15 characters, or a list line longer than 255 characters, is reported under ZR_DESC
// and fails the load.
int load_desc_collection(DESC_LIST* collection);
// Destroys and frees every description; the collection is empty afterwards.
void free_desc_collection(DESC_LIST* collection);
// load_resources of every description in list order, each success followed by a
// loading-screen pump; the first failure ends the walk with 0.
int load_collection_graphics(DESC_LIST* collection);
// free_resources of every description.
void free_collection_graphics(DESC_LIST* collection);

// Exact (byte for byte) lookup; "none" gives null and 1 when allow_none is set. A missing
// name gives null and 0, reported under ZR_DESC unless quiet.
int find_desc(DESC_LIST* collection, const char* name, DESC** result, int allow_none, int quiet);
// find_desc that is never quiet; a found animation also has its frames requested.
int find_animation_desc(DESC_LIST* collection, const char* name, DESC** result, int allow_none);
// share_graphics (source) of every description of units, in list order.
void broadcast_share_graphics(UNIT_DESC* source);
// resolve_explosion_shot of every description of the collection; the first 0 ends it.
int resolve_explosion_shots(DESC_LIST* collection);
// load_graphics of the unit descriptions that the support groups and the unit remains
// name; the first 0 ends it with 0.
int load_support_graphics();
