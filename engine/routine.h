// Routines: resumable app procedures written as C++20 coroutines and stepped
// by the frame loop. A routine runs synchronously until its first wait, then
// the runner resumes it when the wait is over: the next frame, the end of the
// frame, an amount of scaled or real time, a polled condition (an HTTP reply),
// or another routine it awaits.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

class RoutineRunner;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, ScaledUntil, RealUntil, Poll, Child };

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        bool (*poll)(void*) = nullptr;
        void* pollContext = nullptr;
        Handle child;                   // the routine this one awaits
        std::coroutine_handle<> parent; // the routine awaiting this one
        RoutineRunner* runner = nullptr;
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.promise().done; }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from another one runs it at once, as part of the caller.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine, for stopping it.
using RoutineId = uint64_t;

class RoutineRunner {
public:
    RoutineRunner() { entries_.reserve(64); }
    ~RoutineRunner() { stopAll(); }
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Runs the routine until its first wait; keeps it if it is not finished.
    RoutineId start(Routine routine);
    void stop(RoutineId id);
    void stopAll();

    // Current clocks, set by the frame loop before resuming.
    void setTimes(double scaled, double real) {
        scaledNow_ = scaled;
        realNow_ = real;
    }
    double scaledNow() const { return scaledNow_; }
    double realNow() const { return realNow_; }

    // Called by the frame loop as a frame begins. A routine started during a
    // frame (I/O delivery, fixed steps, frame work) is first looked at in the
    // next frame's phase 4, so a wait for the next frame never ends in the
    // frame it began in.
    void beginFrame() { ++frame_; }
    // Frame phase 4: routines waiting for the next frame or a time now passed.
    void resumeFrame();
    // After the late work: routines waiting for the end of the frame.
    void resumeEndOfFrame();

    // Routines started and neither finished nor stopped.
    size_t running() const;
    bool running(RoutineId id) const;

private:
    struct Entry {
        RoutineId id;
        Routine::Handle handle;
        uint64_t startedInPass;
        uint64_t startedInFrame;
    };
    void resumeWhere(bool endOfFrame);
    void sweep();

    std::vector<Entry> entries_;
    RoutineId nextId_ = 1;
    uint64_t pass_ = 0;
    uint64_t frame_ = 0; // frames begun; 0 before the first one
    double scaledNow_ = 0;
    double realNow_ = 0;
};

// Awaitables. Each is only awaited inside a Routine.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = WaitKind::EndOfFrame; }
    void await_resume() const noexcept {}
};

// Waits for an amount of scaled time (frozen while the time scale is 0).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Waits for an amount of real time, whatever the time scale.
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Waits until ready(context) returns true; checked once per frame. Platform
// layers build their reply awaitables on this.
struct WaitUntil {
    bool (*ready)(void*);
    void* context;
    bool await_ready() const noexcept { return ready(context); }
    void await_suspend(Routine::Handle h) noexcept {
        h.promise().wait = WaitKind::Poll;
        h.promise().poll = ready;
        h.promise().pollContext = context;
    }
    void await_resume() const noexcept {}
};

} // namespace engine
