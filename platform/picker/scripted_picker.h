// The photo picker of headless runs: open() stands for the phone's picker
// being on screen; the script command "pick PATH" picks that file and
// "pick cancel" closes it without a picture, each only while it is open,
// as a player can only pick from a picker that shows.
#pragma once

#include "platform/picker/photo_picker.h"

namespace platform::picker {

class ScriptedPicker final : public PhotoPicker {
public:
    void open() override { open_ = true; }
    bool isOpen() const override { return open_; }
    // False (nothing delivered) while the picker is closed.
    bool pick(const std::string& path);
    bool cancel();
    void close() override { (void)cancel(); }

private:
    bool open_ = false;
};

} // namespace platform::picker
