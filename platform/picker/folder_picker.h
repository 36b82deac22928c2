// The desktop's photo picker: the PNG, JPEG and GIF files of one folder (the
// user's Pictures folder, or the one --pictures names), offered as
// thumbnails a page at a time; choosing one picks it, closing it cancels.
// Only the shown page's files are read, so a large folder opens quickly.
#pragma once

#include <filesystem>

#include "platform/picker/photo_picker.h"

namespace platform::picker {

class FolderPicker final : public PhotoPicker {
public:
    static constexpr std::size_t kPageSize = 6;
    static constexpr int kThumbnailSide = 150;

    explicit FolderPicker(std::filesystem::path folder);
    void open() override;
    bool isOpen() const override { return open_; }
    std::vector<Thumbnail> thumbnails() const override { return page_; }
    bool hasMorePages() const override { return files_.size() > kPageSize; }
    void nextPage() override;
    void choose(std::size_t index) override;
    void close() override;

    const std::filesystem::path& folder() const { return folder_; }

private:
    void loadPage();

    std::filesystem::path folder_;
    std::vector<std::string> files_;
    std::size_t first_ = 0;
    std::vector<Thumbnail> page_;
    bool open_ = false;
};

// $XDG_PICTURES_DIR, else ~/Pictures, else the current folder.
std::filesystem::path defaultPicturesFolder();

} // namespace platform::picker
