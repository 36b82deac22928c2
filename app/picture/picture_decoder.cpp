/*
 * Hands decode jobs from callers to one worker thread through a queue served in order. The mutex
 * guards the queue, the unfinished count and the stop flag. A job's texture and error are written
 * outside it and published by the job's `done` flag, which the waiting routine polls.
 */
#include "app/picture/picture_decoder.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace picture {

// `worker_` is declared last, so the mutex, conditions and queue exist before run() starts using
// them.
PictureDecoder::PictureDecoder() : worker_([this] { run(); }) {}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    worker_.join();
}

PendingDecode PictureDecoder::decode(std::string body, const platform::image::DecodeLimits& limits) {
    auto job = std::make_shared<DecodeJob>();
    job->body = std::move(body);
    job->limits = limits;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        ++unfinished_;
    }
    work_.notify_one();
    return PendingDecode(job);
}

bool PictureDecoder::inFlight() const {
    std::lock_guard lock(mutex_);
    return unfinished_ > 0;
}

void PictureDecoder::waitForProgress(double seconds) {
    std::unique_lock lock(mutex_);
    const int before = unfinished_;
    finished_.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&] { return unfinished_ < before || unfinished_ == 0; });
}

void PictureDecoder::run() {
    for (;;) {
        std::shared_ptr<DecodeJob> job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping wins over queued work, so the destructor waits for at most the job in hand.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        const auto bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(job->body.data()), job->body.size());
        job->texture = platform::image::decodeImage(bytes, job->limits, &job->error);
        job->body.clear();
        job->body.shrink_to_fit();
        // Texture and error must be written before this release store; the acquire load in
        // PendingDecode makes them visible to the reader.
        job->done.store(true, std::memory_order_release);
        {
            std::lock_guard lock(mutex_);
            --unfinished_;
        }
        finished_.notify_all();
    }
}

} // namespace picture
