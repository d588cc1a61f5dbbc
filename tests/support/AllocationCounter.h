// Counts heap allocations made through operator new while a counter is armed.
// Linking AllocationCounter.cpp replaces the global operator new of the executable.
#pragma once

#include <cstddef>

namespace testing_support {

// Allocations counted since the last Reset (only while armed).
std::size_t AllocationCount();
void ArmAllocationCounter(bool armed);
void ResetAllocationCount();

} // namespace testing_support
