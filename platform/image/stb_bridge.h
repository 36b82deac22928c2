// Internal: the only door to stb. stb's code lives in stb_image_impl.cpp and
// stb_image_write_impl.cpp with internal linkage, so it cannot clash with
// another copy of stb elsewhere in the program.
#pragma once

#include "platform/image/image_codec.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::image::detail {

struct Probe {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string error;
};

// Reads the picture's size from its header, without decoding pixels.
Probe stbProbe(std::span<const std::uint8_t> bytes);

// Decodes to RGBA8. On failure returns false with stb's reason in `error`.
bool stbDecodeRgba(std::span<const std::uint8_t> bytes, Texture& out, std::string& error);

// Appends the PNG encoding of a valid texture to `out`.
bool stbEncodePng(const Texture& texture, std::vector<std::uint8_t>& out);

} // namespace platform::image::detail
