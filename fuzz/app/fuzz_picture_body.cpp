// Feeds arbitrary bodies to the picture downloads' decoding: a body starting
// with "GIF" as the first frame of a GIF within 2048 pixels a side, any other
// as a PNG or JPEG within the decoder's limits. What decodes must be a
// well-formed texture within those caps; what does not must say why.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "app/picture/row_picture_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto limits = picture::downloadLimits();
    std::string error;
    const auto tex = platform::image::decodeImage(std::span(data, size), limits, &error);
    if (!tex) {
        if (error.empty()) std::abort();
        return 0;
    }
    const int cap = picture::isGifBody(body) ? picture::kMaxGifSide : limits.maxSide;
    if (!tex->valid() || tex->width > cap || tex->height > cap) std::abort();
    return 0;
}
