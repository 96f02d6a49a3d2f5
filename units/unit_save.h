// The field groups of the units' save blocks, shared by every class's write_state,
// read_state and relocate_pointers: the common block of the UNIT record, the large head,
// the small head, a destination, a path record, a snapshot, a crew place, a weapon timer
// and a reference. Every field goes packed and little-endian; references as the
// identities the save gives their targets (0 none).
//
// Reading leaves every reference null and keeps its identity beside the slot; the class's
// relocate_pointers then maps the identities of its own slots through the relocator of
// their kind, after every section is read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "units/unit.h"

struct PLANE;
struct SAVE_READER;
struct SAVE_STREAM;

// Sizes of the groups in bytes.
constexpr size_t UNIT_COMMON_BYTES = 131;
constexpr size_t UNIT_LARGE_HEAD_BYTES = 76;
constexpr size_t UNIT_SMALL_HEAD_BYTES = 8;
constexpr size_t UNIT_DEST_BYTES = 5;
constexpr size_t UNIT_PATH_BYTES = 56;
constexpr size_t UNIT_SNAP_BYTES = 14;
constexpr size_t UNIT_CREW_BYTES = 16;
constexpr size_t UNIT_T3_BYTES = 3;
constexpr size_t UNIT_REF_BYTES = 4;

// Offset of the flags word inside the common block.
constexpr size_t UNIT_FLAGS_OFFSET = 18;

// Writing.
void save_unit_ref(SAVE_STREAM* s, const UNIT* unit);
void save_plane_ref(SAVE_STREAM* s, const PLANE* plane);
void save_unit_common(SAVE_STREAM* s, const UNIT* u);
void save_large_head(SAVE_STREAM* s, const LARGE_UNIT* l);
// The moving vehicles' immobile and step_history after the large head.
void save_moving_fields(SAVE_STREAM* s, const MOVING_UNIT* m);
void save_small_head(SAVE_STREAM* s, const SMALL_UNIT* u);
void save_dest(SAVE_STREAM* s, uint8_t kind, const UNIT_ARG& destination);
void save_path_state(SAVE_STREAM* s, const PATH_STATE& p);
void save_snap(SAVE_STREAM* s, const UNIT_SNAPSHOT& snap);
void save_crew_place(SAVE_STREAM* s, const CREW_RECORD& crew);
void save_t3(SAVE_STREAM* s, int16_t timer, uint8_t count);
inline void save_t3(SAVE_STREAM* s, const WEAPON_BURST& b) { save_t3(s, b.timer, b.shots); }

// Reading; each answers 0 (the reader failed, reported under SAVER) for a value outside
// the range the class code relies on.
void load_unit_ref(SAVE_READER* r, UNIT*& slot);
void load_plane_ref(SAVE_READER* r, PLANE*& slot);
int load_unit_common(SAVE_READER* r, UNIT* u);
int load_large_head(SAVE_READER* r, LARGE_UNIT* l);
int load_moving_fields(SAVE_READER* r, MOVING_UNIT* m);
int load_small_head(SAVE_READER* r, SMALL_UNIT* u);
int load_dest(SAVE_READER* r, uint8_t* kind, UNIT_ARG& destination);
int load_path_state(SAVE_READER* r, PATH_STATE& p);
// The description maps through the unit-description relocator at once; a held one must
// be one the container's description may take (container null: not checked).
int load_snap(SAVE_READER* r, UNIT_SNAPSHOT& snap, const UNIT* container);
int load_crew_place(SAVE_READER* r, CREW_RECORD& crew, const UNIT* container);
void load_t3(SAVE_READER* r, int16_t* timer, uint8_t* count);
inline void load_t3(SAVE_READER* r, WEAPON_BURST& b) { load_t3(r, &b.timer, &b.shots); }
// A facing 0 .. 31 or the "keep" sentinel 255 (turret, barrel, gun).
inline bool facing_or_keep(uint8_t f) { return f < 32 || f == 255; }
// Fails the reader with the unit named.
int unit_save_fault(SAVE_READER* r, const UNIT* u, const char* what, unsigned value);

// Relocation: the slot gets the re-created object of the identity read into it; 0
// (reported) for an identity that names nothing.
int relocate_unit_ref(UNIT*& slot);
int relocate_plane_ref(PLANE*& slot);
int relocate_unit_common(UNIT* u);
int relocate_dest(uint8_t kind, UNIT_ARG& destination);
int relocate_large_head(LARGE_UNIT* l);
// The identity read into a slot and not yet relocated (0 none); the slot forgets it.
uint32_t unit_ref_take(const void* slot);
// Forgets every identity kept (at the start of a load); room for about n units' references.
void unit_refs_reset(size_t n = 0);
