#include "engine/log.h"

namespace engine {

Log::~Log() {
    if (file_) std::fclose(file_);
}

bool Log::openFile(const std::filesystem::path& file) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(file.c_str(), "a");
    return file_ != nullptr;
}

void Log::line(std::string_view text) {
    ++total_;
    // Keep a bounded backlog for the script runner; a long run that never
    // reads it must not grow without end.
    if (pending_.size() >= 10000) pending_.erase(pending_.begin(), pending_.begin() + 5000);
    pending_.emplace_back(text);
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

std::vector<std::string> Log::takeNew() {
    std::vector<std::string> out;
    out.swap(pending_);
    pending_.reserve(256);
    return out;
}

}  // namespace engine
