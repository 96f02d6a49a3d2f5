// The five collections with their type keywords, and loading, lookup, graphics and
// freeing of a collection.
#include "world/descriptions/desc_collections.h"

#include <cstdio>
#include <cstring>

#include "engine/module/error_report.h"
#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/map/land_unit.h"
#include "world/map/session_services.h"
#include "world/players/support_groups.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace {

// KIND::make is a plain function pointer, while desc_create is a template with extra constructor
// arguments. This wrapper fixes those to none and turns the T* into a DESC*, so one table can hold
// makers of different classes.
template <class T>
DESC* make_plain(const char* tag_format, const char* name) {
  return desc_create<T>(tag_format, name);
}

// broadcast_share_graphics casts each member of g_units to UNIT_DESC without a check, so a class
// entered here must derive from it. Keywords must be written in lower case, because create_desc
// compares them with strcmp against the lower-case token.
constexpr KEYWORD_DESC_LIST::KIND kUnitKinds[] = {
    {"art", "uart %s", make_plain<ART_DESC>},         {"para", "upara %s", make_plain<PARA_DESC>},
    {"tank", "utank %s", make_plain<TANK_DESC>},      {"tank2", "utank2 %s", make_plain<TANK2_DESC>},
    {"samo", "usamo %s", make_plain<SAMO_DESC>},      {"mzenit", "mzenit %s", make_plain<MZENIT_DESC>},
    {"atg", "uatg %s", make_plain<ATG_DESC>},         {"gaub", "ugaub %s", make_plain<GAUB_DESC>},
    {"szenit", "uzen %s", make_plain<SZENIT_DESC>},   {"guner", "usold %s", make_plain<GUNER_DESC>},
    {"furg", "ufurg %s", make_plain<FURG_DESC>},      {"gruz", "ugruz %s", make_plain<GRUZ_DESC>},
    {"jeep", "ujeep %s", make_plain<JEEP_DESC>},      {"apc", "uapc %s", make_plain<APC_DESC>},
    {"katya", "ukat %s", make_plain<KATYA_DESC>},     {"machine", "umach %s", make_plain<MACHINE_DESC>},
    {"crate", "ucrate %s", make_plain<CRATE_DESC>},   {"house", "uhous %s", make_plain<HOUSE_DESC>},
};
constexpr KEYWORD_DESC_LIST::KIND kAviaKinds[] = {{"plane", "plane %s", make_plain<PLANE_DESC>}};
constexpr KEYWORD_DESC_LIST::KIND kShotKinds[] = {
    {"invis", "sinv %s", make_plain<SHOT_DESC>},
    {"pixel", "spix %s", make_plain<SHOT_PIXEL_DESC>},
    {"rocket", "srock %s", make_plain<SHOT_ROCKET_DESC>},
};
constexpr KEYWORD_DESC_LIST::KIND kExplosionKinds[] = {{"standart", "expl %s", make_plain<EXPL_DESC>}};
constexpr KEYWORD_DESC_LIST::KIND kAnimatKinds[] = {{"animat", "animat %s", make_plain<ANIMAT_DESC>}};

// Takes the array by reference, so the count follows the table when a row is added, and passing a
// mere pointer does not compile.
template <size_t N>
constexpr uint32_t count_of(const KEYWORD_DESC_LIST::KIND (&)[N]) {
  return N;
}

constexpr const char* TAG = "ZR_DESC";

}  // namespace

KEYWORD_DESC_LIST g_units("units", kUnitKinds, count_of(kUnitKinds), "ZR_UNITS_DESC", "Invalid UnitType %s.\n");
KEYWORD_DESC_LIST g_avia("avia", kAviaKinds, count_of(kAviaKinds), "ZR_AVIA_DESC", "Invalid AviaType %s.\n");
KEYWORD_DESC_LIST g_shots("shots", kShotKinds, count_of(kShotKinds), "DESC_SPECS", "Invalid ShotType %s.\n");
KEYWORD_DESC_LIST g_explosions("explosions", kExplosionKinds, count_of(kExplosionKinds), "DESC_SPECS",
                               "Invalid ExplosionType %s.\n");
