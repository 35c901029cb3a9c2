#include "platform/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace glimbrel::platform {

void tune_heap() {
    // glibc raises its mmap threshold to the size of each mapped block freed, up to 32 MiB,
    // so after the first screenshot a 4K picture (31.6 MiB) lands in the heap and stays
    // there. A fixed threshold keeps every large buffer in a mapping of its own.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
}

void return_free_heap() {
    malloc_trim(0);
}

void prefault(void* address, std::size_t size) {
    // madvise takes whole pages.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = std::uintptr_t(address) / page * page;
    madvise(reinterpret_cast<void*>(begin), std::uintptr_t(address) + size - begin,
            MADV_POPULATE_WRITE);
}

} // namespace glimbrel::platform
