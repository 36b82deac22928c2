#include "platform/image/image_codec.h"

#include "platform/image/jpeg_guard.h"
#include "platform/image/stb_bridge.h"

#include <cstddef>

namespace platform::image {

bool Texture::valid() const {
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

std::optional<Texture> decodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto fail = [&](std::string why) -> std::optional<Texture> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no picture data");
    std::string why;
    if (!detail::jpegHuffmanTablesFit(bytes, why)) return fail(why);

    // Check the size from the header first, so an oversized picture is turned
    // away before any pixel memory is taken.
    const detail::Probe probe = detail::stbProbe(bytes);
    if (!probe.ok) return fail("not a readable PNG, JPEG or GIF picture: " + probe.error);
    if (probe.width <= 0 || probe.height <= 0) return fail("picture has no pixels");
    if (probe.width > kMaxImageSide || probe.height > kMaxImageSide) {
        return fail("picture is " + std::to_string(probe.width) + "x" + std::to_string(probe.height) +
                    ", larger than " + std::to_string(kMaxImageSide) + "x" + std::to_string(kMaxImageSide));
    }

    Texture texture;
    if (!detail::stbDecodeRgba(bytes, texture, why)) return fail("cannot decode picture: " + why);
    return texture;
}

std::vector<std::uint8_t> encodePng(const Texture& texture) {
    std::vector<std::uint8_t> out;
    if (!texture.valid() || !detail::stbEncodePng(texture, out)) return {};
    return out;
}

Texture rotate90(const Texture& texture, bool clockwise) {
    if (!texture.valid()) return {};
    const auto w = static_cast<std::size_t>(texture.width);
    const auto h = static_cast<std::size_t>(texture.height);
    Texture out;
    out.width = texture.height;
    out.height = texture.width;
    out.rgba.resize(texture.rgba.size());
    // Source pixel (x, y) lands at (h-1-y, x) turning clockwise and at
    // (y, w-1-x) turning counter-clockwise; the new rows are h pixels wide.
    for (std::size_t y = 0; y < h; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t dx = clockwise ? h - 1 - y : y;
            const std::size_t dy = clockwise ? x : w - 1 - x;
            const std::uint8_t* src = &texture.rgba[(y * w + x) * 4];
            std::uint8_t* dst = &out.rgba[(dy * h + dx) * 4];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = src[3];
        }
    }
    return out;
}

} // namespace platform::image
