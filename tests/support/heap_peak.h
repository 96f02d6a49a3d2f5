// The bytes that operator new holds and their peak, for memory checks of code that must
// not copy what it reads. Included by exactly one source of a test program: it replaces
// the global allocation functions with counting ones for the whole program.
#pragma once
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap_peak {

inline std::atomic<size_t> g_in_use{0};
inline std::atomic<size_t> g_peak{0};

inline void taken(void* p) {
  const size_t now = g_in_use.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
inline void given_back(void* p) { g_in_use.fetch_sub(malloc_usable_size(p)); }

inline void* take(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p) taken(p);
  return p;
}
inline void give_back(void* p) {
  if (!p) return;
  given_back(p);
  std::free(p);
}

// The most held at once since construction, beyond what was held then.
class Window {
 public:
  Window() : base_(g_in_use.load()) { g_peak = base_; }
  size_t peak() const { return g_peak.load() - base_; }

 private:
  size_t base_;
};

}  // namespace heap_peak

void* operator new(size_t n) {
  if (void* p = heap_peak::take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = heap_peak::take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return heap_peak::take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return heap_peak::take(n); }
void operator delete(void* p) noexcept { heap_peak::give_back(p); }
void operator delete[](void* p) noexcept { heap_peak::give_back(p); }
void operator delete(void* p, size_t) noexcept { heap_peak::give_back(p); }
void operator delete[](void* p, size_t) noexcept { heap_peak::give_back(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap_peak::give_back(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap_peak::give_back(p); }
