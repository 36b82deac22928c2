/*
 * Opens with O_NONBLOCK, checks the type on the descriptor itself, then clears the flag. Each
 * early exit closes the descriptor, so only an Opened result carries a live one.
 */
#include "platform/store/regular_file.h"

#include <cerrno>

#include <fcntl.h>

namespace platform::store {

OpenedFile openRegularFile(const std::filesystem::path& path, int extraFlags) {
    OpenedFile out;
    out.fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags));
    const auto failed = [&](const char* step) {
        // errno is copied before the reset below, because closing the descriptor can overwrite it.
        out.errorNumber = errno;
        out.step = step;
        out.status = out.errorNumber == ENOENT ? OpenStatus::Missing : OpenStatus::Failed;
        out.fd.reset();
        return std::move(out);
    };
    if (!out.fd.valid()) return failed("open");
    if (::fstat(out.fd.get(), &out.info) != 0) return failed("examine");
    if (!S_ISREG(out.info.st_mode)) {
        out.status = OpenStatus::NotRegular;
        out.fd.reset();
        return out;
    }
    // F_SETFL replaces the status flags as a set, so they are read first and only O_NONBLOCK is
    // dropped.
    const int flags = ::fcntl(out.fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(out.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return failed("examine");
    out.status = OpenStatus::Opened;
    return out;
}

} // namespace platform::store
