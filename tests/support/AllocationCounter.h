// AllocationCounter: counts heap allocations for the steady-frame checks of tests
// and benchmarks (the frame contract in src/platform/core/Engine.h). A program that links it has every form
// of the global operator new routed through the counter; libraries with their own
// allocator hooks (ImGui, Bullet) can be pointed at countedMalloc/countedFree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bp::alloc {

// Sets the count to 0 and counts from now on.
void startCounting();
// Stops counting and returns how many allocations were made since startCounting().
std::uint64_t stopCounting();
// How many allocations `work` made.
std::uint64_t countDuring(const std::function<void()>& work);

// Counts as startCounting()/stopCounting() do, and splits the count by who asked:
// the program's own code, or a shared library it called into other than the C and
// C++ runtimes (the graphics driver, which compiles shaders with a C++ compiler of
// its own). Slow, since it looks at the call stack of every allocation: for
// measuring, not for timed loops.
struct Split {
    std::uint64_t program = 0;
    std::uint64_t libraries = 0;
};
Split countSplitDuring(const std::function<void()>& work);

void* countedMalloc(std::size_t size);
void countedFree(void* p);

}  // namespace bp::alloc
