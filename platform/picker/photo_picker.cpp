/*
 * Loads a picked file into a texture and reports the outcome to the picker's event handlers.
 * loadPickedFile turns each failure into a sentence for the user that names the file without its
 * folder. deliverFile announces the selection, loads, and then calls either failed or loaded;
 * handlers that are not set are skipped.
 */
#include "platform/picker/photo_picker.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace platform::picker {

namespace {

// Whole mebibytes, rounded down by the shift.
std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

} // namespace

Result<image::Texture> loadPickedFile(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Failure{"Cannot open " + name + "."};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Failure{"Cannot open " + name + "."};
    // Told by the file's size before anything is read.
    if (size > kMaxPickedBytes)
        return Failure{name + " is larger than " + megabytes(kMaxPickedBytes) +
                       ". Please pick a smaller photo."};
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A read that yields fewer bytes than the size taken earlier sets the stream's fail state, so
    // a file that shrank in between is refused rather than padded with zeros.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return Failure{"Cannot read " + name + "."};
    image::DecodeLimits limits;
    limits.maxSide = kMaxPickedSide;
    limits.maxGifSide = kMaxPickedSide;
    limits.maxBytes = kMaxPickedBytes;
    std::string why;
    auto texture = image::decodeImage(bytes, limits, &why);
    if (!texture) {
        // The reason text is the only sign of which failure occurred; this phrase comes from
        // sideLimitError and survives the prefix decodeImage adds.
        if (why.find("larger than") != std::string::npos)
            return Failure{name + " is larger than " + std::to_string(kMaxPickedSide) +
                           " pixels a side. Please pick a smaller photo."};
        return Failure{name + " is not a PNG, JPEG or GIF picture that can be read (" + why + ")."};
    }
    return std::move(*texture);
}

void PhotoPicker::deliverFile(const std::string& path) {
    // Kept: a handler may replace the events while it runs.
    const PickerEvents events = events_;
    // Called before the load, so a handler can react while reading and decoding are still to come.
    if (events.selected) events.selected(path, 0);
    auto texture = loadPickedFile(path);
    if (!texture) {
        if (events.failed) events.failed(texture.error());
        return;
    }
    if (events.loaded) events.loaded(path, std::move(*texture), 0);
}

void PhotoPicker::deliverCancel() {
    // Copied for the same reason as in deliverFile.
    const PickerEvents events = events_;
    if (events.cancelled) events.cancelled();
}

} // namespace platform::picker
