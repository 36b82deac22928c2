/*
 * Each command clears the open flag before delivering, so an event handler can reopen the picker
 * at once.
 */
#include "platform/picker/scripted_picker.h"

namespace platform::picker {

bool ScriptedPicker::pick(const std::string& path) {
    if (!open_) return false;
    open_ = false;
    deliverFile(path);
    return true;
}

bool ScriptedPicker::cancel() {
    if (!open_) return false;
    open_ = false;
    deliverCancel();
    return true;
}

} // namespace platform::picker
