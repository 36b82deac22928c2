/*
 * Opens, accepts and moves bytes over Unix-domain stream sockets without blocking. Both
 * connectUnix and listenUnix build their address through fillAddress, which refuses paths that
 * don't fit, and listenUnix uses connectUnix to probe for a live server before it replaces a
 * leftover socket file. Descriptors travel as UniqueFd, so early returns close them. The read and
 * write loops rely on the non-blocking mode set here: they run until the kernel reports that it
 * would block.
 */
#include "platform/ble/unix_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ble {

namespace {

// The size check must come first: it keeps the copy inside sun_path and leaves at least one zeroed
// byte after it as the terminator.
bool fillAddress(const std::string& path, sockaddr_un& addr, std::string* error) {
    if (!socketPathFits(path, error)) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// Reads errno, so call it straight after the failed system call, before a close or another call
// can change the value.
void setError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

bool makeNonBlocking(int fd) {
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

bool socketPathFits(std::string_view path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty socket path";
        return false;
    }
    // The >= reserves a byte for the terminator: with the 108-byte sun_path of Linux, 107 bytes
    // fit and 108 are refused.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) {
        if (error)
            *error =
                "socket path longer than " + std::to_string(sizeof(sockaddr_un::sun_path) - 1) + " bytes";
        return false;
    }
    // The kernel would end the name at the NUL, giving a different path from the one asked for.
    if (path.find('\0') != std::string_view::npos) {
        if (error) *error = "socket path contains a NUL byte";
        return false;
    }
    return true;
}

UniqueFd connectUnix(const std::string& path, std::string* error) {
    sockaddr_un addr{};
    if (!fillAddress(path, addr, error)) return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (!fd.valid()) {
        setError(error, "socket");
        return {};
    }
    // Connecting while the socket is still blocking means there is no in-progress state to handle;
    // non-blocking mode is set only afterwards.
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        setError(error, "connect " + path);
        return {};
    }
    if (!makeNonBlocking(fd.get())) {
        setError(error, "fcntl");
        return {};
    }
    return fd;
}

UniqueFd listenUnix(const std::string& path, std::string* error) {
    sockaddr_un addr{};
    if (!fillAddress(path, addr, error)) return {};
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as "not a socket" even if it points
    // to one.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            if (error) *error = path + " exists and is not a socket";
            return {};
        }
        std::string ignored;
        // The probe connection is a temporary that closes at once; a running server sees a client
        // that connects and leaves.
        if (connectUnix(path, &ignored).valid()) {
            if (error) *error = "another hoop-sim is already serving " + path;
            return {};
        }
        ::unlink(path.c_str());
    }
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (!fd.valid()) {
        setError(error, "socket");
        return {};
    }
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        setError(error, "bind " + path);
        return {};
    }
    if (::listen(fd.get(), 8) != 0 || !makeNonBlocking(fd.get())) {
        setError(error, "listen " + path);
        return {};
    }
    return fd;
}

UniqueFd acceptUnix(int listenFd) {
    UniqueFd fd(::accept(listenFd, nullptr, nullptr));
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so it is set
    // again here.
    if (fd.valid() && !makeNonBlocking(fd.get())) return {};
    return fd;
}

// Closed can be returned after bytes were appended in the same call, so handle `out` before acting
// on the result.
IoResult readSome(int fd, std::string& out, std::string* error) {
    char buf[4096];
    bool any = false;
    while (true) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            any = true;
            // A short read means the queue was drained. With 5000 bytes waiting, the reads give
            // 4096 and 904, and the second returns Ok.
            if (static_cast<size_t>(n) < sizeof buf) return IoResult::Ok;
            continue;
        }
        if (n == 0) return IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return any ? IoResult::Ok : IoResult::WouldBlock;
        // A peer that hung up with our bytes unread resets the connection.
        if (errno == ECONNRESET) return any ? IoResult::Ok : IoResult::Closed;
        setError(error, "recv");
        return IoResult::Failed;
    }
}

// What remains in `data` after WouldBlock is exactly the unsent tail, so the caller can append to
// it and call again later.
IoResult writeSome(int fd, std::string& data, std::string* error) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that would
        // by default end the process.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n > 0) {
            data.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return IoResult::WouldBlock;
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return IoResult::Closed;
        setError(error, "send");
        return IoResult::Failed;
    }
    return IoResult::Ok;
}

bool waitReadable(int fd, double seconds) {
    pollfd p{fd, POLLIN, 0};
    int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
    int r = ::poll(&p, 1, ms);
    // poll also counts a hang-up or socket error, so true does not promise bytes. A timeout and a
    // failed or interrupted poll both give false.
    return r > 0;
}

} // namespace ble
