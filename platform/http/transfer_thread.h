// The helper thread that runs the HTTP client's transfers. It owns the curl
// multi handle and every easy handle while their transfers run: the main
// thread hands over a described request and later takes the finished ones,
// so no curl work (connecting, sending, waking the server, reading the reply)
// lands on a frame. A frame with nothing finished costs one atomic load.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/curl_library.h"
#include "platform/http/http_client.h"

namespace platform::http {

// One request: described by the main thread, run by the helper thread,
// handed back with its outcome. Reused for later requests with its easy
// handle and buffers.
struct Transfer {
    enum class Kind { Get, Post, Multipart };

    // Set by the main thread before it hands the transfer over.
    Kind kind = Kind::Get;
    std::string url;
    std::string postData; // the body of a Post; curl reads it while it runs
    Form fields;          // a Multipart's fields and file
    FilePart file;
    std::vector<std::string> headerLines; // extra header lines of a Get
    long connectTimeoutMs = 0;
    long totalTimeoutMs = 0;
    size_t maxBody = 0;
    std::shared_ptr<RequestState> state; // touched by the main thread only

    // Curl's while the transfer runs.
    MimePtr mime;     // freed once the transfer finished
    SlistPtr headers; // the same
    EasyPtr easy;
    bool handleUsed = false; // reset before the next setup

    // The outcome, written by the helper thread.
    bool started = false; // false: the transfer could not be set up
    CURLcode result = CURLE_OK;
    long status = 0;
    bool tooLarge = false;
    std::string body;
    char error[CURL_ERROR_SIZE] = {};
};

class TransferThread {
public:
    // Creates the multi handle and starts the thread; null with the reason
    // when the multi handle cannot be made.
    static std::unique_ptr<TransferThread> start(const CurlApi& curl, std::string* why);
    TransferThread(const CurlApi& curl, MultiPtr multi);
    // Stops the thread; transfers not taken back are freed.
    ~TransferThread();
    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

    // Hands a described transfer (with its easy handle) to the thread.
    void submit(std::unique_ptr<Transfer> t);
    // Finished transfers not taken yet (read without the lock).
    size_t finishedCount() const { return finishedCount_.load(std::memory_order_acquire); }
    // Moves the finished transfers, in the order they finished, into `out`
    // (which must be empty; the two vectors trade storage).
    void takeFinished(std::vector<std::unique_ptr<Transfer>>& out);
    // Blocks until at least `count` transfers are finished and not taken,
    // or until the deadline.
    void waitForFinished(size_t count, std::chrono::steady_clock::time_point deadline);
    // Stops and joins the thread; every transfer not taken back yet (handed
    // over, running or finished) goes to `out`, out of the multi handle.
    void stop(std::vector<std::unique_ptr<Transfer>>& out);

private:
    void run();
    bool setUp(Transfer& t);
    void collectFinished();
    static size_t onData(char* data, size_t size, size_t count, void* user);

    const CurlApi& curl_;
    MultiPtr multi_;
    std::thread thread_;

    std::mutex m_;
    std::condition_variable finishedCv_;
    bool stop_ = false;                                // under m_
    bool wakeSent_ = false;                            // under m_: a wake-up not answered by a collection yet
    std::vector<std::unique_ptr<Transfer>> submitted_; // under m_
    std::vector<std::unique_ptr<Transfer>> finished_;  // under m_
    std::atomic<size_t> finishedCount_{0};

    // The helper thread's own (the main thread's again once it is joined).
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::vector<std::unique_ptr<Transfer>> running_;
    std::vector<std::unique_ptr<Transfer>> done_;
};

} // namespace platform::http
