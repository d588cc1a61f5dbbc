// Counts heap allocations made through operator new while a counter is armed.
// Linking AllocationCounter.cpp replaces the global operator new of the executable.
#pragma once

#include <cstddef>

namespace testing_support {

// Allocations counted since the last Reset (only while armed).
std::size_t AllocationCount();
void ArmAllocationCounter(bool armed);
void ResetAllocationCount();
// Called with each counted allocation's size, from inside operator new (it must not allocate).
void SetAllocationObserver(void (*observer)(std::size_t size));

} // namespace testing_support
