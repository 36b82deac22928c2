// The frame loop: the order of the phases, how many fixed steps run for the
// time that passed, and the time values components read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using enginetest::emptyScene;
using enginetest::kFrame;
using enginetest::TestEngine;

// Writes "<name>.<phase>" into a log shared with other recorders, the I/O source and the routine,
// so one vector comparison checks the order of calls across all of them. The vector is held by
// reference and has to be alive whenever a frame runs.
struct Recorder : engine::Component {
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // The view points into name_, so it is valid as long as this component lives.
    std::string_view typeName() const override { return name_; }
    void Start() override { log_.push_back(name_ + ".Start"); }
    void FixedUpdate() override {
        log_.push_back(name_ + ".Fixed");
        // Counted apart from the log, so the pacing tests compare plain numbers instead of
        // searching strings.
        ++fixedSteps;
    }
    void Update() override { log_.push_back(name_ + ".Update"); }
    void LateUpdate() override { log_.push_back(name_ + ".Late"); }
    int fixedSteps = 0;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Puts its polls in the same log as the components, which shows where I/O falls within a frame.
// The test sets busy by hand, and waitForProgress adds up the seconds it is asked for without
// sleeping.
struct RecordingSource : engine::IoSource {
    explicit RecordingSource(std::vector<std::string>& log) : log_(log) {}
    void poll() override { log_.push_back("io"); }
    bool inFlight() const override { return busy; }
    void waitForProgress(double seconds) override { waited += seconds; }
    bool busy = false;
    double waited = 0;

private:
    std::vector<std::string>& log_;
};

// Endless routine that marks its two resume points: after the Updates, and after the LateUpdates.
// It awaits before its first push, so starting it logs nothing until a frame runs.
engine::Routine everyFrame(std::vector<std::string>& log) {
    for (;;) {
        co_await engine::NextFrame{};
        log.push_back("routine");
        co_await engine::EndOfFrame{};
        log.push_back("endOfFrame");
    }
}

TEST(FrameLoop, RunsThePhasesInOrder) {
    TestEngine t;
    std::vector<std::string> log;
    t.eng.addComponent<Recorder>(log, "A");
    t.eng.addComponent<Recorder>(log, "B");
    RecordingSource io(log);
    t.eng.addIoSource(&io);
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    t.eng.StartCoroutine(everyFrame(log));
    // Start has already run inside startWithScene, in the order the components were added. The
    // coroutine is waiting at its first await and has left no line yet.
    EXPECT_EQ(log, (std::vector<std::string>{"A.Start", "B.Start"}));

    log.clear();
    t.frames(1, 0.02); // exactly one fixed step due
    EXPECT_EQ(log, (std::vector<std::string>{"io", "A.Fixed", "B.Fixed", "A.Update", "B.Update", "routine",
                                             "A.Late", "B.Late", "endOfFrame"}));

    log.clear();
    // With the source removed there is no "io" line. The 0.01 s frame also takes away the two
    // Fixed lines, and the other phases keep their order.
    t.eng.removeIoSource(&io);
    t.frames(1, 0.01); // no fixed step due
    EXPECT_EQ(
        log, (std::vector<std::string>{"A.Update", "B.Update", "routine", "A.Late", "B.Late", "endOfFrame"}));
}

// Fixed steps of 0.02 s against frames of 1/30 s: the running total after
// frame k is floor(k * 5 / 3), with no step lost or gained to rounding.
TEST(FrameLoop, FixedStepsKeepPaceWithScaledTime) {
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
    };
    // At scale 1, 30 frames make 1 s, which is 50 steps. At 0.01 the same 30 frames make 0.01 s,
    // less than one step, while 3000 frames make 1 s and again 50 steps. Scale 0 gathers no time
    // however many frames run.
    const Case cases[] = {{1.0f, 30, 50}, {0.0f, 300, 0}, {0.01f, 30, 0}, {0.01f, 3000, 50}, {0.5f, 60, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.frames << " frames");
        TestEngine t;
        std::vector<std::string> log;
        auto& rec = t.eng.addComponent<Recorder>(log, "A");
        ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
        // Set before the first frame, so every counted frame runs at the scale of the case.
        t.eng.time().timeScale = c.scale;
        t.frames(c.frames);
        EXPECT_EQ(rec.fixedSteps, c.expectedSteps);
    }

    // The cases above compare final totals, which could hide a step that came a frame early or
    // late. This part checks the total after each of 900 frames.
    TestEngine t;
    std::vector<std::string> log;
    auto& rec = t.eng.addComponent<Recorder>(log, "A");
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    for (int k = 1; k <= 900; ++k) {
        t.frames(1);
        // Integer division does the floor: k = 1, 2, 3 gives 1, 3, 5 steps, and k = 900 gives
        // 1500.
        ASSERT_EQ(rec.fixedSteps, k * 5 / 3) << "after frame " << k;
    }
}

TEST(FrameLoop, ALongStallRunsAtMostAThirdOfASecondOfFixedSteps) {
    TestEngine t;
    std::vector<std::string> log;
    auto& rec = t.eng.addComponent<Recorder>(log, "A");
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    t.frames(1, 10.0);
    EXPECT_EQ(rec.fixedSteps, 16); // 0.3333333 s / 0.02 s
    // The limit holds for the fixed steps alone; the unscaled delta still reports the full 10 s.
    EXPECT_FLOAT_EQ(t.eng.time().unscaledDeltaTime, 10.0f);
    // Together these make about 0.0467 s, enough for two more steps, so the total goes from 16 to
    // 18. The time cut off by the limit is not made up later.
    t.frames(1);
    EXPECT_EQ(rec.fixedSteps, 18); // the left-over 0.0133 s plus 1/30 s
}

