// Routines stepped by the frame loop: when each kind of wait resumes, how
// awaited child routines chain, and that stopping a routine ends its frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine_fixture.h"

namespace {

using engine::Routine;
using enginetest::emptyScene;
using enginetest::TestEngine;

// Records what happened with the frame count it happened in.
struct Trace {
    // Borrowed and read on every mark, so it has to be set before the first one; tests
    // brace-initialise it with the TestEngine's engine.
    engine::Engine* eng;
    std::vector<std::string> lines;
    void mark(const std::string& what) {
        // The frame count is read at the moment of the call, so "r resumed@1" pins down both the
        // order and the frame. Before the first frame is run the suffix is "@0".
        lines.push_back(what + "@" + std::to_string(eng->time().frameCount));
    }
};

// Runs hooks from the component phases, to start routines at a chosen moment.
struct Hooks : engine::Component {
    std::string_view typeName() const override { return "Hooks"; }
    // Each may stay empty: the phase methods test a hook before calling it, because calling an
    // empty std::function throws.
    std::function<void()> onStart, onUpdate, onLate;
    // Null leaves the "late" lines out, which keeps the expected traces short in tests that don't
    // compare against LateUpdate.
    Trace* trace = nullptr;
    void Start() override {
        if (onStart) onStart();
    }
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (trace) trace->mark("late");
        if (onLate) onLate();
    }
};

// Counts destructions, to prove a routine's locals were destroyed.
struct Guard {
    // Borrowed, so the counter must outlive the routine, including one that is destroyed along
    // with the engine.
    int* count;
    ~Guard() { ++*count; }
};

// The name is taken by value so that the coroutine frame holds its own copy across the wait. The
// trace is held by reference and must outlive the routine.
Routine afterNextFrame(Trace& t, std::string name) {
    t.mark(name + " begin");
    co_await engine::NextFrame{};
    t.mark(name + " resumed");
}

Routine afterEndOfFrame(Trace& t, std::string name) {
    t.mark(name + " begin");
    co_await engine::EndOfFrame{};
    t.mark(name + " resumed");
}

// Both waits take the same number of seconds, so a case can switch between the scaled and the real
// clock and still compare frame numbers directly.
Routine afterSeconds(Trace& t, double seconds, bool real) {
    if (real)
        co_await engine::WaitRealSeconds{seconds};
    else
        co_await engine::WaitSeconds{seconds};
    t.mark("waited");
}

// The loop has no exit, so g is destroyed only when someone destroys the suspended frame. A raised
// count therefore proves a stop and not a normal end.
Routine forever(int* destroyed) {
    Guard g{destroyed};
    for (;;)
        co_await engine::NextFrame{};
}

// Two frames are alive while this waits, each with its own Guard, so ending it properly raises the
// count by 2. A count of 1 would mean that one of the frames was left behind.
Routine awaitingForever(int* destroyed) {
    Guard g{destroyed};
    co_await forever(destroyed);
}

TEST(Routine, RunsSynchronouslyUntilItsFirstWait) {
    TestEngine t;
    Trace tr{&t.eng, {}};
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    // No frame has run yet, so a begin line already present right after this call can only come
    // from StartCoroutine itself.
    engine::RoutineId id = t.eng.StartCoroutine(afterNextFrame(tr, "r"));
    EXPECT_EQ(tr.lines, (std::vector<std::string>{"r begin@0"}));
    EXPECT_TRUE(t.eng.routines().running(id));
    t.frames(1);
    EXPECT_EQ(tr.lines, (std::vector<std::string>{"r begin@0", "r resumed@1"}));
    // The id may still be asked about after its routine has ended; it then simply reports not
    // running.
    EXPECT_FALSE(t.eng.routines().running(id));
    EXPECT_EQ(t.eng.routines().running(), 0u);
}

