// Replaces the global allocator so that a test can see the largest request made
// while it watches.
#include <cstdlib>
#include <new>

#include "tests/audio/allocation_probe.h"

size_t largestAllocation = 0;
bool watchingAllocations = false;

namespace {

void* allocate(size_t size) {
    if (watchingAllocations && size > largestAllocation) largestAllocation = size;
    return std::malloc(size ? size : 1);
}

void* allocateOrAbort(size_t size) {
    void* p = allocate(size);
    if (!p) std::abort();  // built without exceptions: no bad_alloc to throw
    return p;
}

}  // namespace

void* operator new(size_t size) { return allocateOrAbort(size); }
void* operator new[](size_t size) { return allocateOrAbort(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
