// The debug log: plain text lines, no levels. Lines go to a file in the data
// folder, optionally to stderr, and are kept for the script runner's `log`.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    Log() { pending_.reserve(256); }
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void line(std::string_view text);
    bool openFile(const std::filesystem::path& file);
    void setEcho(bool on) { echo_ = on; }
    // Lines written since the last call.
    std::vector<std::string> takeNew();
    size_t count() const { return total_; }

private:
    std::FILE* file_ = nullptr;
    bool echo_ = false;
    std::vector<std::string> pending_;
    size_t total_ = 0;
};

}  // namespace engine
