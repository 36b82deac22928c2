/*
 * Finds the desktop window's shared library at run time, checks its version and hands out its
 * entry, or the reason there is none, so that the caller can go on window-less.
 */
#include "frontend/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::vector<std::filesystem::path> candidates() {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The link gives the executable's real place whatever the working directory: /opt/x/hoop looks
    // in /opt/x. If it cannot be read, this candidate is dropped.
    if (!ec) out.push_back(exe.parent_path() / window_module::kFileName);
#ifdef HOOP_WINDOW_MODULE_DIR
    out.push_back(std::filesystem::path(HOOP_WINDOW_MODULE_DIR) / window_module::kFileName);
#endif
    return out;
}

const window_module::Entry* load(std::string* why) {
    std::string tried;
    for (const auto& path : candidates()) {
        std::error_code ec;
        // With `ec` a path that cannot be examined counts as absent instead of throwing. Only
        // absent files move the search on; the first one present decides the result.
        if (!std::filesystem::is_regular_file(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + path.string();
            continue;
        }
        // RTLD_NOW: a module that does not fit this executable fails here,
        // with the missing name, rather than at some later call.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            *why = "cannot load " + path.string() + ": " + (e ? e : "unknown error");
            return nullptr;
        }
        auto fn = reinterpret_cast<window_module::EntryFn>(dlsym(lib, window_module::kEntrySymbol));
        const window_module::Entry* entry = fn ? fn() : nullptr;
        // `version` is compared before the entry is handed out, so callers see only a matching
        // one.
        if (!entry || entry->version != window_module::kVersion) {
            *why = path.string() + " is not a window module of this build";
            return nullptr;
        }
        return entry; // stays loaded for the life of the process
    }
    *why = std::string("no ") + window_module::kFileName + " (looked for " + tried + ")";
    return nullptr;
}

} // namespace

const window_module::Entry* loadWindowModule(std::string* why) {
    static std::string error;
    // Loading runs once, on the first call, and a failure is kept too: later calls repeat the same
    // reason without searching again. `error` must be declared first, as `load` writes to it.
    static const window_module::Entry* entry = load(&error);
    if (!entry && why) *why = error;
    return entry;
}
