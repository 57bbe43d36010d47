#pragma once
// The largest single request to the global allocator while watchingAllocations is set.
#include <cstddef>

extern size_t largestAllocation;
extern bool watchingAllocations;