KEYWORD_DESC_LIST g_animat("animat", kAnimatKinds, count_of(kAnimatKinds), "DESC_SPECS", "Invalid AnimatType %s.\n");

// Keeps only the pointers, so the table and the strings must live as long as the collection. The
// tables and literals used above have static lifetime.
KEYWORD_DESC_LIST::KEYWORD_DESC_LIST(const char* name, const KIND* kinds, uint32_t kind_count, const char* error_tag,
                                     const char* error_format)
    : DESC_LIST(name), kinds(kinds), kind_count(kind_count), error_tag(error_tag), error_format(error_format) {}

// The first row with an equal keyword wins. A null from make is handed on without a report, so a
// caller cannot tell it from an unknown keyword by the answer alone.
DESC* KEYWORD_DESC_LIST::create_desc(const char* keyword, const char* name) {
  for (uint32_t i = 0; i < kind_count; ++i) {
    if (!strcmp(kinds[i].keyword, keyword)) return kinds[i].make(kinds[i].tag_format, name);
  }
  report_error(error_tag, error_format, keyword);
  return nullptr;
}

namespace {

// One list line: the type keyword and the description name, both lower case. A line of
// comments or without tokens answers 0 and is passed over; a bad line is reported.
enum class LIST_LINE { SKIP, ENTRY, BAD };

LIST_LINE parse_list_line(DESC_LIST* collection, const char* path, const char* text, bool too_long,
                          LINE_TOKENIZER* tokens) {
  // Tested before the length, so a comment of more than 255 characters is skipped and does not
  // fail the load.
  if (text[0] == '-') return LIST_LINE::SKIP;
  if (too_long) {
    report_error(TAG, "Line too long in %s: %.40s...\n", path, text);
    return LIST_LINE::BAD;
  }
  tokenize_line(tokens, text);
  if (tokens->count == 0) return LIST_LINE::SKIP;
  // A line holding only a keyword has a count of 1 and gets past the test above; it is refused
  // below because its name reads as empty.
  const char* name = tokens->lower_text[1];
  size_t length = strlen(name);
  // The name field has 16 bytes: 15 characters pass and 16 are refused, so the DESC constructor
  // never has to cut a name and find_desc can match it in full.
  if (length == 0 || length > DESC_NAME_MAX) {
    report_error(TAG, "Invalid %s desc name \"%s\" (1 to %u characters)\n", collection->name, name, DESC_NAME_MAX);
    return LIST_LINE::BAD;
  }
  return LIST_LINE::ENTRY;
}

// Runs only after the whole list has been read, so finish may look up other members of the
// collection. The first 0 leaves the descriptions behind it unfinished.
int finish_all(DESC_LIST* collection) {
  for (DESC* d = collection->first; d; d = d->next) {
    if (!d->finish()) return 0;
  }
  return 1;
}

}  // namespace

int load_desc_collection(DESC_LIST* collection) {
  // Two names of 15 characters, the backslash and the terminator need 32 bytes; the buffer has 34.
  char path[2 * DESC_NAME_SIZE + 2];
  snprintf(path, sizeof path, "%s\\%s", collection->name, collection->name);
  VFS_OPEN_FILE list;
  if (!file_open_checked(path, &list.handle, 0)) return 0;
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  char text[DESC_LINE_MAX + 1];
  bool too_long = false;
  // An empty line answers length 0 and must not end the loop; only a negative answer does.
  while (read_text_line(&list.handle, text, &too_long) >= 0) {
    LIST_LINE kind = parse_list_line(collection, path, text, too_long, &tokens);
    if (kind == LIST_LINE::SKIP) continue;
    if (kind == LIST_LINE::BAD) return 0;
    DESC* desc = collection->create_desc(tokens.lower_text[0], tokens.lower_text[1]);
    if (!desc) return 0;
    // Linked before load_file runs, so a description whose file fails still belongs to the
    // collection and free_desc_collection can release it. Lines a, b, c end up as c, b, a.
    desc->next = collection->first;
    collection->first = desc;
    desc->collection = collection;
    if (!desc->load_file()) return 0;
  }
  return finish_all(collection);
}

