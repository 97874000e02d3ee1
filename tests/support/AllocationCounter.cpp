/*
 * Replaces the global operator new and delete so that allocations raise an atomic counter while
 * counting is on. Each form of new passes its own return address down to note(), which adds to a
 * single total or, during countSplitDuring(), first decides whether the program or a library
 * asked. The counters are shared by the whole process, so allocations on other threads are counted
 * too and two measurements must not overlap.
 */
#include "AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace bp::alloc {
namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gAllocations{0};
std::atomic<bool> gSplitting{false};
std::atomic<std::uint64_t> gLibraryAllocations{0};
// Load address of the binary that contains this code. countSplitDuring() sets it before splitting
// starts, and fromLibrary() compares callers with it.
const void* gProgramBase = nullptr;

// The C and C++ runtimes allocate for whoever called them; the caller decides.
bool isRuntime(const char* file) {
    if (!file) return false;
    const char* base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    // Matched as prefixes of the file name. The dot and dash after "libc" let libc.so.6 match but
    // keep out names such as libcrypto.so.
    for (const char* runtime : {"libstdc++", "libc.", "libc-", "libm.", "libgcc_s", "ld-linux"})
        if (std::strncmp(base, runtime, std::strlen(runtime)) == 0) return true;
    return false;
}

// Whether the allocation asked for at `site` (the return address into whoever
// called operator new) is a library's: the first frame from there outwards that
// is not in a runtime says whose it is.
bool fromLibrary(const void* site) {
    Dl_info info{};
    // An address that cannot be resolved counts as the program's.
    if (!site || !dladdr(site, &info)) return false;
    if (info.dli_fbase == gProgramBase) return false;
    // A caller outside the runtimes settles the question at once; only calls made from a runtime
    // need the slower stack walk.
    if (!isRuntime(info.dli_fname)) return true;
    void* frames[64];
    const int n = backtrace(frames, 64);
    int i = 0;
    while (i < n && frames[i] != site) ++i;
    // The frames before site belong to the counter itself, and site is already known to be in a
    // runtime, so the walk starts one further out. If site was not found, i equals n and the loop
    // does not run, which leaves the allocation with the program.
    for (++i; i < n; ++i) {
        if (!dladdr(frames[i], &info)) return false;
        if (info.dli_fbase == gProgramBase) return false;
        if (!isRuntime(info.dli_fname)) return true;
    }
    return false;
}

// Relaxed order is enough because the counters guard no other data. Without a site, as from
// countedMalloc(), an allocation is put down to the program even while splitting.
void note(const void* site = nullptr) {
    if (!gCounting.load(std::memory_order_relaxed)) return;
    if (gSplitting.load(std::memory_order_relaxed) && fromLibrary(site)) {
        gLibraryAllocations.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void startCounting() {
    // Zeroed before the gate opens; the other way round, an allocation made by another thread in
    // between would be wiped out.
    gAllocations.store(0);
    gCounting.store(true);
}

std::uint64_t stopCounting() {
    gCounting.store(false);
    return gAllocations.load();
}

std::uint64_t countDuring(const std::function<void()>& work) {
    // The std::function was built by the caller before this point, so an allocation made to hold
    // it is not counted.
    startCounting();
    work();
    return stopCounting();
}

Split countSplitDuring(const std::function<void()>& work) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&countSplitDuring), &info)) gProgramBase = info.dli_fbase;
    void* warm[4];
    backtrace(warm, 4);  // its first call loads the unwinder
    gLibraryAllocations.store(0);
    // Switched on before counting starts and off after it stops, so no allocation made by work is
    // counted unsplit.
    gSplitting.store(true);
    startCounting();
    work();
    Split out;
    out.program = stopCounting();
    gSplitting.store(false);
    out.libraries = gLibraryAllocations.load();
    return out;
}

namespace {
[[gnu::noinline]] void* countedMallocFrom(std::size_t size, const void* site) {
    note(site);
    // A request for 0 bytes becomes 1, because malloc(0) may return null, which orThrow() would
    // take for a failure.
    return std::malloc(size ? size : 1);
}
}  // namespace

// Out of line: inlined into the library's own new/delete pairs, malloc and free
// would look mismatched to the compiler.
[[gnu::noinline]] void* countedMalloc(std::size_t size) {
    note();
    return std::malloc(size ? size : 1);
}

[[gnu::noinline]] void countedFree(void* p) { std::free(p); }

namespace {

[[gnu::noinline]] void* countedAligned(std::size_t size, std::align_val_t align, const void* site) {
    note(site);
    // posix_memalign needs an alignment that is a multiple of the pointer size: with 8-byte
    // pointers, 4 is raised to 8 and 64 stays as it is.
    const auto a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    void* p = nullptr;
    // Failure is reported by the return code, and p is not to be relied on then, so null is
    // returned explicitly.
    if (posix_memalign(&p, a, size ? size : 1) != 0) return nullptr;
    return p;
}

// Used by the throwing forms of new; the nothrow forms hand the null straight to their caller.
void* orThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace
}  // namespace bp::alloc

using bp::alloc::countedFree;
using bp::alloc::countedMallocFrom;
// A macro so that it expands inside each operator new: level 0 is then the address in the code
// that called new. In a helper function it would point into operator new instead.
#define BP_SITE __builtin_return_address(0)

void* operator new(std::size_t n) { return bp::alloc::orThrow(countedMallocFrom(n, BP_SITE)); }
void* operator new[](std::size_t n) { return bp::alloc::orThrow(countedMallocFrom(n, BP_SITE)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedMallocFrom(n, BP_SITE); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedMallocFrom(n, BP_SITE); }
void* operator new(std::size_t n, std::align_val_t a) { return bp::alloc::orThrow(bp::alloc::countedAligned(n, a, BP_SITE)); }
void* operator new[](std::size_t n, std::align_val_t a) { return bp::alloc::orThrow(bp::alloc::countedAligned(n, a, BP_SITE)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return bp::alloc::countedAligned(n, a, BP_SITE);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return bp::alloc::countedAligned(n, a, BP_SITE);
}

void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }
// Memory from posix_memalign is released by plain free(), so the aligned forms need no path of
// their own, and the size and alignment arguments go unused.
void operator delete(void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { countedFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { countedFree(p); }
