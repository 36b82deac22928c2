// The debug log on a real file: buffered writes flushed by warnings, the
// timer, flush() and destruction; rotation into one old file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/log.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Reads what has reached the file so far, unbuffered lines excluded. Binary mode keeps the line
// ends as written. A file that does not exist yet gives an empty string, which the polling loop
// relies on.
std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Ten minutes is far longer than a test runs, so the timer stays out of it and any write seen
// comes from another trigger.
engine::LogFileOptions slowTimer() {
    engine::LogFileOptions o;
    o.flushEvery = std::chrono::minutes(10);
    return o;
}

TEST(Log, LinesWaitInTheBufferUntilAWarningFlushOrTheEnd) {
    hoop_test::TempDir dir;
    auto file = dir / "hoop.log";
    {
        // Lives in its own block so that its destructor, which writes "last", runs before the
        // final check while the folder still exists.
        engine::Log log;
        ASSERT_TRUE(log.openFile(file, slowTimer()));
        log.line("first");
        EXPECT_EQ(contents(file), "") << "a plain line is buffered";
        log.warn("save file is damaged");
        EXPECT_EQ(contents(file), "first\nsave file is damaged\n")
            << "a warning goes out at once, with what came before";
        log.line("second");
        EXPECT_EQ(contents(file), "first\nsave file is damaged\n");
        log.flush();
        EXPECT_EQ(contents(file), "first\nsave file is damaged\nsecond\n");
        log.line("last");
    }
    EXPECT_EQ(contents(file), "first\nsave file is damaged\nsecond\nlast\n") << "destruction writes the rest";

    // A second log on the same path stands for the next run of the program and has to keep the
    // earlier lines.
    engine::Log again;
    ASSERT_TRUE(again.openFile(file, slowTimer()));
    again.warn("next run");
    EXPECT_EQ(contents(file), "first\nsave file is damaged\nsecond\nlast\nnext run\n") << "runs append";
}

TEST(Log, TheTimerAndAFullBufferWriteLinesOut) {
    hoop_test::TempDir dir;
    engine::LogFileOptions o;
    o.flushEvery = 50ms;
    engine::Log log;
    ASSERT_TRUE(log.openFile(dir / "timer.log", o));
    log.line("on the timer");
    // Polling with a limit ends as soon as the line arrives and still gives a slow machine five
    // seconds, where a single fixed sleep would be either slow or unreliable.
    auto until = std::chrono::steady_clock::now() + 5s;
    while (contents(dir / "timer.log").empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(contents(dir / "timer.log"), "on the timer\n");

    auto small = slowTimer();
    // Room for four lines of 14 bytes (56) but not for a fifth (70), so the ten lines, 140 bytes
    // in all, cannot wait in the buffer together.
    small.bufferBytes = 64;
    engine::Log full;
    ASSERT_TRUE(full.openFile(dir / "full.log", small));
    std::string all;
    for (int i = 0; i < 10; ++i) {
        std::string l = "line number " + std::to_string(i); // 14 bytes with its line end
        full.line(l);
        all += l + "\n";
    }
    std::string written = contents(dir / "full.log");
    EXPECT_GE(written.size(), 56u) << "a full buffer is written out";
    // The log is still open and the timer is slow, so the lines after the last full buffer have
    // not been written yet.
    EXPECT_LT(written.size(), all.size()) << "the rest waits";
    EXPECT_EQ(all.substr(0, written.size()), written) << "whole lines, in order";
}

TEST(Log, TheFileRotatesIntoOneOldFile) {
    hoop_test::TempDir dir;
    auto file = dir / "hoop.log";
    auto old = dir / "hoop.log.1";
    auto o = slowTimer();
    // Exactly ten lines of 100 bytes. A file may reach the limit; the line that would pass it goes
    // into a new file.
    o.rotateBytes = 1000;
    const std::string pad(90, 'x'); // lines of 100 bytes with the number and line end
    auto lineFor = [&](int i) {
        char n[16];
        // Eight digits and the bar give a prefix of fixed width, so all lines are equally long and
        // the first nine characters tell which line a file starts with.
        std::snprintf(n, sizeof n, "%08d|", i);
        return std::string(n) + pad;
    };
    {
        engine::Log log;
        ASSERT_TRUE(log.openFile(file, o));
        for (int i = 0; i < 35; ++i)
            log.line(lineFor(i));
    }
    std::string now = contents(file), before = contents(old);
    EXPECT_LE(now.size(), 1000u);
    EXPECT_LE(before.size(), 1000u);
    // 35 lines: 0-9 and 10-19 went the way of rotation (the oldest file is
    // dropped), 20-29 are the old file, 30-34 the current one.
    EXPECT_EQ(before.substr(0, 9), lineFor(20).substr(0, 9));
    EXPECT_EQ(before.size(), 1000u);
    EXPECT_EQ(now.substr(0, 9), lineFor(30).substr(0, 9));
    EXPECT_EQ(now.size(), 500u);
    // Counts the entries in the folder, which should be the current file and the single old one.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}),
        2)
        << "one old file only";

    // A file already at the limit rotates when it is opened.
    std::ofstream(file, std::ios::app) << std::string(600, 'y') << "\n";
    engine::Log next;
    ASSERT_TRUE(next.openFile(file, o));
    next.warn("fresh");
    EXPECT_EQ(contents(file), "fresh\n");
    EXPECT_EQ(contents(old).substr(0, 9), lineFor(30).substr(0, 9));
}

TEST(Log, TakeNewGivesTheLinesSinceTheLastCallInOrder) {
    engine::Log log;
    log.line("a");
    log.line("b c");
    log.warn("d");
    // No file was opened: lines are kept for takeNew either way, and warnings stand among plain
    // lines in the order they came.
    EXPECT_EQ(log.takeNew(), (std::vector<std::string>{"a", "b c", "d"}));
    EXPECT_TRUE(log.takeNew().empty());
    log.line("e");
    EXPECT_EQ(log.takeNew(), (std::vector<std::string>{"e"}));
    // count() is the total ever logged, 3 + 1 here, and does not go down when lines are taken.
    EXPECT_EQ(log.count(), 4u);
}

} // namespace
