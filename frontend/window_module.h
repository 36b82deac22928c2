// The desktop window lives in a module of its own (hoop-window.so), the only
// part of the app linked against SDL. `hoop` opens it with dlopen when it is
// about to open the window, so a headless run maps no SDL library at all.
// The module's references into the app resolve against the executable,
// which exports its symbols for it. This header is the whole interface.
#pragma once

#include <atomic>
#include <string>

class HoopApp;

namespace window_module {

// Raised whenever Entry changes shape.
constexpr int kVersion = 1;
// The module's one exported function, extern "C", of type EntryFn.
constexpr const char* kEntrySymbol = "hoop_window_entry";
constexpr const char* kFileName = "hoop-window.so";

struct Entry {
    int version;
    // Opens the window; false with the reason when there is no display.
    // Otherwise calls `opened` once the window is up, runs frames until the
    // window is closed, the app quits or `stop` becomes true, and returns true.
    bool (*run)(HoopApp& app, const std::atomic<bool>* stop, void (*opened)(HoopApp&), std::string* why);
};
using EntryFn = const Entry* (*)();

} // namespace window_module
