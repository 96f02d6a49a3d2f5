// Tagged heap blocks: every block carries a 16-character name tag just below its payload.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t MEM_TAG_LENGTH = 16;

// Allocates size bytes under a printf-formatted tag (blank-padded or cut to 16
// characters). Size 0, an impossible size or an exhausted heap give null.
void* mem_alloc(size_t size, const char* tag_format, ...) __attribute__((format(printf, 2, 3)));
// Frees a block from mem_alloc or mem_realloc; null is ignored.
void mem_free(void* payload);
// Resizes a block keeping its tag; null allocates a block tagged "ZR_mem_realloc",
// size 0 frees and returns null. On failure returns null and the old block stays.
void* mem_realloc(void* payload, size_t new_size);
// Usable bytes of the payload (at least what was asked for).
size_t mem_size(const void* payload);
// Copies the 16-character tag of a block into out (17 bytes, terminated).
void mem_tag(const void* payload, char out[MEM_TAG_LENGTH + 1]);
