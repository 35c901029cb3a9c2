// How the C heap hands memory back to the system. Screenshots are tens of megabytes each;
// kept in the heap after they are freed, they would stay in the program's resident size.
#pragma once

namespace glimbrel::platform {

// At start, before large allocations: buffers above a fixed size (a few MB) get pages of
// their own, which go back to the system when freed.
void tune_heap();

// After large releases: gives the heap's free pages back to the system.
void return_free_heap();

} // namespace glimbrel::platform
