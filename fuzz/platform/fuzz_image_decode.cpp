// Feeds arbitrary bytes to the picture decoder. Whatever it accepts must be a
// well-formed texture within the size limit; small ones must also survive a
// PNG round trip and four clockwise quarter turns unchanged.
#include "platform/image/image_codec.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::image;
    std::string error;
    const auto texture = decodeImage(std::span<const uint8_t>(data, size), &error);
    if (!texture) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!texture->valid() || texture->width > kMaxImageSide || texture->height > kMaxImageSide) std::abort();
    if (texture->width * texture->height <= 64 * 64) {
        const auto png = encodePng(*texture);
        const auto back = decodeImage(png, &error);
        if (!back || *back != *texture) std::abort();
        Texture turned = *texture;
        for (int i = 0; i < 4; ++i)
            turned = rotate90(turned, true);
        if (turned != *texture) std::abort();
    }
    return 0;
}
