// Decodes picture bodies (PNG, JPEG, the first frame of a GIF) on a worker
// thread, so that a list of many rows whose pictures arrive together costs
// the main thread only the hand-over: a routine waits with
//     auto picture = co_await decoder.decode(std::move(body), limits);
// and resumes in a later frame with the texture or the reason it failed. An
// I/O source of the engine: the headless runner waits for it like for the
// HTTP client.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/io_source.h"
#include "engine/routine.h"
#include "platform/image/image_codec.h"

namespace picture {

struct DecodeJob {
    std::string body;
    platform::image::DecodeLimits limits;
    std::optional<platform::image::Texture> texture;
    std::string error;
    std::atomic<bool> done{false};
};

class PendingDecode {
public:
    explicit PendingDecode(std::shared_ptr<DecodeJob> job) : job_(std::move(job)) {}
    bool await_ready() const noexcept { return job_->done.load(std::memory_order_acquire); }
    void await_suspend(engine::Routine::Handle h) noexcept {
        h.promise().wait = engine::WaitKind::Poll;
        h.promise().poll = &isDone;
        h.promise().pollContext = job_.get();
    }
    // The texture, or nullopt with the reason in `error()`.
    std::shared_ptr<DecodeJob> await_resume() { return std::move(job_); }

private:
    static bool isDone(void* j) { return static_cast<DecodeJob*>(j)->done.load(std::memory_order_acquire); }
    std::shared_ptr<DecodeJob> job_;
};

class PictureDecoder final : public engine::IoSource {
public:
    PictureDecoder();
    ~PictureDecoder() override; // ends the worker after the job it is on
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    PendingDecode decode(std::string body, const platform::image::DecodeLimits& limits);

    void poll() override {}
    bool inFlight() const override;
    void waitForProgress(double seconds) override;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<DecodeJob>> queue_;
    int unfinished_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace picture
