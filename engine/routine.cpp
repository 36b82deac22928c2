#include "engine/routine.h"

#include <algorithm>

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    p.done = true;
    p.wait = WaitKind::None;
    if (p.parent) {
        // Hand control straight back to the awaiting routine.
        auto parent = Handle::from_address(p.parent.address());
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        return p.parent;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    auto& cp = handle_.promise();
    cp.parent = caller;
    cp.runner = caller.promise().runner;
    caller.promise().wait = WaitKind::Child;
    caller.promise().child = handle_;
    return handle_;
}

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::ScaledUntil;
    p.until = (p.runner ? p.runner->scaledNow() : 0) + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    p.wait = WaitKind::RealUntil;
    p.until = (p.runner ? p.runner->realNow() : 0) + seconds;
}

namespace {
// Frame times are sums of clock differences; without a little slack, 30
// frames of 1/30 s can add up to just under the second a routine waits for.
constexpr double kTimeTolerance = 1e-6;

// The innermost routine of an await chain is the one whose wait counts.
Routine::Handle leafOf(Routine::Handle h) {
    while (h.promise().child)
        h = h.promise().child;
    return h;
}
} // namespace

RoutineId RoutineRunner::start(Routine routine) {
    if (!routine.valid()) return 0;
    Routine::Handle h = routine.release();
    h.promise().runner = this;
    RoutineId id = nextId_++;
    entries_.push_back({id, h, pass_, frame_});
    // Run synchronously up to the first wait, as a started routine does.
    h.resume();
    if (h.promise().done) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it != entries_.end()) {
            it->handle.destroy();
            entries_.erase(it);
        }
        return 0;
    }
    return id;
}

void RoutineRunner::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id == id && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void RoutineRunner::stopAll() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
    entries_.clear();
}

size_t RoutineRunner::running() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
        return e.handle && !e.handle.promise().done;
    }));
}

bool RoutineRunner::running(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& e) { return e.id == id && e.handle && !e.handle.promise().done; });
}

void RoutineRunner::resumeWhere(bool endOfFrame) {
    ++pass_;
    // Index loop: routines started while resuming are appended and wait for
    // the next pass, since they already ran up to their first wait.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].handle || entries_[i].startedInPass == pass_) continue;
        if (!endOfFrame && frame_ != 0 && entries_[i].startedInFrame == frame_) continue;
        Routine::Handle top = entries_[i].handle;
        if (top.promise().done) continue;
        Routine::Handle leaf = leafOf(top);
        auto& p = leaf.promise();
        bool due = false;
        if (endOfFrame) {
            due = p.wait == WaitKind::EndOfFrame;
        } else {
            switch (p.wait) {
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::ScaledUntil: due = scaledNow_ + kTimeTolerance >= p.until; break;
            case WaitKind::RealUntil: due = realNow_ + kTimeTolerance >= p.until; break;
            case WaitKind::Poll: due = p.poll && p.poll(p.pollContext); break;
            default: break;
            }
        }
        if (due) {
            p.wait = WaitKind::None;
            leaf.resume();
        }
    }
    sweep();
}

void RoutineRunner::sweep() {
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        if (!e.handle) return true;
        if (e.handle.promise().done) {
            e.handle.destroy();
            return true;
        }
        return false;
    });
    entries_.erase(it, entries_.end());
}

void RoutineRunner::resumeFrame() { resumeWhere(false); }
void RoutineRunner::resumeEndOfFrame() { resumeWhere(true); }

} // namespace engine
