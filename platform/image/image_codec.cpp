/*
 * Recognises a picture by its leading bytes, passes it to the matching decoder in detail, and
 * checks the result again before handing it out. The decodeImage overload without limits forwards
 * to the other with default ones, so both follow the same path. Encoding and rotation start from
 * the same valid() test and answer a bad texture with an empty result. Nothing is kept between
 * calls.
 */
#include "platform/image/image_codec.h"

#include "platform/image/decoders.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace platform::image {

namespace {

// The size test comes first and short-circuits, so std::equal never reads past a short input: two
// bytes cannot match the three-byte JPEG magic.
template <std::size_t N>
bool startsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& magic) {
    return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

constexpr std::array<std::uint8_t, 8> kPngMagic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegMagic = {0xFF, 0xD8, 0xFF};
constexpr std::array<std::uint8_t, 6> kGif87Magic = {'G', 'I', 'F', '8', '7', 'a'};
constexpr std::array<std::uint8_t, 6> kGif89Magic = {'G', 'I', 'F', '8', '9', 'a'};

} // namespace

namespace detail {

// An empty string means the size is accepted. The sides come in as long long so that a decoder's
// unsigned 32-bit size keeps its value instead of wrapping negative. With maxSide 4096, 5000 by 10
// gives "picture is 5000x10, larger than 4096x4096"; loadPickedFile searches for the words "larger
// than", so keep them when rewording.
std::string sideLimitError(long long width, long long height, int maxSide) {
    if (width <= 0 || height <= 0) return "picture has no pixels";
    if (width > maxSide || height > maxSide) {
        return "picture is " + std::to_string(width) + "x" + std::to_string(height) + ", larger than " +
               std::to_string(maxSide) + "x" + std::to_string(maxSide);
    }
    return {};
}

} // namespace detail

bool Texture::valid() const {
    // Both sides are known to be positive before the casts, so a negative int never turns into a
    // huge size_t. A 2 by 3 texture needs exactly 24 bytes.
    return width > 0 && height > 0 &&
           rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

std::optional<Texture> decodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    return decodeImage(bytes, DecodeLimits{}, error);
}

std::optional<Texture> decodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                                   std::string* error) {
    const auto fail = [&](std::string why) -> std::optional<Texture> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no picture data");
    if (bytes.size() > limits.maxBytes) {
        return fail("picture data is " + std::to_string(bytes.size()) + " bytes, more than " +
                    std::to_string(limits.maxBytes));
    }

    std::string why;
    std::optional<Texture> texture;
    // Remembers the limit that was really applied, because a GIF may have a tighter one and the
    // final check must use the same value.
    int maxSide = limits.maxSide;
    if (startsWith(bytes, kPngMagic)) {
        texture = detail::decodePng(bytes, limits.maxSide, why);
    } else if (startsWith(bytes, kJpegMagic)) {
        texture = detail::decodeJpeg(bytes, limits.maxSide, why);
    } else if (startsWith(bytes, kGif87Magic) || startsWith(bytes, kGif89Magic)) {
        maxSide = std::min(limits.maxSide, limits.maxGifSide);
        texture = detail::decodeGif(bytes, maxSide, why);
    } else {
        return fail("not a PNG, JPEG or GIF picture");
    }
    // The decoder's reason is kept whole after the prefix, as callers may look inside it.
    if (!texture) return fail("cannot decode picture: " + why);
    // Each decoder checked the header's size; hold the result to the same
    // limit so that a disagreement between the two can never slip through.
    if (!texture->valid() || !detail::sideLimitError(texture->width, texture->height, maxSide).empty())
        return fail("decoded picture does not match its header");
    return texture;
}

std::vector<std::uint8_t> encodePng(const Texture& texture) {
    std::vector<std::uint8_t> out;
    // writePng relies on this test, since it takes the sides and the pixel buffer as they are.
    if (!texture.valid() || !detail::writePng(texture, out)) return {};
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
            // In a texture 3 wide and 2 high, pixel (2, 0) goes clockwise to dx = 2-1-0 = 1, dy =
            // 2, byte offset (2*2+1)*4 = 20, and counter-clockwise to (0, 0), offset 0.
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
