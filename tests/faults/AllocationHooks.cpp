// Replaces the global operator new and delete of a test binary: counts the
// bytes live at once (AllocationCounter.h) and can make one allocation fail
// (FailingAllocation.h).

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AllocationCounter.h"
#include "FailingAllocation.h"

namespace {
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_start{0};
// Allocations left until the one that fails; 0 means no failure is armed.
std::atomic<int> g_countdown{0};
std::atomic<bool> g_reached{false};
}  // namespace

void AllocationCounter::StartPeak() {
    g_start = g_live.load();
    g_peak = g_start.load();
}

std::size_t AllocationCounter::PeakSinceStart() {
    return g_peak - g_start;
}

void FailingAllocation::FailAt(int n) {
    // Cleared before the countdown is set, so a failure armed earlier does not show as reached.
    g_reached = false;
    g_countdown = n;
}

bool FailingAllocation::Reached() {
    return g_reached;
}

void* operator new(std::size_t size) {
    // With FailAt(3) the first two calls count down to 2 and 1 and allocate; the third reaches 0,
    // records it and throws, allocating nothing and leaving the counts untouched. Later calls see
    // 0 and allocate normally.
    if (g_countdown > 0 && --g_countdown == 0) {
        g_reached = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    // Counting the usable size keeps g_live balanced, since delete subtracts that same figure for
    // the same block.
    const std::size_t live = g_live += ::malloc_usable_size(block);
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
// The size is ignored because the count comes from the block itself.
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}
