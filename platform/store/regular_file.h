// Opening a file that must be an ordinary file, without ever waiting on it.
#pragma once

#include "platform/posix/unique_fd.h"

#include <filesystem>

#include <sys/stat.h>

namespace platform::store {

enum class OpenStatus {
    Opened,     // `fd` is open for reading and blocking again; `info` describes it
    Missing,    // nothing at the path
    NotRegular, // a FIFO, device, folder or socket: left alone
    Failed,     // open or fstat failed; `errorNumber` says why, `step` which
};

struct OpenedFile {
    OpenStatus status = OpenStatus::Failed;
    UniqueFd fd;
    struct stat info {};
    int errorNumber = 0;
    const char* step = ""; // "open" or "examine"
};

// Opens `path` read-only. The open itself does not block (O_NONBLOCK: a FIFO
// with no writer would otherwise wait for ever), the type is checked on the
// open descriptor (so a file swapped in between cannot slip through), and
// only then is the descriptor made blocking again. `extraFlags` are added to
// O_RDONLY | O_CLOEXEC (for example O_NOFOLLOW).
OpenedFile openRegularFile(const std::filesystem::path& path, int extraFlags = 0);

} // namespace platform::store
