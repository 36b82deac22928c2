// A picture of one opaque colour, for the tests of the picture paths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/image_codec.h"

namespace hoop_test {

inline platform::image::Texture solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    platform::image::Texture t;
    t.width = w;
    t.height = h;
    t.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < t.rgba.size(); i += 4) {
        t.rgba[i] = r;
        t.rgba[i + 1] = g;
        t.rgba[i + 2] = b;
        t.rgba[i + 3] = 255;
    }
    return t;
}

} // namespace hoop_test
