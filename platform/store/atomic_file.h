// Replacing a file in one step, so a crash never leaves half a file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::store {

// Writes `bytes` to a new temporary file beside `target` (unique name, created
// exclusively with permission bits `mode`), flushes it to storage, renames it
// over `target` and flushes the folder, so that after a crash `target` holds
// either the old or the new content. The folder must exist. On failure the
// temporary file is removed, `target` is left as it was, and the reason goes
// to `*error` (when not null).
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode,
                         std::string* error);

// Removes the temporary files that writes to `target` left behind when their
// process was killed mid-write ("<name>.tmp-<pid>-..." beside it): those of
// a process that no longer runs, and any not touched for a minute (the pid
// may have been reused). A write in progress elsewhere keeps its file.
// Returns how many were removed; never throws.
std::size_t removeStaleTemporaries(const std::filesystem::path& target);

} // namespace platform::store