TEST(FrameLoop, TimeValuesFollowTheClockAndTheTimeScale) {
    TestEngine t;
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    // Bound to the engine's own object, so the checks below see each later frame and the changes
    // of scale.
    const engine::Time& time = t.eng.time();
    EXPECT_EQ(time.frameCount, 0);

    t.frames(30);
    EXPECT_EQ(time.frameCount, 30);
    EXPECT_FLOAT_EQ(time.deltaTime, static_cast<float>(kFrame));
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime, static_cast<float>(kFrame));
    EXPECT_FLOAT_EQ(time.time, 1.0f);
    EXPECT_FLOAT_EQ(time.unscaledTime, 1.0f);

    // Changing the scale affects later frames only: 30 frames at half speed add 0.5 s to time (1.0
    // to 1.5) and a full second to unscaledTime (1.0 to 2.0).
    t.eng.time().timeScale = 0.5f;
    t.frames(30);
    EXPECT_FLOAT_EQ(time.deltaTime, static_cast<float>(kFrame / 2));
    EXPECT_FLOAT_EQ(time.unscaledDeltaTime, static_cast<float>(kFrame));
    EXPECT_FLOAT_EQ(time.time, 1.5f);
    EXPECT_FLOAT_EQ(time.unscaledTime, 2.0f);

    // A stopped time scale gives a delta of exactly zero and leaves time at 1.5, but the frame
    // still counts: 30 + 30 + 1 = 61.
    t.eng.time().timeScale = 0;
    t.frames(1);
    EXPECT_EQ(time.deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(time.time, 1.5f);
    EXPECT_EQ(time.frameCount, 61);

    // The time values are readable by name.
    EXPECT_EQ(t.eng.inspector().get("Time.frameCount"), "61");
    EXPECT_EQ(t.eng.inspector().get("Time.time"), "1.5");
}

// A frame run before start-up measures from when the engine was made, not
// from the clock's epoch.
TEST(FrameLoop, FirstFrameWithoutStartMeasuresFromConstruction) {
    TestEngine t;
    t.frames(1);
    EXPECT_FLOAT_EQ(t.eng.time().unscaledDeltaTime, static_cast<float>(kFrame));
    EXPECT_FLOAT_EQ(t.eng.time().time, static_cast<float>(kFrame));
}

struct Clicks : engine::Component {
    std::string_view typeName() const override { return "Clicks"; }
    void RegisterHandlers(engine::Handlers& h) override {
        // The event is copied, so the test can read it after fire() has returned. The lambda holds
        // this, so the component has to be alive when an event is fired.
        h.add("OnPick", [this](const engine::Event& e) { events.push_back(e); });
    }
    void Update() override {
        if (engine().services().GetKeyDown("Y")) ++yFrames;
    }
    std::vector<engine::Event> events;
    int yFrames = 0;
};

TEST(FrameLoop, FiredEventsCarryTheWidgetAndItsArgument) {
    TestEngine t;
    auto& clicks = t.eng.addComponent<Clicks>();
    ASSERT_TRUE(t.eng.startWithScene(enginetest::sceneOf(R"({"widgets": [
        {"type": "button", "name": "Pick3", "handler": "OnPick", "arg": 3},
        {"type": "dropdown", "name": "Pick", "handler": "OnPick"},
        {"type": "text", "name": "Label"}]})"),
                                     nullptr));
    auto& scene = t.eng.scene();
    engine::Event ev;
    // Both values are set so the checks can tell what the scene replaces from what it passes on.
    // The sender is left unset, since fire() fills it in.
    ev.arg = 9;
    ev.index = 2;
    EXPECT_TRUE(t.eng.fire(*scene.find("Pick3"), ev));
    EXPECT_TRUE(t.eng.fire(*scene.find("Pick"), ev));
    // The label has no handler, so fire() returns false and the count below stays at two.
    EXPECT_FALSE(t.eng.fire(*scene.find("Label"), ev));
    ASSERT_EQ(clicks.events.size(), 2u);
    EXPECT_EQ(clicks.events[0].sender, scene.find("Pick3"));
    EXPECT_EQ(clicks.events[0].arg, 3); // the scene's argument wins
    EXPECT_EQ(clicks.events[1].arg, 9); // none in the scene: the caller's
    EXPECT_EQ(clicks.events[1].index, 2);
}

TEST(FrameLoop, KeysAreDownForOneFrameAndIoIsWaitedFor) {
    TestEngine t;
    auto& clicks = t.eng.addComponent<Clicks>();
    ASSERT_TRUE(t.eng.startWithScene(enginetest::sceneOf(R"({"widgets": [
        {"type": "button", "name": "B", "handler": "OnPick"}]})"),
                                     nullptr));
    // Pressed between frames, so the key reads as down in one of the three frames that follow, not
    // in all of them.
    t.eng.services().pressKey("Y");
    t.frames(3);
    EXPECT_EQ(clicks.yFrames, 1);

    std::vector<std::string> log;
    RecordingSource idle(log), busy(log);
    busy.busy = true;
    t.eng.addIoSource(&idle);
    // An idle source alone does not count as I/O in flight; one busy source among several is
    // enough.
    EXPECT_FALSE(t.eng.ioInFlight());
    t.eng.addIoSource(&busy);
    EXPECT_TRUE(t.eng.ioInFlight());
    // The whole wait goes to the busy source, and the idle one is not asked to wait at all.
    t.eng.waitForIo(0.25);
    EXPECT_EQ(busy.waited, 0.25);
    EXPECT_EQ(idle.waited, 0.0);
}

} // namespace
