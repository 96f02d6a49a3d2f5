// Identities of saved objects. Writing, every saved object of a kind is numbered by the
// order in which its section saves it (SAVE_IDENTITIES); a reference is saved as the
// identity of its target, 0 for none. Reading, each section records the identities it
// re-creates in the RELOCATOR of the kind and defers the references it reads; the
// relocation passes then set every deferred reference to its re-created object.
// Identities are never addresses: a loaded game saved again gets the same numbers.
#pragma once
#include <cstdint>
#include <cstddef>
#include <unordered_map>
#include <vector>

enum SAVE_KIND : int {
  SAVE_UNIT_DESCS,       // recorded as UNIT_DESC*
  SAVE_PLANE_DESCS,      // recorded as DESC* (the type of the players' plane slots)
  SAVE_SHOT_DESCS,       // SHOT_DESC*
  SAVE_ANIMAT_DESCS,     // ANIMAT_DESC*
  SAVE_REINFORCEMENTS,
  SAVE_SUPPORT_GROUPS,
  SAVE_WINGS,
  SAVE_PLANES,
  SAVE_UNITS,            // UNIT*
  SAVE_KINDS,
};

// Writer side: object -> identity.
class SAVE_IDENTITIES {
 public:
  void clear();
  // Numbers the object (its identity is the count of objects numbered so far, from 1);
  // the identity it already has when numbered before.
  uint32_t number(SAVE_KIND kind, const void* object);
  // A fixed identity (pooled records: base + stride x index).
  void set(SAVE_KIND kind, const void* object, uint32_t identity);
  // The identity of a saved object; 0 for null and for an object not saved.
  uint32_t of(SAVE_KIND kind, const void* object) const;

 private:
  std::unordered_map<const void*, uint32_t> ids_[SAVE_KINDS];
};
extern SAVE_IDENTITIES g_save_ids;

// Reader side: identity -> object, with the references waiting for their objects.
class RELOCATOR {
 public:
  // Starts a table for n objects; the old entries go.
  void create(uint32_t n);
  // Records the re-created object of an identity; 0 for identity 0, an identity already
  // recorded, or more objects than announced.
  int add(uint32_t identity, void* object);
  // The object of an identity: 0 gives null (1); an identity not recorded gives 0.
  int map(uint32_t identity, void** object) const;
  uint32_t count() const { return uint32_t(table_.size()); }

 private:
  std::unordered_map<uint32_t, void*> table_;
  uint32_t limit_ = 0;
};

// The nine relocators of a load, and the deferred references of each kind.
struct SAVE_RELOCATION {
  RELOCATOR relocators[SAVE_KINDS];
  struct DEFERRED {
    void* slot;
    void (*set)(void* slot, void* object);
    uint32_t identity;
  };
  std::vector<DEFERRED> deferred[SAVE_KINDS];
};
extern SAVE_RELOCATION g_relocation;

// Empties every relocator and deferred list.
void relocation_reset();
inline RELOCATOR& relocator_of(SAVE_KIND kind) { return g_relocation.relocators[kind]; }
// relocator_create(n) and relocator_map(identity) of the kind.
void relocator_create(SAVE_KIND kind, uint32_t n);
int relocator_add(SAVE_KIND kind, uint32_t identity, void* object);

const char* save_kind_name(SAVE_KIND kind);
// Reports an identity the kind's relocator lacks under SAVER; 0.
int relocation_unknown(SAVE_KIND kind, uint32_t identity);

// The slot gets null now and its object in relocate_deferred of its kind. The slot must
// stay where it is until then (a field of a heap record or a global).
template <class T>
void relocate_later(SAVE_KIND kind, T*& slot, uint32_t identity) {
  slot = nullptr;
  if (identity == 0) return;
  g_relocation.deferred[kind].push_back(
      {&slot, [](void* s, void* object) { *static_cast<T**>(s) = static_cast<T*>(object); }, identity});
}
// The same for a slot that is not a plain pointer: set receives the slot and the object
// (null for identity 0 only when called for it; identity 0 defers nothing).
inline void relocate_later_with(SAVE_KIND kind, void* slot, void (*set)(void* slot, void* object), uint32_t identity) {
  if (identity != 0) g_relocation.deferred[kind].push_back({slot, set, identity});
}
// Sets every deferred reference of the kind; 0 (reported under SAVER with the kind's
// name) when an identity has no object.
int relocate_deferred(SAVE_KIND kind);
// The object of an identity at once (for objects created before the reference is read,
// such as descriptions); 0 (reported) when the identity is unknown.
template <class T>
int relocate_now(SAVE_KIND kind, T** out, uint32_t identity) {
  void* object = nullptr;
  if (!relocator_of(kind).map(identity, &object)) return relocation_unknown(kind, identity);
  *out = static_cast<T*>(object);
  return 1;
}

// A saved list: its head identity and each record's next identity, in file order.
struct SAVED_LINKS {
  uint32_t head = 0;
  std::vector<uint32_t> next;
};
// Reports a saved list that does not hold its records once each; 0.
int relocation_list_fault(SAVE_KIND kind, const char* what);

// Links the re-created records (file order; each already in the kind's relocator) as the
// saved list had them, the saved count as the bound. 0 (reported) for an unknown identity,
// a cycle or a record the list leaves out; nothing is changed then, so the records stay
// in whatever list owned them while they were read.
template <class T>
int relink_saved_list(SAVE_KIND kind, const SAVED_LINKS& links, const std::vector<T*>& records, T** head,
                      T* T::*next_field = &T::next) {
  const RELOCATOR& table = relocator_of(kind);
  void* first = nullptr;
  if (!table.map(links.head, &first)) return relocation_unknown(kind, links.head);
  std::unordered_map<const T*, size_t> index;
  index.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) index[records[i]] = i;
  std::vector<T*> next(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    void* object = nullptr;
    if (!table.map(links.next[i], &object)) return relocation_unknown(kind, links.next[i]);
    next[i] = static_cast<T*>(object);
  }
  size_t walked = 0;
  for (T* at = static_cast<T*>(first); at; at = next[index.at(at)])
    if (++walked > records.size()) return relocation_list_fault(kind, "a cycle");
  if (walked != records.size()) return relocation_list_fault(kind, "records outside the list");
  for (size_t i = 0; i < records.size(); ++i) records[i]->*next_field = next[i];
  *head = static_cast<T*>(first);
  return 1;
}
