// The object factory behind the descriptions' make_unit: a value-initialised object of
// the class of the type keyword, in a block tagged "unit.<display name>".
#include <cstring>
#include <new>

#include "engine/module/memory.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"

namespace {
// Each instantiation has the same signature whatever T is, so the table can hold them as plain
// function pointers.
template <class T>
UNIT* make(const char* display_name) {
  void* block = mem_alloc(sizeof(T), "unit.%s", display_name);
  // The parentheses in T() zero the members of a class that has no user-provided constructor; a
  // null block is returned unconstructed.
  return block ? new (block) T() : nullptr;
}

struct UNIT_CLASS {
  const char* keyword;
  UNIT* (*make)(const char* display_name);
};

// Keywords are unique, so row order does not affect the result.
const UNIT_CLASS kClasses[] = {
    {"tank", make<TANK_UNIT>},     {"tank2", make<TANK2_UNIT>},   {"apc", make<APC_UNIT>},
    {"mzenit", make<MZENIT_UNIT>}, {"samo", make<SAMO_UNIT>},     {"furg", make<FURG_UNIT>},
    {"gruz", make<GRUZ_UNIT>},     {"jeep", make<JEEP_UNIT>},     {"katya", make<KATYA_UNIT>},
    {"atg", make<ATG_UNIT>},       {"gaub", make<GAUB_UNIT>},     {"szenit", make<SZENIT_UNIT>},
    {"guner", make<GUNER_UNIT>},   {"crate", make<CRATE_UNIT>},   {"house", make<HOUSE_UNIT>},
    {"machine", make<MACHINE_UNIT>}, {"para", make<PARA_UNIT>},
};
}  // namespace

// Null means either an unknown keyword or a failed allocation. unit_kind must be a valid string,
// since strcmp reads it.
UNIT* unit_object_create(const char* unit_kind, const char* display_name) {
  // The whole string must match, case included: "tank2" passes over the "tank" row and stops at
  // its own.
  for (const UNIT_CLASS& c : kClasses)
    if (!std::strcmp(c.keyword, unit_kind)) return c.make(display_name);
  return nullptr;
}
