// The phone's photo picker, as the app sees it: open it, and hear back that a
// file was selected, that its picture was loaded, that it failed, or that the
// player cancelled. Every event arrives on the main thread. Two backends: the
// scripted one of headless runs (scripted_picker.h) and the desktop window's
// folder of thumbnails.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/image/image_codec.h"
#include "platform/result.h"

namespace platform::picker {

// What a picked file may be: a PNG, JPEG or GIF of at most this many bytes
// and pixels a side (the first frame of a GIF).
inline constexpr std::size_t kMaxPickedBytes = std::size_t{20} << 20;
inline constexpr int kMaxPickedSide = 8192;

struct PickerEvents {
    std::function<void(const std::string& path, int orientation)> selected;
    std::function<void(const std::string& path, image::Texture texture, int orientation)> loaded;
    std::function<void(const std::string& message)> failed;
    std::function<void()> cancelled;
};

class PhotoPicker {
public:
    virtual ~PhotoPicker() = default;
    // Registers for the events (an empty set unregisters).
    void setEvents(PickerEvents events) { events_ = std::move(events); }
    // The phone asks for access to the photos; nothing to ask here.
    virtual void requestPermissions() {}
    // Opens the picker. The three options of the phone's picker (multiple
    // sources, the gallery, the file system) are always on.
    virtual void open() = 0;
    virtual bool isOpen() const = 0;

    // A picker that shows the photos it offers (the desktop's folder) gives
    // the thumbnails of its current page; choosing one picks that file.
    struct Thumbnail {
        std::string path;
        image::Texture picture; // empty when the file cannot be read
    };
    virtual std::vector<Thumbnail> thumbnails() const { return {}; }
    virtual bool hasMorePages() const { return false; }
    virtual void nextPage() {}
    virtual void choose(std::size_t index) { (void)index; }
    // Closes an open picker without a picture: the cancel event.
    virtual void close() {}
    // A file handed to the app from outside (dropped onto the window): the
    // events of a picked file, whether the picker is open or not.
    void dropFile(const std::string& path) { deliverFile(path); }

protected:
    // The events of a file the player picked: selected, then loaded or failed.
    void deliverFile(const std::string& path);
    void deliverCancel();
    const PickerEvents& events() const { return events_; }

private:
    PickerEvents events_;
};

// Reads and decodes a picked file within the caps above; the failure is a
// message for the player.
Result<image::Texture> loadPickedFile(const std::string& path);

} // namespace platform::picker
