/*
 * Lists the picture files of one folder and shows them as pages of thumbnails. Opening gathers and
 * sorts the paths, and loadPage then decodes just the files from first_ onwards that fit on the
 * page. Choosing or closing ends the session first and then reports through the base class's
 * deliver methods, so handlers already see the picker as closed.
 */
#include "platform/picker/folder_picker.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace platform::picker {

namespace {

// Judges by the extension alone, with ASCII letters lowered by hand so the locale plays no part:
// "A.JPG" passes. The content is examined when the file is loaded.
bool isPictureFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif";
}

// A small copy for the thumbnail: nearest texel, which is plenty at this size.
image::Texture thumbnailOf(const image::Texture& t, int side) {
    image::Texture out;
    out.width = out.height = side;
    out.rgba.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Widened before multiplying, then rounded down, which keeps the index inside the
            // source: x = 149 of 150 in a picture 4000 wide gives 3973. Each axis scales
            // separately, so a picture that is not square is stretched to fill the thumbnail.
            const auto sx = static_cast<std::size_t>(static_cast<long long>(x) * t.width / side);
            const auto sy = static_cast<std::size_t>(static_cast<long long>(y) * t.height / side);
            const auto* src = &t.rgba[(sy * static_cast<std::size_t>(t.width) + sx) * 4];
            std::copy(src, src + 4,
                      &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                 static_cast<std::size_t>(x)) *
                                4]);
        }
    return out;
}

} // namespace

FolderPicker::FolderPicker(std::filesystem::path folder) : folder_(std::move(folder)) {}

void FolderPicker::open() {
    files_.clear();
    std::error_code ec;
    // The error_code forms keep an unreadable folder from throwing; the list then just stays empty
    // or ends early.
    for (auto it = std::filesystem::directory_iterator(folder_, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && isPictureFile(it->path())) files_.push_back(it->path().string());
    // Directory order is unspecified; sorting gives the pages a stable order.
    std::sort(files_.begin(), files_.end());
    first_ = 0;
    open_ = true;
    loadPage();
}

void FolderPicker::loadPage() {
    page_.clear();
    for (std::size_t i = first_; i < files_.size() && i < first_ + kPageSize; ++i) {
        Thumbnail t{files_[i], {}};
        // A file that fails to load keeps its place with an empty picture, so it can still be
        // chosen and its error reported.
        if (auto picture = loadPickedFile(files_[i])) t.picture = thumbnailOf(*picture, kThumbnailSide);
        page_.push_back(std::move(t));
    }
}

void FolderPicker::nextPage() {
    if (!open_ || files_.empty()) return;
    first_ += kPageSize;
    // Wraps to the first page: with 8 files first_ goes 0, 6, then 12, which becomes 0.
    if (first_ >= files_.size()) first_ = 0;
    loadPage();
}

void FolderPicker::choose(std::size_t index) {
    if (!open_ || index >= page_.size()) return;
    // Copied because clearing page_ destroys the string it comes from.
    const std::string path = page_[index].path;
    open_ = false;
    page_.clear();
    deliverFile(path);
}

void FolderPicker::close() {
    if (!open_) return;
    open_ = false;
    page_.clear();
    deliverCancel();
}

std::filesystem::path defaultPicturesFolder() {
    // The variable is taken as given, whereas the Pictures folder below must exist to be used.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) {
        std::filesystem::path p = std::filesystem::path(home) / "Pictures";
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) return p;
    }
    return std::filesystem::current_path();
}

} // namespace platform::picker
