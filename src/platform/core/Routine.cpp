#include "platform/core/Routine.h"

#include <array>
#include <new>

namespace bp {

namespace {
// Frames are pooled in 64-byte size classes up to 1 KiB; a routine whose frame is
// larger (a great many locals) goes to the heap each time.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 16;

struct FreeFrame {
    FreeFrame* next;
};

thread_local std::array<FreeFrame*, kClasses> freeFrames{};

std::size_t sizeClass(std::size_t size) { return (size + kClassBytes - 1) / kClassBytes - 1; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeFrame* f = freeFrames[c]) {
        freeFrames[c] = f->next;
        return f;
    }
    return ::operator new((c + 1) * kClassBytes);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = sizeClass(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    auto* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

}  // namespace bp
