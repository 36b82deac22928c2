// The debug log: plain text lines, no levels. Lines go to a file in the data
// folder, optionally to stderr, and are kept for the script runner's `log`.
//
// The file is written in blocks, not a system call per line: lines collect
// in a buffer that a background flusher writes out about once a second,
// and at once for a warning, a full buffer, flush() and destruction. The
// file rotates: once it would pass `rotateBytes`, it becomes `NAME.1`
// (replacing the older one) and a fresh file starts, so the two together
// stay within about twice that size. A steady stream of lines allocates
// nothing: the buffer and the backlog keep their storage.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

struct LogFileOptions {
    size_t rotateBytes = 1u << 20;
    std::chrono::milliseconds flushEvery{1000};
    size_t bufferBytes = 64u << 10; // written out when this full
};

class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void line(std::string_view text);
    // A line that must not wait in the buffer: a damaged file, a failure.
    void warn(std::string_view text);
    // Appends to `file` (rotating it first when it is already full).
    bool openFile(const std::filesystem::path& file, LogFileOptions options = {});
    // Writes the buffered lines out now.
    void flush();
    void setEcho(bool on) { echo_ = on; }
    // Lines written since the last call.
    std::vector<std::string> takeNew();
    size_t count() const { return total_; }

private:
    void append(std::string_view text, bool urgent);
    void writeOutLocked();
    void rotateLocked();
    void closeLocked();
    void flusherLoop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread flusher_;
    bool stopping_ = false;
    std::FILE* file_ = nullptr;
    std::filesystem::path path_, oldPath_; // the file and its rotated copy
    LogFileOptions options_;
    size_t fileBytes_ = 0; // in the file, written out or buffered
    std::string buffer_;
    bool echo_ = false;
    // The backlog for takeNew, lines ended by '\n' in one string that keeps
    // its storage; past kBacklogBytes its older half goes, so that a long run
    // that never reads it does not grow without end.
    static constexpr size_t kBacklogBytes = 1u << 20;
    std::string backlog_;
    size_t total_ = 0;
};

} // namespace engine
