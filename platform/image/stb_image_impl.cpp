// stb_image's implementation, limited to the three formats the app reads and
// kept internal to this file.
#include "platform/image/stb_bridge.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
// Every buffer the decoder allocates starts zeroed: on truncated or damaged
// files it can read parts of its buffers it never wrote, and zeroed memory
// keeps that harmless and the same from run to run.
#define STBI_MALLOC(size) std::calloc(1, (size))
#define STBI_REALLOC(p, newSize) std::realloc((p), (newSize))
#define STBI_FREE(p) std::free(p)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform::image::detail {
namespace {

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

std::string failureText() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown error";
}

} // namespace

Probe stbProbe(std::span<const std::uint8_t> bytes) {
    Probe probe;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        probe.error = "data too large";
        return probe;
    }
    int comp = 0;
    probe.ok = stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &probe.width,
                                     &probe.height, &comp) != 0;
    if (!probe.ok) probe.error = failureText();
    return probe;
}

bool stbDecodeRgba(std::span<const std::uint8_t> bytes, Texture& out, std::string& error) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = "data too large";
        return false;
    }
    int w = 0;
    int h = 0;
    int comp = 0;
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4));
    if (!pixels) {
        error = failureText();
        return false;
    }
    if (w <= 0 || h <= 0) {
        error = "picture has no pixels";
        return false;
    }
    // The caller checked the header's size; hold the decoded size to the same
    // limit in case the two ever disagree.
    if (w > kMaxImageSide || h > kMaxImageSide) {
        error = "decoded picture is larger than the limit";
        return false;
    }
    out.width = w;
    out.height = h;
    const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    out.rgba.assign(pixels.get(), pixels.get() + size);
    return true;
}

} // namespace platform::image::detail
