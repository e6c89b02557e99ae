/*
 * Builds the global new and delete operators on malloc and free, and keeps two numbers per thread:
 * a running total of calls and how many counters are alive. The total grows only while a counter
 * lives on that thread and is not reset. Each counter reports the difference from the total at its
 * construction, so counters can nest.
 */
#include "allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace {

thread_local long allocation_calls = 0;
thread_local int active_counters = 0;

void* allocate(std::size_t n) {
  if (active_counters > 0) ++allocation_calls;
  for (;;) {
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    // A handler that returns leads to another try; the request stays counted once.
    handler();
  }
}

void* allocate_nothrow(std::size_t n) noexcept {
  try {
    return allocate(n);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate_nothrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate_nothrow(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace veldra::test {

AllocationCounter::AllocationCounter() : start_(allocation_calls) { ++active_counters; }
AllocationCounter::~AllocationCounter() { --active_counters; }
long AllocationCounter::count() const { return allocation_calls - start_; }

}  // namespace veldra::test
