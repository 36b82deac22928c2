// Small RAII helpers for Unix-domain stream sockets, shared by the socket
// backend and hoop-sim.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace ble {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset();

private:
    int fd_ = -1;
};

// False (with a reason) when the path does not fit a socket address.
bool socketPathFits(std::string_view path, std::string* error);
// A non-blocking connected socket, or an invalid one with the reason.
UniqueFd connectUnix(const std::string& path, std::string* error);
// A non-blocking listening socket. A stale socket file at the path (one
// that nobody answers on) is removed first; any other file is left alone.
UniqueFd listenUnix(const std::string& path, std::string* error);
// A non-blocking accepted connection, or an invalid one when none waits.
UniqueFd acceptUnix(int listenFd);

enum class IoResult { Ok, WouldBlock, Closed, Failed };
// Reads what is available into `out` (appending).
IoResult readSome(int fd, std::string& out, std::string* error);
// Writes as much of `data` as the socket takes and erases that part.
IoResult writeSome(int fd, std::string& data, std::string* error);
// Waits up to `seconds` for the socket to become readable.
bool waitReadable(int fd, double seconds);

} // namespace ble
