#pragma once

namespace resident::host::test {

// Heap allocations this program made through the global allocation functions
// since it started. Linking the allocation-counter library replaces them.
long HeapAllocations();

}  // namespace resident::host::test
