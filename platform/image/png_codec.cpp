// PNG through libpng's simplified interface, which keeps libpng's error
// jumps inside the library: every failure comes back as a false return and a
// message in the png_image.
#include "platform/image/decoders.h"

#include <png.h>

namespace platform::image::detail {

namespace {

// Frees libpng's state however the function is left.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

} // namespace

std::optional<Texture> decodePng(std::span<const std::uint8_t> bytes, int maxSide, std::string& error) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) {
        error = png.image.message;
        return std::nullopt;
    }
    error = sideLimitError(png.image.width, png.image.height, maxSide);
    if (!error.empty()) return std::nullopt;

    png.image.format = PNG_FORMAT_RGBA;
    // 16-bit files without colour-space chunks hold sRGB values in practice;
    // libpng would otherwise take them as linear and brighten them.
    png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Texture texture;
    texture.width = static_cast<int>(png.image.width);
    texture.height = static_cast<int>(png.image.height);
    texture.rgba.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, texture.rgba.data(), 0, nullptr)) {
        error = png.image.message;
        return std::nullopt;
    }
    return texture;
}

bool writePng(const Texture& texture, std::vector<std::uint8_t>& out) {
    PngImage png;
    png.image.width = static_cast<png_uint_32>(texture.width);
    png.image.height = static_cast<png_uint_32>(texture.height);
    png.image.format = PNG_FORMAT_RGBA;
    // A first guess at the compressed size; libpng tells the exact size when
    // the guess is too small, and the second try fits.
    png_alloc_size_t size = texture.rgba.size() / 2 + 1024;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.resize(size);
        if (png_image_write_to_memory(&png.image, out.data(), &size, 0, texture.rgba.data(), 0, nullptr)) {
            out.resize(size);
            return true;
        }
        if (size <= out.size()) break; // an error, not a short buffer
        png_image_free(&png.image);
        png.image.warning_or_error = 0;
    }
    out.clear();
    return false;
}

} // namespace platform::image::detail
