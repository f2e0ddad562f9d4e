/*
 * Replaces the global operator new and delete so that every allocation is counted by the bytes the
 * allocator really reserved (malloc_usable_size), not by those requested. Each new adds to g_live
 * and lifts g_peak to it, and each delete takes the same figure off again. StartPeak sets the
 * baseline that PeakSinceStart measures from.
 */
#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_start{0};
}  // namespace

void AllocationCounter::StartPeak() {
    // Setting g_peak to the current live count means any later rise counts; live 1000 here, a
    // climb to 1500, then a drop to 1200 gives PeakSinceStart 500.
    g_start = g_live.load();
    g_peak = g_start.load();
}

std::size_t AllocationCounter::PeakSinceStart() {
    return g_peak - g_start;
}

void* operator new(std::size_t size) {
    // Zero is rounded to 1 so that even an empty request gets its own block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t live = g_live += ::malloc_usable_size(block);
    // On failure compare_exchange_weak reloads peak, and the loop ends once g_peak is at least
    // live.
    for (std::size_t peak = g_peak; live > peak && !g_peak.compare_exchange_weak(peak, live);) {
    }
    return block;
}

void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    g_live -= ::malloc_usable_size(block);
    std::free(block);
}

void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}
