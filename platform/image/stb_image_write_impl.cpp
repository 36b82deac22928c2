// stb_image_write's implementation, kept internal to this file.
#include "platform/image/stb_bridge.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform::image::detail {
namespace {

// Output callback for stb: context is the vector whose address stbEncodePng passes in. Bytes go at
// the end, so whatever the vector already held stays in front.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

bool stbEncodePng(const Texture& texture, std::vector<std::uint8_t>& out) {
    // Four channels and a stride of width * 4 describe rows packed without padding, as in Texture.
    // The sides are not checked here, so the caller must pass a texture that is valid().
    return stbi_write_png_to_func(appendBytes, &out, texture.width, texture.height, 4, texture.rgba.data(),
                                  texture.width * 4) != 0;
}

} // namespace platform::image::detail
