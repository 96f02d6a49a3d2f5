// The interface-text table, copied out of its record file with a terminator after
// every record so that no text runs into the next.
#include "engine/input/interface_texts.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/files/loaders.h"
#include "engine/module/memory.h"

namespace {

const char kFileName[] = "intrtext.dat";

char** g_texts = nullptr;   // one block: count pointers, then the terminated texts
uint32_t g_count = 0;

}  // namespace

int interface_texts_load() {
  interface_texts_free();
  uint32_t count = 0;
  void* file = rs2_load(kFileName, &count);
  if (!file) return 0;
  size_t bytes = size_t(count) * sizeof(char*);
  for (uint32_t i = 0; i < count; ++i) bytes += rs2_record_size(file, i) + 1;
  char** texts = count ? static_cast<char**>(mem_alloc(bytes, "intrtext")) : nullptr;
  if (count && !texts) {
    mem_free(file);
    report_error_id("ZRFILE", TEXT_PCK_NO_MEMORY);
    return 0;
  }
  char* text = reinterpret_cast<char*>(texts + count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t size = rs2_record_size(file, i);
    std::memcpy(text, rs2_record(file, i), size);
    text[size] = 0;
    texts[i] = text;
    text += size + 1;
  }
  mem_free(file);
  g_texts = texts;
  g_count = count;
  return 1;
}

void interface_texts_free() {
  mem_free(g_texts);
  g_texts = nullptr;
  g_count = 0;
}

const char* interface_text(int32_t id) {
  if (id < 0 || uint32_t(id) >= g_count) return "";
  return g_texts[id];
}

uint32_t interface_text_count() { return g_count; }
