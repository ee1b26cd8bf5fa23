#include "support/alloc/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

// Freed through a pointer the optimiser cannot see through, so that it does
// not pair the replaced new with free and warn about a mismatch.
void (*volatile gFree)(void*) = std::free;
}  // namespace

long resident::host::test::HeapAllocations() {
    return gAllocations.load(std::memory_order_relaxed);
}

// Every form the standard library may call, so that nothing it allocates here
// is freed by a delete of another heap (the non-throwing form serves its sort
// buffers; the array forms serve new[]).
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    gFree(p);
}
void operator delete[](void* p) noexcept {
    gFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    gFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    gFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    gFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    gFree(p);
}
