// Something outside the app that delivers results between frames: a BLE
// stack, the HTTP client, the room-service connection. The frame loop polls
// each one at the start of a frame; the headless runner also asks whether any
// exchange is still in flight, to let real time pass for it.
#pragma once

namespace engine {

class IoSource {
public:
    virtual ~IoSource() = default;
    // Delivers whatever has arrived, on the main thread.
    virtual void poll() = 0;
    // True while an exchange the app started has not completed.
    virtual bool inFlight() const = 0;
    // Blocks for at most `seconds` waiting for progress (headless pacing).
    virtual void waitForProgress(double seconds) { (void)seconds; }
};

} // namespace engine
