/*
 * Builds a new texture from a source that stays unchanged. The stretch works out the sampling
 * positions of each axis once, then blends four texels per pixel in integer arithmetic. The turn
 * copies whole texels without blending, finding for each destination pixel the source texel it
 * comes from. An invalid source gives an empty texture in both.
 */
#include "app/picture/picture_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace picture {

namespace {

// Where a destination coordinate samples the source: the two neighbouring
// texels and the weight of the second, for texel-centre mapping.
struct Tap {
    int i0;
    int i1;
    std::uint32_t w1; // 0..256
};

// One tap per destination coordinate along one axis. From 4 texels to 2 the scale is 2, so d = 0
// gives s = 0.5: texels 0 and 1 with weight 128, an even mix.
std::vector<Tap> taps(int from, int to) {
    std::vector<Tap> out(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int d = 0; d < to; ++d) {
        // When enlarging, the first centres fall before texel 0: from 2 to 4, d = 0 gives -0.25,
        // which is raised to 0 so that index and weight never go negative.
        const double s = std::max(0.0, (d + 0.5) * scale - 0.5);
        const int i0 = std::min(static_cast<int>(s), from - 1);
        // The last texel is its own neighbour, which keeps the read inside the row; both taps are
        // then equal and the weight has no effect.
        const int i1 = std::min(i0 + 1, from - 1);
        const auto w1 = static_cast<std::uint32_t>(std::lround((s - i0) * 256.0));
        out[static_cast<std::size_t>(d)] = {i0, i1, std::min<std::uint32_t>(w1, 256)};
    }
    return out;
}

} // namespace

Texture stretch(const Texture& source, int width, int height) {
    if (!source.valid() || width <= 0 || height <= 0) return {};
    Texture out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const auto xs = taps(source.width, width);
    const auto ys = taps(source.height, height);
    const std::size_t stride = static_cast<std::size_t>(source.width) * 4;
    std::uint8_t* dst = out.rgba.data();
    for (int y = 0; y < height; ++y) {
        const Tap ty = ys[static_cast<std::size_t>(y)];
        const std::uint8_t* row0 = source.rgba.data() + static_cast<std::size_t>(ty.i0) * stride;
        const std::uint8_t* row1 = source.rgba.data() + static_cast<std::size_t>(ty.i1) * stride;
        for (int x = 0; x < width; ++x) {
            const Tap tx = xs[static_cast<std::size_t>(x)];
            const std::uint8_t* a = row0 + static_cast<std::size_t>(tx.i0) * 4;
            const std::uint8_t* b = row0 + static_cast<std::size_t>(tx.i1) * 4;
            const std::uint8_t* c = row1 + static_cast<std::size_t>(tx.i0) * 4;
            const std::uint8_t* d = row1 + static_cast<std::size_t>(tx.i1) * 4;
            for (int k = 0; k < 4; ++k) {
                // The weights of each axis add up to 256, so a pixel's total weight is 65536. The
                // 32768 added before the shift by 16 rounds to nearest, and the largest sum, 255 *
                // 65536 + 32768, fits in 32 bits.
                const std::uint32_t top = a[k] * (256 - tx.w1) + b[k] * tx.w1;
                const std::uint32_t bottom = c[k] * (256 - tx.w1) + d[k] * tx.w1;
                *dst++ = static_cast<std::uint8_t>((top * (256 - ty.w1) + bottom * ty.w1 + 32768) >> 16);
            }
        }
    }
    return out;
}

Texture rotate(const Texture& source, double degrees) {
    if (!source.valid()) return {};
    const int w = source.width;
    const int h = source.height;
    const double phi = degrees * 0.017453292519943295;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    Texture out;
    out.width = w;
    out.height = h;
    out.rgba.assign(source.rgba.size(), 0);
    const std::uint8_t* src = source.rgba.data();
    std::uint8_t* dst = out.rgba.data();
    const auto at = [w](int row, int col) {
        return (static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(col)) *
               4;
    };
    // Walking the destination rather than the source gives every output pixel one lookup, so the
    // turn leaves no holes between copied texels.
    for (int y = 0; y < h; ++y) {
        const int dy = y - h / 2;
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2;
            // At +90 degrees in a 4x4 picture, x = 3 and y = 2 give dx = 1 and dy = 0, so r = 1
            // and q = 2. The cast truncates towards zero, so a value between -1 and 0 becomes 0
            // and passes the range test below.
            const int r = static_cast<int>(c * dy - s * dx + h / 2);
            const int q = static_cast<int>(s * dy + c * dx + w / 2);
            if (r < 0 || r >= h || q < 0 || q >= w) continue;
            // Row n counted from the bottom is row h-1-n of the array.
            std::memcpy(dst + at(h - 1 - y, x), src + at(h - 1 - r, q), 4);
        }
    }
    return out;
}

} // namespace picture
