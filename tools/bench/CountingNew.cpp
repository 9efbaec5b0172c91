/*
 * Replaces the global operator new and delete so that heap requests can be counted per thread. The
 * plain and array forms of new funnel into two helpers, which bump the counter and then take
 * memory from the C heap. Frees leave the counter alone, so the cost of a stretch of code is the
 * difference between two readings.
 */
#include "tools/bench/CountingNew.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Per thread, so that loader and writer threads do not blur a frame's count.
thread_local std::uint64_t tAllocations = 0;

// Counts a request once, however many retries it takes.
void* Allocate(std::size_t size) {
    ++tAllocations;
    // malloc(0) may return null, which would look like a failure here.
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        // The handler may free memory, so the loop tries again; it ends by success or an
        // exception.
        handler();
    }
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++tAllocations;
    // Rounding up to this alignment turns 20 bytes at 16 into 32.
    const std::size_t a = std::max(sizeof(void*), static_cast<std::size_t>(align));
    if (size == 0) size = 1;
    // aligned_alloc wants a multiple of the alignment.
    size = (size + a - 1) / a * a;
    for (;;) {
        if (void* p = std::aligned_alloc(a, size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

namespace bench {
std::uint64_t AllocationsOnThisThread() { return tAllocations; }
}  // namespace bench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow form reports failure as null, so the exception must stop here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }

// Memory from malloc and aligned_alloc alike goes back through free, so size and alignment can be
// ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
