// Counts heap allocations in a benchmark binary: include it in exactly one
// translation unit of the binary, which then replaces the global allocation
// functions. `allocations()` is the count so far (libraries that call
// malloc directly, such as libcurl and OpenSSL, are not counted).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// GCC cannot see that the new and delete below are a matched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench_alloc {
inline std::atomic<long> g_allocations{0};
inline thread_local long t_allocations = 0;
inline long allocations() { return g_allocations.load(std::memory_order_relaxed); }
// The calling thread's count only (an in-process server's threads left out).
inline long threadAllocations() { return t_allocations; }
} // namespace bench_alloc

void* operator new(std::size_t n) {
    bench_alloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++bench_alloc::t_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
