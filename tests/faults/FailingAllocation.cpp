/*
 * Replaces the global operator new and delete so that one chosen allocation throws std::bad_alloc.
 * FailAt arms a countdown, each new decrements it, and the call that brings it to zero throws and
 * sets the flag Reached returns. The array and sized forms all pass through the plain ones.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int> g_countdown{0};
std::atomic<bool> g_reached{false};
}  // namespace

void FailingAllocation::FailAt(int n) {
    g_reached = false;
    g_countdown = n;
}

bool FailingAllocation::Reached() {
    return g_reached;
}

void* operator new(std::size_t size) {
    if (g_countdown > 0 && --g_countdown == 0) {
        g_reached = true;
        throw std::bad_alloc();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept {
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
