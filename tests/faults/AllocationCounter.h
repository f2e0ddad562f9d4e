#pragma once
// Counts the bytes this binary has allocated through operator new, so that a
// test can read the peak one call needed. Linking AllocationHooks.cpp replaces the
// global operator new and delete.

#include <cstddef>

namespace AllocationCounter {
void StartPeak();
// The most bytes live at once since StartPeak, beyond those live then.
std::size_t PeakSinceStart();
}  // namespace AllocationCounter
