// Section 15: the air-support wings and their planes. Written in list order, wing by
// wing with each wing's planes in list order; read back into wings made unlinked and
// planes load_plane makes unlinked, whose links come from the file in the relocation
// pass once the saved lists are known to hold every wing and plane once.
#include <unordered_map>
#include <vector>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/sound/sound_channels.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "units/air/air.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/plane_desc.h"

namespace {

// The list walks of the writer stop here (the lists in memory are the game's own).
constexpr uint32_t kWalkBound = 1u << 20;
constexpr uint32_t kMaxWings = 65535;
constexpr uint32_t kMaxPlanes = 65535;
constexpr size_t kWingBytes = 8 + 4 + 4 + 4 + 1 + 5 * ROUTE_POINTS;   // identity, kind, write_state
constexpr size_t kPlaneBytes = 8 + 60;                                 // identities, block

uint32_t wing_ref(const WING* w) { return g_save_ids.of(SAVE_WINGS, w); }
uint32_t plane_ref(const PLANE* p) { return g_save_ids.of(SAVE_PLANES, p); }

template <class F>
void each_wing(F f) {
  uint32_t n = 0;
  for (WING* w = g_wings; w && n < kWalkBound; w = w->next, ++n) f(w);
}
template <class F>
void each_plane(const WING* w, F f) {
  uint32_t n = 0;
  for (PLANE* p = w->planes; p && n < kWalkBound; p = p->next, ++n) f(p);
}

// What the pass needs of a load: the records in file order and the links they named.
struct LOADED {
  uint32_t head = 0;
  std::vector<WING*> wings;
  std::vector<PLANE*> planes;
  std::vector<uint32_t> plane_wing, plane_next;
};
LOADED g_loaded;

// The wings a body replaces: no sound follows their planes any more.
void discard_wings() {
  each_wing([](WING* w) { each_plane(w, [](PLANE* p) { sound_detach_plane(p); }); });
  free_air_wings();
}

int list_fault(const char* what) {
  report_error("SAVER", "Damaged savegame: %s\n", what);
  return 0;
}

// The saved links, checked whole before any is set: the wing list from its head meets
// every wing once; each wing's plane list meets planes of that wing only, and the lists
// together meet every plane once.
int check_saved_lists(WING* head) {
  const size_t w = g_loaded.wings.size(), p = g_loaded.planes.size();
  std::unordered_map<const WING*, size_t> wing_at;
  std::unordered_map<const PLANE*, size_t> plane_at;
  wing_at.reserve(w);
  plane_at.reserve(p);
  for (size_t i = 0; i < w; ++i) wing_at[g_loaded.wings[i]] = i;
  for (size_t i = 0; i < p; ++i) plane_at[g_loaded.planes[i]] = i;
  size_t walked = 0;
  for (const WING* at = head; at;) {
    if (++walked > w) return relocation_list_fault(SAVE_WINGS, "a cycle");
    void* next = nullptr;
    if (!relocator_of(SAVE_WINGS).map(at->saved_next, &next)) return relocation_unknown(SAVE_WINGS, at->saved_next);
    at = static_cast<const WING*>(next);
  }
  if (walked != w) return relocation_list_fault(SAVE_WINGS, "wings outside the list");
  std::vector<const WING*> lister(p, nullptr);
  size_t listed = 0;
  for (const WING* wing : g_loaded.wings) {
    void* first = nullptr;
    if (!relocator_of(SAVE_PLANES).map(wing->saved_planes, &first))
      return relocation_unknown(SAVE_PLANES, wing->saved_planes);
    for (const PLANE* at = static_cast<const PLANE*>(first); at;) {
      const size_t i = plane_at.at(at);
      if (lister[i] == wing) return relocation_list_fault(SAVE_PLANES, "a cycle");
      if (lister[i]) return list_fault("a plane in the lists of two wings");
      if (at->wing != wing) return list_fault("a plane in the list of a wing it does not name");
      lister[i] = wing;
      if (++listed > p) return relocation_list_fault(SAVE_PLANES, "a cycle");
      void* next = nullptr;
      if (!relocator_of(SAVE_PLANES).map(g_loaded.plane_next[i], &next))
        return relocation_unknown(SAVE_PLANES, g_loaded.plane_next[i]);
      at = static_cast<const PLANE*>(next);
    }
  }
  if (listed != p) return relocation_list_fault(SAVE_PLANES, "planes outside every wing's list");
  return 1;
}

}  // namespace

