#include "AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace bp::alloc {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gAllocations{0};

void note() {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void startCounting() {
    gAllocations.store(0);
    gCounting.store(true);
}

std::uint64_t stopCounting() {
    gCounting.store(false);
    return gAllocations.load();
}

std::uint64_t countDuring(const std::function<void()>& work) {
    startCounting();
    work();
    return stopCounting();
}

// Out of line: inlined into the library's own new/delete pairs, malloc and free
// would look mismatched to the compiler.
[[gnu::noinline]] void* countedMalloc(std::size_t size) {
    note();
    return std::malloc(size ? size : 1);
}

[[gnu::noinline]] void countedFree(void* p) { std::free(p); }

namespace {

[[gnu::noinline]] void* countedAligned(std::size_t size, std::align_val_t align) {
    note();
    const auto a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    void* p = nullptr;
    if (posix_memalign(&p, a, size ? size : 1) != 0) return nullptr;
    return p;
}

void* orThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace
}  // namespace bp::alloc

using bp::alloc::countedFree;
using bp::alloc::countedMalloc;

void* operator new(std::size_t n) { return bp::alloc::orThrow(countedMalloc(n)); }
void* operator new[](std::size_t n) { return bp::alloc::orThrow(countedMalloc(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedMalloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedMalloc(n); }
void* operator new(std::size_t n, std::align_val_t a) { return bp::alloc::orThrow(bp::alloc::countedAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return bp::alloc::orThrow(bp::alloc::countedAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return bp::alloc::countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return bp::alloc::countedAligned(n, a); }

void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }
