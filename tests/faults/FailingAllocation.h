#pragma once
// Makes one allocation through operator new fail, as when memory runs out.
// Linking AllocationHooks.cpp replaces the global operator new and delete.

namespace FailingAllocation {
// The nth allocation from now on throws std::bad_alloc (n from 1); 0: none.
void FailAt(int n);
// Whether the allocation chosen by FailAt has been reached since.
bool Reached();
}  // namespace FailingAllocation