void wings_number() {
  // The plane types as the catalogue numbers them, so that a hash without a save agrees.
  for (DESC* d = g_avia.first; d; d = d->next) g_save_ids.number(SAVE_PLANE_DESCS, d);
  each_wing([](WING* w) { g_save_ids.number(SAVE_WINGS, w); });
  each_wing([](WING* w) { each_plane(w, [](PLANE* p) { g_save_ids.number(SAVE_PLANES, p); }); });
}

void wings_save(SAVE_STREAM* s) {
  wings_number();
  uint32_t w = 0, p = 0;
  each_wing([&](WING* wing) {
    ++w;
    each_plane(wing, [&](PLANE*) { ++p; });
  });
  save_u32(s, wing_ref(g_wings));
  save_u32(s, w);
  each_wing([&](WING* wing) {
    save_u32(s, wing_ref(wing));
    save_u32(s, wing->kind);
    wing->write_state(s);
  });
  save_u32(s, p);
  each_wing([&](WING* wing) {
    each_plane(wing, [&](PLANE* plane) {
      save_u32(s, plane_ref(plane));
      save_u32(s, g_save_ids.of(SAVE_PLANE_DESCS, static_cast<const DESC*>(plane->desc)));
      plane_write_state(plane, s);
    });
  });
}

int wings_load(SAVE_READER* r) {
  save_reader_section(r, "wings");
  discard_wings();
  g_loaded = LOADED{};
  g_loaded.head = load_u32(r);
  const uint32_t w = load_u32(r);
  if (!save_reader_count(r, w, kMaxWings, kWingBytes)) return 0;
  relocator_create(SAVE_WINGS, w);
  // Until the pass links them as saved, the wings stand in the list in file order and each
  // plane in the list of the wing it names, so that a failed load frees them with the list.
  WING** tail = &g_wings;
  for (uint32_t i = 0; i < w; ++i) {
    const uint32_t identity = load_u32(r), kind = load_u32(r);
    if (r->failed) return 0;
    if (kind >= uint32_t(PLANE_KIND_COUNT)) return save_reader_fail(r, "wing %u of kind %u", identity, kind);
    WING* wing = wing_create(int(kind));
    if (!wing) return save_reader_fail(r, "no memory for wing %u", identity);
    *tail = wing;
    if (!wing->read_state(r)) return 0;
    tail = &wing->next;
    g_loaded.wings.push_back(wing);
    if (!relocator_add(SAVE_WINGS, identity, wing)) return save_reader_fail(r, "wing identity %u", identity);
  }
  const uint32_t p = load_u32(r);
  if (!save_reader_count(r, p, kMaxPlanes, kPlaneBytes)) return 0;
  relocator_create(SAVE_PLANES, p);
  for (uint32_t i = 0; i < p; ++i) {
    const uint32_t identity = load_u32(r);
    DESC* type = nullptr;
    if (!relocate_now(SAVE_PLANE_DESCS, &type, load_u32(r)) || !type)
      return save_reader_fail(r, "plane %u without a plane type", identity);
    PLANE* plane = load_plane(static_cast<PLANE_DESC*>(type), nullptr, 0);
    if (!plane) return save_reader_fail(r, "no plane %u of type %s", identity, type->name);
    uint32_t wing_identity = 0, next_identity = 0;
    if (!plane_read_state(plane, r, &wing_identity, &next_identity)) {
      mem_free(plane);
      return 0;
    }
    plane->next = plane->wing->planes;
    plane->wing->planes = plane;
    g_loaded.planes.push_back(plane);
    g_loaded.plane_wing.push_back(wing_identity);
    g_loaded.plane_next.push_back(next_identity);
    if (!relocator_add(SAVE_PLANES, identity, plane)) return save_reader_fail(r, "plane identity %u", identity);
  }
  return 1;
}

int wings_relocate() {
  void* head = nullptr;
  if (!relocator_of(SAVE_WINGS).map(g_loaded.head, &head)) return relocation_unknown(SAVE_WINGS, g_loaded.head);
  if (!check_saved_lists(static_cast<WING*>(head))) return 0;
  g_wings = static_cast<WING*>(head);
  for (WING* wing : g_loaded.wings)
    if (!wing->relocate_pointers()) return 0;
  for (size_t i = 0; i < g_loaded.planes.size(); ++i) {
    PLANE* plane = g_loaded.planes[i];
    if (!relocate_now(SAVE_WINGS, &plane->wing, g_loaded.plane_wing[i]) ||
        !relocate_now(SAVE_PLANES, &plane->next, g_loaded.plane_next[i]))
      return 0;
  }
  g_loaded = LOADED{};
  // References to wings and planes other sections deferred (the anti-aircraft targets).
  return relocate_deferred(SAVE_WINGS) && relocate_deferred(SAVE_PLANES);
}
