#include "platform/heap.h"

namespace glimbrel::platform {

// The Windows heap gives large blocks pages of their own and returns them when freed.
void tune_heap() {}

void return_free_heap() {}

void prefault(void*, std::size_t) {}

} // namespace glimbrel::platform
