// Feeds arbitrary bodies to the picture upload's reading: the multipart
// framing, then the picture decoding within the upload's caps. Every part
// must lie inside the body, and whatever decodes must be a well-formed
// picture within the caps that survives the PNG it is stored as.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "peers/webserver/multipart.h"
#include "peers/webserver/scripts_pictures.h"
#include "platform/image/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto parts = webserver::parseMultipart("multipart/form-data; boundary=XyZ", body);
    if (!parts) return 0;
    if (parts->empty() || parts->size() > webserver::kMaxMultipartParts) std::abort();
    for (const auto& p : *parts) {
        if (p.name.empty()) std::abort();
        if (p.content.data() < body.data() || p.content.data() + p.content.size() > body.data() + body.size())
            std::abort();
        platform::image::DecodeLimits limits;
        limits.maxSide = limits.maxGifSide = webserver::kMaxUploadSide;
        limits.maxBytes = webserver::kMaxUploadBytes;
        std::string why;
        const auto tex = platform::image::decodeImage(
            std::span(reinterpret_cast<const uint8_t*>(p.content.data()), p.content.size()), limits, &why);
        if (!tex) continue;
        if (!tex->valid() || tex->width > webserver::kMaxUploadSide ||
            tex->height > webserver::kMaxUploadSide)
            std::abort();
        if (tex->width * tex->height <= 64 * 64) {
            const auto png = platform::image::encodePng(*tex);
            const auto back = platform::image::decodeImage(png, nullptr);
            if (!back || *back != *tex) std::abort();
        }
    }
    return 0;
}