TEST(Routine, ThatEndsWithoutWaitingIsNotKept) {
    TestEngine t;
    int destroyed = 0;
    // The pointer is a parameter, not a capture: parameters are copied into the coroutine frame,
    // while captures stay in the lambda object and are gone if that dies first.
    auto once = [](int* d) -> Routine {
        Guard g{d};
        co_return;
    };
    // Id 0 stands for a routine that finished inside the call, so there is nothing left to stop or
    // to ask about.
    EXPECT_EQ(t.eng.StartCoroutine(once(&destroyed)), 0u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(t.eng.routines().running(), 0u);
}

// A routine waiting for the next frame resumes in the frame after the one it
// started in, whichever phase started it.
TEST(Routine, NextFrameResumesInTheFollowingFrame) {
    enum class From { Start, Update, LateUpdate, BetweenFrames };
    struct Case {
        From from;
        const char* begin;
        const char* resumed;
    };
    // Start runs while the frame count is still 0. The other three start at count 2, BetweenFrames
    // because the count stays at 2 after the second frame until the next one begins.
    const Case cases[] = {
        {From::Start, "r begin@0", "r resumed@1"},
        {From::Update, "r begin@2", "r resumed@3"},
        {From::LateUpdate, "r begin@2", "r resumed@3"},
        {From::BetweenFrames, "r begin@2", "r resumed@3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        TestEngine t;
        Trace tr{&t.eng, {}};
        auto& hooks = t.eng.addComponent<Hooks>();
        auto launch = [&] { t.eng.StartCoroutine(afterNextFrame(tr, "r")); };
        // The Update and LateUpdate hooks run every frame; without this test each frame would
        // start another "r" and the trace would hold more than two lines.
        auto inFrame2 = [&] {
            if (t.eng.time().frameCount == 2) launch();
        };
        // Hooks are set before startWithScene, since Start belongs to the startup and would
        // otherwise find its hook empty.
        if (c.from == From::Start) hooks.onStart = launch;
        if (c.from == From::Update) hooks.onUpdate = inFrame2;
        if (c.from == From::LateUpdate) hooks.onLate = inFrame2;
        ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
        t.frames(2);
        if (c.from == From::BetweenFrames) launch();
        // One frame is enough for the resume in frame 3; the extra one would expose a routine that
        // is resumed twice.
        t.frames(2);
        EXPECT_EQ(tr.lines, (std::vector<std::string>{c.begin, c.resumed}));
    }
}

TEST(Routine, EndOfFrameResumesAfterTheLateWorkOfTheSameFrame) {
    for (bool fromLate : {false, true}) {
        SCOPED_TRACE(fromLate);
        TestEngine t;
        Trace tr{&t.eng, {}};
        auto& hooks = t.eng.addComponent<Hooks>();
        hooks.trace = &tr;
        auto launch = [&] {
            // Started in frame 1 only, so the bare "late@2" at the end of the expected lines also
            // shows that the finished routine is not resumed again in frame 2.
            if (t.eng.time().frameCount == 1) t.eng.StartCoroutine(afterEndOfFrame(tr, "r"));
        };
        (fromLate ? hooks.onLate : hooks.onUpdate) = launch;
        ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
        t.frames(2);
        // The hook marks "late" before it runs, so a start from LateUpdate comes after it.
        std::vector<std::string> expected = {"r begin@1", "late@1", "r resumed@1", "late@2"};
        // Gives late@1, r begin@1, r resumed@1, late@2: even a routine started during LateUpdate
        // is resumed in that same frame.
        if (fromLate) std::swap(expected[0], expected[1]);
        EXPECT_EQ(tr.lines, expected) << "started from " << (fromLate ? "LateUpdate" : "Update");
    }
}

// 30 frames of exactly 1/30 s make one second; scaled waits follow the time
// scale and stop while it is 0, real waits ignore it.
TEST(Routine, TimedWaitsResumeInTheFrameTheirTimeIsReached) {
    struct Case {
        bool real;
        double seconds;
        float scale;
        int frozenFrames; // frames run at time scale 0 before `scale` applies
        int expectedFrame;
    };
    // The frame follows from seconds * 30 / scale: 1.0 s at scale 0.5 takes 60 frames. With 100
    // frozen frames the scaled wait ends at 100 + 30 = 130, while the real one ends at 30, still
    // inside the frozen stretch. Zero seconds still suspends, and resumes in frame 1.
    const Case cases[] = {
        {false, 1.0, 1.0f, 0, 30},    {false, 0.5, 1.0f, 0, 15},  {false, 1.0, 0.5f, 0, 60},
        {false, 1.0, 1.0f, 100, 130}, {true, 1.0, 1.0f, 100, 30}, {true, 1.0, 0.25f, 0, 30},
        {false, 0.0, 1.0f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "real=" << c.real << " seconds=" << c.seconds
                                        << " scale=" << c.scale << " frozen=" << c.frozenFrames);
        TestEngine t;
        Trace tr{&t.eng, {}};
        ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
        t.eng.StartCoroutine(afterSeconds(tr, c.seconds, c.real));
        // Set after the start but before any frame is run, so no scaled time has passed when the
        // frozen frames begin. With no frozen frames it is overwritten before it can matter.
        t.eng.time().timeScale = 0;
        t.frames(c.frozenFrames);
        t.eng.time().timeScale = c.scale;
        // The limit turns a wait that never ends into a failed comparison instead of a hang; it
        // leaves ample room above the longest case. A real wait that ended during the frozen
        // frames skips this loop.
        for (int i = 0; i < 400 && tr.lines.empty(); ++i)
            t.frames(1);
        EXPECT_EQ(tr.lines, (std::vector<std::string>{"waited@" + std::to_string(c.expectedFrame)}));
    }
}

TEST(Routine, WaitUntilIsPolledOncePerFrame) {
    struct Flag {
        bool set = false;
        int polls = 0;
        // A static member with a void* argument fits a plain function pointer, so the object
        // travels separately as the second field of WaitUntil and must stay alive while the
        // routine waits.
        static bool ready(void* p) {
            auto* f = static_cast<Flag*>(p);
            ++f->polls;
            return f->set;
        }
    };
    auto waiter = [](Flag& f, Trace& t) -> Routine {
        co_await engine::WaitUntil{&Flag::ready, &f};
        t.mark("ready");
    };
    TestEngine t;
    Trace tr{&t.eng, {}};
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    Flag flag;
    t.eng.StartCoroutine(waiter(flag, tr));
    t.frames(5);
    EXPECT_TRUE(tr.lines.empty());
    EXPECT_EQ(flag.polls, 6); // once when awaited, then once per frame
    flag.set = true;
    t.frames(2);
    EXPECT_EQ(tr.lines, (std::vector<std::string>{"ready@6"}));
    // One poll at the await, five in frames 1 to 5 and one in frame 6 that finds the flag set make
    // 7. Frame 7 adds none, because the routine has ended.
    EXPECT_EQ(flag.polls, 7);

    // A condition already true does not suspend at all.
    Flag done{true, 0};
    t.eng.StartCoroutine(waiter(done, tr));
    // No frame has been run since the start, so the line can only come from inside StartCoroutine.
    EXPECT_EQ(tr.lines.back(), "ready@7");
}

Routine childWaiting(Trace& t, std::string name, double seconds) {
    t.mark(name + " begin");
    // With 0 seconds the await is skipped altogether, not awaited with a zero wait, which would
    // still cost a frame. The child then ends within its first step.
    if (seconds > 0) co_await engine::WaitSeconds{seconds};
    t.mark(name + " end");
}

Routine parentOf(Trace& t, double childSeconds) {
    t.mark("parent begin");
    co_await childWaiting(t, "child", childSeconds);
    t.mark("parent after child");
    co_await engine::NextFrame{};
    t.mark("parent end");
}

// Depth 2 makes a chain of three frames in which only the innermost waits on a clock; the outer
// two wait for their child. One timed wait must therefore release the whole chain, innermost
// first.
Routine nested(Trace& t, int depth) {
    t.mark("enter " + std::to_string(depth));
    if (depth > 0)
        co_await nested(t, depth - 1);
    else
        co_await engine::WaitSeconds{0.5};
    t.mark("leave " + std::to_string(depth));
}

// Awaiting a routine runs it inline; its waits count on the runner's clocks,
// and the parent goes on in the same step as the child ends.
TEST(Routine, AwaitedChildRunsInlineAndResumesItsParentWhenItEnds) {
    TestEngine t;
    Trace tr{&t.eng, {}};
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    // Starting at frame 10 shows that waits are measured from where they begin and not from the
    // start of the engine.
    t.frames(10);

    t.eng.StartCoroutine(parentOf(tr, 0));
    EXPECT_EQ(tr.lines, (std::vector<std::string>{"parent begin@10", "child begin@10", "child end@10",
                                                  "parent after child@10"}));
    t.frames(1);
    EXPECT_EQ(tr.lines.back(), "parent end@11");

    tr.lines.clear();
    // Half a second is 15 frames, so a child begun in frame 11 ends in frame 26. The parent goes
    // on in 26 and its own NextFrame brings it to 27.
    t.eng.StartCoroutine(parentOf(tr, 0.5));
    t.frames(20);
    EXPECT_EQ(tr.lines, (std::vector<std::string>{"parent begin@11", "child begin@11", "child end@26",
                                                  "parent after child@26", "parent end@27"}));

    tr.lines.clear();
    t.eng.StartCoroutine(nested(tr, 2));
    // The 20 frames before this ended at count 31, so the inner wait is over at 31 + 15 = 46 and
    // all three levels leave in that one frame.
    t.frames(20);
    EXPECT_EQ(tr.lines, (std::vector<std::string>{"enter 2@31", "enter 1@31", "enter 0@31", "leave 0@46",
                                                  "leave 1@46", "leave 2@46"}));
    EXPECT_EQ(t.eng.routines().running(), 0u);
}

TEST(Routine, StopDestroysTheRoutineAndTheChildItAwaits) {
    TestEngine t;
    ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
    int destroyed = 0;
    engine::RoutineId a = t.eng.StartCoroutine(awaitingForever(&destroyed));
    engine::RoutineId b = t.eng.StartCoroutine(forever(&destroyed));
    t.frames(2);
    t.eng.routines().stop(a);
    EXPECT_EQ(destroyed, 2); // the parent's and the child's locals
    EXPECT_FALSE(t.eng.routines().running(a));
    EXPECT_TRUE(t.eng.routines().running(b));
    EXPECT_EQ(t.eng.routines().running(), 1u);
    // Steps the remaining routine after a neighbour was removed; b is expected to keep waiting, so
    // the count must not move here.
    t.frames(2);

    t.eng.StartCoroutine(awaitingForever(&destroyed));
    t.eng.routines().stopAll();
    // 2 from the stopped a, 1 from b and 2 from the new pair, which is stopped before any frame
    // has stepped it.
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(t.eng.routines().running(), 0u);
    t.frames(1);
}

TEST(Routine, RunningRoutinesEndWithTheEngine) {
    // Declared outside the block because the guards write to it while the engine is being
    // destroyed.
    int destroyed = 0;
    {
        TestEngine t;
        ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
        t.eng.StartCoroutine(awaitingForever(&destroyed));
        t.frames(1);
    }
    EXPECT_EQ(destroyed, 2);
}

Routine spawner(engine::Engine& eng, Trace& t, bool endOfFrame) {
    co_await engine::NextFrame{};
    t.mark("spawner");
    // Only the chosen branch of the conditional is evaluated, so just one routine object is
    // created and handed over.
    eng.StartCoroutine(endOfFrame ? afterEndOfFrame(t, "spawned") : afterNextFrame(t, "spawned"));
    t.mark("spawner goes on");
}

// A routine started while another one is being resumed runs to its first wait
// at once, and its wait is looked at from the next pass on.
TEST(Routine, StartedFromAResumedRoutineWaitsForTheNextPass) {
    for (bool endOfFrame : {false, true}) {
        SCOPED_TRACE(endOfFrame);
        TestEngine t;
        Trace tr{&t.eng, {}};
        t.eng.addComponent<Hooks>().trace = &tr;
        ASSERT_TRUE(t.eng.startWithScene(emptyScene(), nullptr));
        t.eng.StartCoroutine(spawner(t.eng, tr, endOfFrame));
        t.frames(2);
        std::vector<std::string> expected = {"spawner@1", "spawned begin@1", "spawner goes on@1", "late@1"};
        // The end-of-frame pass comes later in the same frame, after the late work, so that wait
        // is met in frame 1. A next-frame wait must not be met by the pass that is still resuming
        // the spawner, hence frame 2, ahead of its late line.
        if (endOfFrame)
            expected.insert(expected.end(), {"spawned resumed@1", "late@2"});
        else
            expected.insert(expected.end(), {"spawned resumed@2", "late@2"});
        EXPECT_EQ(tr.lines, expected);
    }
}

} // namespace
