// Internal: one decoder per format, each over the Debian-maintained library
// for it (libpng, libjpeg-turbo, giflib), and the PNG encoder. Every decoder
// checks the size its header declares with sideLimitError() before it takes
// any pixel memory.
#pragma once

#include "platform/image/image_codec.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::image::detail {

// Empty when a width x height picture may be decoded, otherwise the reason.
std::string sideLimitError(long long width, long long height, int maxSide = kMaxImageSide);

// Each gives the picture, or nullopt and the library's reason in `error`.
// `maxSide` is the largest width and height taken.
std::optional<Texture> decodePng(std::span<const std::uint8_t> bytes, int maxSide, std::string& error);
std::optional<Texture> decodeJpeg(std::span<const std::uint8_t> bytes, int maxSide, std::string& error);
std::optional<Texture> decodeGif(std::span<const std::uint8_t> bytes, int maxSide, std::string& error);

// The PNG file of a valid texture; false when libpng refused it.
bool writePng(const Texture& texture, std::vector<std::uint8_t>& out);

} // namespace platform::image::detail
