/*
 * Replaces the global operator new and delete with versions built on malloc and free, so that a
 * test can count heap allocations. The plain and nothrow forms of new here share one function,
 * which counts and reports a request only while armed; the setters change that through atomics.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<std::size_t> g_count{0};
std::atomic<void (*)(std::size_t)> g_observer{nullptr};

void* Allocate(std::size_t size) {
    if (g_armed.load(std::memory_order_relaxed)) {
        // Counting comes before malloc, so a request that then fails is still counted.
        g_count.fetch_add(1, std::memory_order_relaxed);
        if (auto* observe = g_observer.load(std::memory_order_relaxed)) observe(size);
    }
    // malloc(0) may return null, which would pass for exhaustion, so zero asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

namespace testing_support {
std::size_t AllocationCount() { return g_count.load(); }
void ArmAllocationCounter(bool armed) { g_armed.store(armed); }
void ResetAllocationCount() { g_count.store(0); }
void SetAllocationObserver(void (*observer)(std::size_t)) { g_observer.store(observer); }
} // namespace testing_support

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
