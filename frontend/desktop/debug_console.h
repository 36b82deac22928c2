// The debug console of the window: one input line whose commands run
// through the script runner (get, set, screen, press, hoop, ...), with the
// output and errors of each kept for display. No SDL here.
#pragma once

#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

class HoopApp;

namespace headless {
class ScriptRunner;
}

namespace desktop {

class DebugConsole {
public:
    explicit DebugConsole(HoopApp& app);
    ~DebugConsole();

    bool open() const { return open_; }
    void setOpen(bool on);

    std::string& line() { return line_; }
    void type(std::string_view utf8) { line_ += utf8; }
    void backspace();
    // Runs the line, keeps it in the history and its output lines.
    void submit();
    // Runs one command; its output and errors become output lines.
    void run(std::string_view command);
    // Up and down through the history.
    void recall(int step);

    const std::deque<std::string>& output() const { return output_; }
    unsigned revision() const { return revision_; }

    static constexpr size_t kMaxOutput = 200;

private:
    void append(std::string_view text);

    std::ostringstream out_, err_; // what the runner writes for one command
    std::unique_ptr<headless::ScriptRunner> runner_;
    bool open_ = false;
    std::string line_;
    std::vector<std::string> history_;
    int recall_ = 0; // history position while recalling; history_.size() when not
    std::deque<std::string> output_;
    unsigned revision_ = 0;
};

} // namespace desktop
