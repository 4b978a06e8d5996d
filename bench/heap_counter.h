// Counts heap allocations while counting is switched on, telling those asked for by code
// linked into this executable (Exemplo's own, in the frame benchmark) from all the others.
#pragma once

#include <cstdint>

struct HeapAllocations {
    std::uint64_t own;  // called from this executable's own machine code
    std::uint64_t all;  // by anyone in the process: GL driver, its threads, C++ runtime
};

// Switched on only around the code being examined: the counting itself is two atomic adds.
void countAllocations(bool on);
void resetAllocationCount();
HeapAllocations allocationsCounted();
