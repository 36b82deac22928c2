/*
 * Takes plain text lines and puts each into an in-memory backlog, and also into a buffered file
 * and stderr when these are on. append() does the work under one mutex, which the background
 * thread shares when it empties the buffer. Methods ending in Locked expect the caller to hold
 * that mutex, which is not recursive, so they must not lock it again.
 */
#include "engine/log.h"

#include <system_error>

namespace engine {

// The backlog's whole storage at once: a frame that logs never grows it.
Log::Log() { backlog_.reserve(kBacklogBytes); }

Log::~Log() {
    {
        // Set under the mutex, so that the flusher cannot miss the notify between testing the flag
        // and going to sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The flusher needs the mutex to leave its wait, so joining while holding it would deadlock.
    if (flusher_.joinable()) flusher_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

bool Log::openFile(const std::filesystem::path& file, LogFileOptions options) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    path_ = file;
    oldPath_ = file;
    oldPath_ += ".1";
    options_ = options;
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    fileBytes_ = ec ? 0 : static_cast<size_t>(size);
    if (fileBytes_ >= options_.rotateBytes) {
        rotateLocked();
    } else {
        file_ = std::fopen(file.c_str(), "a");
    }
    if (!file_) return false;
    buffer_.reserve(options_.bufferBytes);
    if (!flusher_.joinable()) flusher_ = std::thread([this] { flusherLoop(); });
    return true;
}

void Log::line(std::string_view text) { append(text, false); }

void Log::warn(std::string_view text) { append(text, true); }

void Log::append(std::string_view text, bool urgent) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++total_;
    if (backlog_.size() + text.size() + 1 > kBacklogBytes) {
        // Cuts at the first line end past the middle, so no partial line is left at the front.
        size_t cut = backlog_.find('\n', backlog_.size() / 2);
        backlog_.erase(0, cut == std::string::npos ? backlog_.size() : cut + 1);
    }
    backlog_.append(text);
    backlog_ += '\n';
    if (file_) {
        size_t n = text.size() + 1;
        // With rotateBytes 100 and 95 counted, a 5-character line needs 6 and rotates first. An
        // empty file is not rotated, however long the line.
        if (fileBytes_ + n > options_.rotateBytes && fileBytes_ > 0) rotateLocked();
        if (buffer_.size() + n > options_.bufferBytes) writeOutLocked();
        buffer_.append(text);
        buffer_ += '\n';
        fileBytes_ += n;
        if (urgent) writeOutLocked();
    }
    if (echo_) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
    }
}

void Log::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    writeOutLocked();
}

void Log::writeOutLocked() {
    if (!file_ || buffer_.empty()) return;
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    std::fflush(file_);
    buffer_.clear();
}

void Log::rotateLocked() {
    writeOutLocked();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, oldPath_, ec);
    // If the rename fails (a read-only folder), start the file afresh rather
    // than let it grow.
    file_ = std::fopen(path_.c_str(), ec ? "w" : "a");
    fileBytes_ = 0;
}

void Log::closeLocked() {
    writeOutLocked();
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::flusherLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, options_.flushEvery);
        writeOutLocked();
    }
}

std::vector<std::string> Log::takeNew() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    size_t at = 0;
    while (at < backlog_.size()) {
        // append() ends each line with '\n', so this search always succeeds.
        size_t end = backlog_.find('\n', at);
        out.emplace_back(backlog_, at, end - at);
        at = end + 1;
    }
    backlog_.clear(); // keeps its storage
    return out;
}

} // namespace engine
