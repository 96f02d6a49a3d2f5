// Tagged heap blocks over the C heap.
#include "engine/module/memory.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Layout of a block: bookkeeping (16 bytes, keeps the payload 16-byte aligned),
// the tag (16 bytes), then the payload.
struct BLOCK_HEAD {
  // Payload bytes as requested, without the head; mem_realloc must update it because mem_size
  // answers from it.
  uint64_t size;
  uint64_t spare;
  char tag[MEM_TAG_LENGTH];
};
static_assert(sizeof(BLOCK_HEAD) == 32, "block head keeps the payload aligned");

// Valid only for a non-null pointer that make_block or mem_realloc returned, since it steps back
// 32 bytes to reach the head.
BLOCK_HEAD* head_of(const void* payload) {
  return (BLOCK_HEAD*)((char*)payload - sizeof(BLOCK_HEAD));
}

void* make_block(size_t size, const char* tag) {
  // The second test keeps head plus payload from wrapping around to a tiny allocation.
  if (size == 0 || size > SIZE_MAX - sizeof(BLOCK_HEAD)) return nullptr;
  BLOCK_HEAD* head = (BLOCK_HEAD*)malloc(sizeof(BLOCK_HEAD) + size);
  if (!head) return nullptr;
  head->size = size;
  head->spare = 0;
  size_t length = strlen(tag);
  // Fills all 16 characters with no terminator: "recebuf" gets nine blanks after it, and a longer
  // tag loses its tail. mem_tag adds the closing zero.
  for (uint32_t i = 0; i < MEM_TAG_LENGTH; ++i) head->tag[i] = i < length ? tag[i] : ' ';
  return head + 1;
}

}  // namespace

void* mem_alloc(size_t size, const char* tag_format, ...) {
  if (size == 0) return nullptr;
  char tag[256];
  va_list args;
  va_start(args, tag_format);
  vsnprintf(tag, sizeof tag, tag_format, args);
  va_end(args);
  return make_block(size, tag);
}

void mem_free(void* payload) {
  if (payload) free(head_of(payload));
}

void* mem_realloc(void* payload, size_t new_size) {
  if (!payload) return make_block(new_size, "ZR_mem_realloc");
  if (new_size == 0) {
    mem_free(payload);
    return nullptr;
  }
  // Tested before realloc, so an impossible size leaves the old block untouched.
  if (new_size > SIZE_MAX - sizeof(BLOCK_HEAD)) return nullptr;
  // Resizing from the head carries the tag along with the payload. The block may move, so after
  // success only the returned pointer is valid.
  BLOCK_HEAD* head = (BLOCK_HEAD*)realloc(head_of(payload), sizeof(BLOCK_HEAD) + new_size);
  if (!head) return nullptr;
  head->size = new_size;
  return head + 1;
}

size_t mem_size(const void* payload) {
  return payload ? head_of(payload)->size : 0;
}

void mem_tag(const void* payload, char out[MEM_TAG_LENGTH + 1]) {
  if (payload) memcpy(out, head_of(payload)->tag, MEM_TAG_LENGTH);
  else memset(out, ' ', MEM_TAG_LENGTH);
  out[MEM_TAG_LENGTH] = 0;
}
