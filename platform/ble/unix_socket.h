// Small RAII helpers for Unix-domain stream sockets, shared by the socket
// backend and hoop-sim.
#pragma once

#include "platform/posix/unique_fd.h"

#include <string>
#include <string_view>

namespace ble {

// The house descriptor owner, named here for the socket code's brevity.
using platform::UniqueFd;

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
