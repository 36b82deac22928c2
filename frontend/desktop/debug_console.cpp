/*
 * Runs console commands through a ScriptRunner that writes into two string streams, and moves
 * their text into a capped list of output lines. Both streams are emptied before a command, so
 * what follows its "> " echo belongs to it alone.
 */
#include "frontend/desktop/debug_console.h"

#include <algorithm>

#include "frontend/desktop/input_router.h"
#include "frontend/headless/script_runner.h"

namespace desktop {

namespace {

// A stream's text without its last newline.
std::string takeText(std::ostringstream& s) {
    std::string t = s.str();
    s.str({});
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

} // namespace

DebugConsole::DebugConsole(HoopApp& app) {
    headless::RunnerOptions ro;
    ro.realtime = true; // frames run on the wall clock, as the window's do
    ro.stopOnError = false;
    runner_ = std::make_unique<headless::ScriptRunner>(app, nullptr, out_, err_, ro);
}

DebugConsole::~DebugConsole() = default;

void DebugConsole::setOpen(bool on) {
    if (open_ == on) return;
    open_ = on;
    ++revision_;
}

void DebugConsole::backspace() {
    popCodePoint(line_);
    ++revision_;
}

void DebugConsole::append(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        output_.emplace_back(text.substr(i, j - i));
        // "a\n\nb" gives "a", "" and "b"; empty text adds no line.
        i = j + 1;
    }
    // With 203 lines held, the three oldest go.
    while (output_.size() > kMaxOutput)
        output_.pop_front();
    ++revision_;
}

void DebugConsole::run(std::string_view command) {
    append("> " + std::string(command));
    out_.str({});
    err_.str({});
    headless::Status s = runner_->runLine(command);
    if (std::string t = takeText(out_); !t.empty()) append(t);
    if (std::string t = takeText(err_); !t.empty()) append(t);
    if (s == headless::Status::ExpectationFailed) append("(expectation failed)");
}

void DebugConsole::submit() {
    std::string cmd = std::move(line_);
    line_.clear();
    if (!cmd.empty() && (history_.empty() || history_.back() != cmd)) history_.push_back(cmd);
    // One past the newest entry, so the next recall(-1) brings back the command just run.
    recall_ = static_cast<int>(history_.size());
    run(cmd);
}

void DebugConsole::recall(int step) {
    if (history_.empty()) return;
    // With three entries the range is 0 to 3, where 3 means an empty input line below the newest.
    recall_ = std::clamp(recall_ + step, 0, static_cast<int>(history_.size()));
    line_ = recall_ < static_cast<int>(history_.size()) ? history_[recall_] : std::string();
    ++revision_;
}

} // namespace desktop
