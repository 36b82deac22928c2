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

} // namespace platform::store
