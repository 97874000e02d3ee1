// Stepped routines: C++20 coroutines that wait for game seconds or for the next
// frame. Write them as member functions of a component, never as lambdas (a
// lambda's captures die with the lambda, before the routine resumes):
//
//     Routine Siren::blink() {
//         for (;;) { light->setEnabled(!light->enabled()); co_await waitSeconds(0.5f); }
//     }
//     ...  startRoutine(blink());
//
// A routine runs at once up to its first wait. It is resumed in the frame step for
// routines once its wait is over, and stops when its object is deactivated or
// destroyed (or by stopRoutine / stopAllRoutines).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace bp {

class Scene;

class Routine {
public:
    struct promise_type {
        Scene* scene = nullptr;
        double wakeAt = 0.0;           // game time at which a seconds wait ends
        std::uint64_t suspendedFrame = 0;
        bool waitsForTime = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        // Frames are recycled through a pool (per thread, by size), so a routine that
        // is started again and again (a shot's effect, a blink) stops reaching the heap
        // once the pool holds as many frames as ever run at once.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { if (h_) h_.destroy(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { if (h_) h_.destroy(); }

    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// co_await waitSeconds(s): resume once `s` seconds of game time have passed since
// the event the routine is handling (Scene::eventTime: after a wait for seconds, the
// time that wait ended), never in the frame that started the wait.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// co_await nextFrame(): resume in the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(float seconds) { return WaitSeconds{seconds}; }
inline WaitFrame nextFrame() { return WaitFrame{}; }

// Identifies a started routine, for stopRoutine.
struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

}  // namespace bp
