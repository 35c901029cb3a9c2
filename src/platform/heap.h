// How the C heap hands memory back to the system. Screenshots are tens of megabytes each;
// kept in the heap after they are freed, they would stay in the program's resident size.
#pragma once

#include <cstddef>

namespace glimbrel::platform {

// At start, before large allocations: buffers above a fixed size (a few MB) get pages of
// their own, which go back to the system when freed.
void tune_heap();

// After large releases: gives the heap's free pages back to the system.
void return_free_heap();

// Makes the pages of fresh memory at `address` (`size` bytes) resident in one call, instead
// of one fault at a time when first written. Any thread; nothing where the system cannot.
void prefault(void* address, std::size_t size);

} // namespace glimbrel::platform
