// The entry point of hoop-window.so (frontend/window_module.h).
#include "frontend/window_module.h"

#include "frontend/desktop/desktop_window.h"

namespace {

// The callback runs once the window is open and before run() takes over the thread; a failed open
// skips both.
bool runWindow(HoopApp& app, const std::atomic<bool>* stop, void (*opened)(HoopApp&), std::string* why) {
    desktop::DesktopWindow window(app);
    if (!window.open(why)) return false;
    if (opened) opened(app);
    window.run(stop);
    return true;
}

constexpr window_module::Entry kEntry{window_module::kVersion, &runWindow};

} // namespace

// C linkage keeps the symbol name unmangled for lookup by name.
extern "C" __attribute__((visibility("default"))) const window_module::Entry* hoop_window_entry() {
    return &kEntry;
}