void free_desc_collection(DESC_LIST* collection) {
  // The head is unlinked before it is deleted, because d->next cannot be read once the block is
  // back in the heap.
  while (DESC* d = collection->first) {
    collection->first = d->next;
    desc_delete(d);
  }
}

// After a failure the descriptions already handled keep their resources. free_collection_graphics
// walks the whole list, so free_resources is also called where load_resources failed or never ran.
int load_collection_graphics(DESC_LIST* collection) {
  for (DESC* d = collection->first; d; d = d->next) {
    if (!d->load_resources()) return 0;
    loadscreen_pump();
  }
  return 1;
}

void free_collection_graphics(DESC_LIST* collection) {
  for (DESC* d = collection->first; d; d = d->next) d->free_resources();
}

// The result is cleared first, so it is null on every path that finds nothing. If a list names a
// description twice, the later line wins, because the collection is in reverse file order.
int find_desc(DESC_LIST* collection, const char* name, DESC** result, int allow_none, int quiet) {
  *result = nullptr;
  // Comes before the search, so with allow_none set a description really named "none" cannot be
  // found.
  if (allow_none && !strcmp(name, "none")) return 1;
  for (DESC* d = collection->first; d; d = d->next) {
    if (!strcmp(d->name, name)) {
      *result = d;
      return 1;
    }
  }
  if (!quiet) report_error(TAG, "Unknown %s desc %s", collection->name, name);
  return 0;
}

int find_animation_desc(DESC_LIST* collection, const char* name, DESC** result, int allow_none) {
  if (!find_desc(collection, name, result, allow_none, 0)) return 0;
  // An allowed "none" succeeds with a null result, which has no frames to request.
  if (*result) load_animat_frames(*result);
  return 1;
}

void broadcast_share_graphics(UNIT_DESC* source) {
  // Every description of units is a unit description: the collection makes nothing else.
  for (DESC* d = g_units.first; d; d = d->next) static_cast<UNIT_DESC*>(d)->share_graphics(source);
}

// Each member is cast to EXPL_DESC without a check, so only a collection of explosions may be
// passed, and g_shots must already be loaded for the names to be found.
int resolve_explosion_shots(DESC_LIST* collection) {
  for (DESC* d = collection->first; d; d = d->next) {
    if (!resolve_explosion_shot(d)) return 0;
  }
  return 1;
}

namespace {

// Duplicates are not filtered: a description named by two entries gets load_graphics twice. A null
// contained description is passed over alone, and its neighbours still load.
int load_group_graphics(const SUPPORT_GROUP* group) {
  for (uint32_t i = 0; i < group->unit_count; ++i) {
    const SUPPORT_UNIT_ENTRY& entry = group->units[i];
    // An entry without a description is passed over together with what it carries.
    if (!entry.description) continue;
    if (!entry.description->load_graphics()) return 0;
    for (uint32_t k = 0; k < entry.contained_count; ++k) {
      UNIT_DESC* inner = entry.contained[k].description;
      if (inner && !inner->load_graphics()) return 0;
    }
  }
  return 1;
}

}  // namespace

int load_support_graphics() {
  for (const SUPPORT_GROUP* group : g_support_groups) {
    if (group && !load_group_graphics(group)) return 0;
  }
  for (const REMAINS_ENTRY& remains : g_remains) {
    if (remains.description && !remains.description->load_graphics()) return 0;
  }
  return 1;
}
