// Picture decoding and encoding for textures.
//
// Textures are RGBA8, 4 bytes per pixel, rows from top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::image {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Both sides positive and exactly width * height * 4 bytes of pixels.
    bool valid() const;

    friend bool operator==(const Texture&, const Texture&) = default;
};

// Largest accepted width and height of a decoded picture.
inline constexpr int kMaxImageSide = 4096;

// Largest accepted picture file: more than any picture within kMaxImageSide
// needs, even stored without compression.
inline constexpr std::size_t kMaxImageBytes = std::size_t{128} << 20;

// Decodes a PNG, a JPEG or the first frame of a GIF (the format is told by
// its content) to RGBA8. Empty input, any other format, damaged or cut short
// data, files over kMaxImageBytes and pictures wider or higher than
// kMaxImageSide (told by the header, before any pixel memory is taken) give
// nullopt and, when `error` is not null, the reason.
std::optional<Texture> decodeImage(std::span<const std::uint8_t> bytes, std::string* error);

// Limits of one caller (a picked photo may be larger than a downloaded one).
struct DecodeLimits {
    int maxSide = kMaxImageSide;    // width and height of a PNG or JPEG
    int maxGifSide = kMaxImageSide; // width and height of a GIF's picture
    std::size_t maxBytes = kMaxImageBytes;
};
std::optional<Texture> decodeImage(std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                                   std::string* error);

// The texture as a PNG file in memory; empty for a texture that is not valid().
std::vector<std::uint8_t> encodePng(const Texture& texture);

// The texture turned a quarter turn, clockwise or counter-clockwise; width
// and height swap. A texture that is not valid() gives an empty texture.
Texture rotate90(const Texture& texture, bool clockwise);

} // namespace platform::image
