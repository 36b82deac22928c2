// Engine time: the clock abstraction (wall or manual) and the per-frame Time
// values every component reads.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// Calendar date-time in nanoseconds since the Unix epoch.
using DateTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// Where "now" comes from. The wall clock is for real runs; the manual clock is
// for tests and headless runs, where it advances exactly as told.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    virtual bool isManual() const { return false; }
};

class WallClock final : public Clock {
public:
    DateTime now() const override;
};

class ManualClock final : public Clock {
public:
    ManualClock(); // starts at the machine's current date and time
    explicit ManualClock(DateTime start) : start_(start) {}
    DateTime now() const override;
    bool isManual() const override { return true; }
    void advance(double seconds) { elapsed_ += seconds; }
    double elapsed() const { return elapsed_; }

private:
    DateTime start_;
    double elapsed_ = 0;
};

// Seconds between two date-times, as a double.
double secondsBetween(DateTime from, DateTime to);

// The engine's own frame time. deltaTime is the scaled frame time,
// unscaledDeltaTime the real one; fixed steps run every fixedDeltaTime of
// scaled time.
struct Time {
    float timeScale = 1.0f;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333333f; // at most this much scaled time feeds the fixed steps per frame
    int frameCount = 0;
    float time = 0.0f;         // scaled seconds since the app started
    float unscaledTime = 0.0f; // real seconds since the app started
    int targetFrameRate = 30;
    bool vSync = true;
    int qualityLevel = 2;
    int windowWidth = 720;
    int windowHeight = 1280;
    bool fullScreen = false;
    bool screenNeverSleeps = false;
};

} // namespace engine
