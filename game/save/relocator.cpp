// The identity tables of the writer and the relocators of the reader.
#include "game/save/relocator.h"

#include "engine/module/error_report.h"

// The two globals hold the state of a save and of a load. Writing, number() and set() must give an
// object its identity before of() is asked for it, since of() answers 0 until then. Reading, a
// kind goes through relocator_create, then relocator_add for each object, and relocate_deferred
// last, when the targets exist.
SAVE_IDENTITIES g_save_ids;
SAVE_RELOCATION g_relocation;

void SAVE_IDENTITIES::clear() {
  for (auto& ids : ids_) ids.clear();
}

uint32_t SAVE_IDENTITIES::number(SAVE_KIND kind, const void* object) {
  if (!object) return 0;
  auto& ids = ids_[kind];
  // The size is read before the insertion, so the first object gets 1 and the third 3. For an
  // object already present emplace changes nothing and yields the old entry. Identities given by
  // set() count towards the size too.
  return ids.emplace(object, uint32_t(ids.size() + 1)).first->second;
}

void SAVE_IDENTITIES::set(SAVE_KIND kind, const void* object, uint32_t identity) {
  if (object) ids_[kind][object] = identity;
}

uint32_t SAVE_IDENTITIES::of(SAVE_KIND kind, const void* object) const {
  if (!object) return 0;
  const auto& ids = ids_[kind];
  // find() adds no entry for an unknown object; an added one would shift the numbers that number()
  // derives from the size.
  const auto it = ids.find(object);
  return it == ids.end() ? 0 : it->second;
}

void RELOCATOR::create(uint32_t n) {
  table_.clear();
  table_.reserve(n);
  limit_ = n;
}

int RELOCATOR::add(uint32_t identity, void* object) {
  if (identity == 0 || table_.size() >= limit_) return 0;
  return table_.emplace(identity, object).second ? 1 : 0;
}

int RELOCATOR::map(uint32_t identity, void** object) const {
  *object = nullptr;
  // Null is a valid answer here, so callers must tell "no reference" from "unknown identity" by
  // the result, not by the pointer.
  if (identity == 0) return 1;
  const auto it = table_.find(identity);
  if (it == table_.end()) return 0;
  *object = it->second;
  return 1;
}

void relocation_reset() {
  for (int k = 0; k < SAVE_KINDS; ++k) {
    // This leaves a limit of 0, so add() refuses everything until the section calls
    // relocator_create with its count.
    g_relocation.relocators[k].create(0);
    g_relocation.deferred[k].clear();
    // clear() alone keeps the capacity of the last load.
    g_relocation.deferred[k].shrink_to_fit();
  }
}

void relocator_create(SAVE_KIND kind, uint32_t n) { relocator_of(kind).create(n); }

int relocator_add(SAVE_KIND kind, uint32_t identity, void* object) {
  if (relocator_of(kind).add(identity, object)) return 1;
  report_error("SAVER", "Damaged savegame: %s identity %u is 0, twice or one too many\n", save_kind_name(kind),
               identity);
  return 0;
}

const char* save_kind_name(SAVE_KIND kind) {
  static const char* const names[SAVE_KINDS] = {"unit description", "plane description", "shot description",
                                                "animation description", "reinforcement", "support group",
                                                "wing", "plane", "unit"};
  // The names stand in enum order; a new kind needs its name at the same position.
  return kind >= 0 && kind < SAVE_KINDS ? names[kind] : "object";
}

int relocation_unknown(SAVE_KIND kind, uint32_t identity) {
  report_error("SAVER", "Damaged savegame: no %s of identity %u\n", save_kind_name(kind), identity);
  return 0;
}

int relocate_deferred(SAVE_KIND kind) {
  const RELOCATOR& table = relocator_of(kind);
  auto& list = g_relocation.deferred[kind];
  for (const SAVE_RELOCATION::DEFERRED& d : list) {
    void* object = nullptr;
    if (!table.map(d.identity, &object)) {
      list.clear();
      return relocation_unknown(kind, d.identity);
    }
    // Only the callback knows the slot's real type; the list holds it as void*.
    d.set(d.slot, object);
  }
  list.clear();
  return 1;
}

int relocation_list_fault(SAVE_KIND kind, const char* what) {
  report_error("SAVER", "Damaged savegame: the %s list holds %s\n", save_kind_name(kind), what);
  return 0;
}
