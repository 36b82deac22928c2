// The headless script runner: reads commands line by line (a script file,
// standard input or the interactive console) and drives one app frame by
// frame. The command set and output forms are a stable interface.
#pragma once

#include <atomic>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class HoopApp;

namespace engine {
class ManualClock;
class Widget;
} // namespace engine

namespace headless {

enum class Status { Ok = 0, ExpectationFailed = 1, Malformed = 2 };

struct RunnerOptions {
    bool realtime = false;    // pace frames on the wall clock instead of the manual clock
    bool stopOnError = true;  // scripts stop at the first failure; the console goes on
    double ioWaitLimit = 5.0; // real seconds to wait for in-flight I/O before a frame
    double frameSeconds = 1.0 / 30;
    const std::atomic<bool>* stop = nullptr; // set from outside (a signal): the run ends
};

class ScriptRunner {
public:
    // `manual` is the app's clock in headless runs, null with --realtime.
    ScriptRunner(HoopApp& app, engine::ManualClock* manual, std::ostream& out, std::ostream& err,
                 RunnerOptions options = {});

    // Runs every line of `in`; returns the first failure's status, else Ok.
    Status run(std::istream& in, bool interactive = false);
    // Runs one line (no trailing newline). Blank lines and "#" comments do nothing.
    Status runLine(std::string_view line, int lineNumber = 0);

    void runFrames(int n);

private:
    Status fail(Status s, int line, const std::string& message);
    bool stopped() const { return options_.stop && *options_.stop; }
    engine::Widget* findPressable(const std::string& name, int row, std::string* why);
    engine::Widget* findByNameOrHandler(const std::string& name, int kind);

    HoopApp& app_;
    engine::ManualClock* manual_;
    std::ostream& out_;
    std::ostream& err_;
    RunnerOptions options_;
    bool quit_ = false; // `quit` was read
};

// The built-in commands, one line each (the `help` command).
const char* helpText();

// Splits a line into words at spaces and tabs.
std::vector<std::string> splitWords(std::string_view line);

} // namespace headless
