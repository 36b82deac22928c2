// The first frame of a GIF through giflib, record by record: later frames
// are never read, so an animation costs no more than its first picture.
#include "platform/image/decoders.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gif_lib.h>

namespace platform::image::detail {

namespace {

struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    if (wanted <= 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(wanted), input->bytes.size() - input->offset);
    if (n > 0) std::memcpy(out, input->bytes.data() + input->offset, n);
    input->offset += n;
    return static_cast<int>(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

std::string gifError(int code) {
    // giflib leaves the code at 0 when data ends inside some headers.
    const char* text = code != 0 ? GifErrorString(code) : nullptr;
    return text ? text : "damaged GIF data";
}

// The transparent colour index a graphic control extension names, or -1.
int transparentIndex(const GifByteType* block) {
    // block[0] is the block's length; the flags byte follows, then the delay
    // (two bytes) and the index.
    if (block == nullptr || block[0] < 4) return -1;
    return (block[1] & 0x01) ? block[4] : -1;
}

// Rows of an interlaced frame come in four passes: every 8th row from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> rowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

} // namespace

std::optional<Texture> decodeGif(std::span<const std::uint8_t> bytes, int maxSide, std::string& error) {
    MemoryInput input{bytes};
    int code = 0;
    const GifHandle gif(DGifOpen(&input, readFromMemory, &code));
    if (!gif) {
        error = gifError(code);
        return std::nullopt;
    }
    error = sideLimitError(gif->SWidth, gif->SHeight, maxSide);
    if (!error.empty()) return std::nullopt;

    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            error = gifError(gif->Error);
            return std::nullopt;
        }
        if (record == TERMINATE_RECORD_TYPE) {
            error = "GIF has no frame";
            return std::nullopt;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int extension = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &extension, &block) == GIF_ERROR) {
                error = gifError(gif->Error);
                return std::nullopt;
            }
            if (extension == GRAPHICS_EXT_FUNC_CODE) transparent = transparentIndex(block);
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    error = gifError(gif->Error);
                    return std::nullopt;
                }
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
    }

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        error = gifError(gif->Error);
        return std::nullopt;
    }
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        frame.Left + frame.Width > gif->SWidth || frame.Top + frame.Height > gif->SHeight) {
        error = "GIF frame lies outside the picture";
        return std::nullopt;
    }
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || colours->Colors == nullptr) {
        error = "GIF frame has no colour table";
        return std::nullopt;
    }

    // What the first frame does not cover stays transparent.
    Texture texture;
    texture.width = gif->SWidth;
    texture.height = gif->SHeight;
    texture.rgba.assign(
        static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4, 0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (const int row : rowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) {
            error = gifError(gif->Error);
            return std::nullopt;
        }
        std::uint8_t* out =
            &texture
                 .rgba[(static_cast<std::size_t>(frame.Top + row) * static_cast<std::size_t>(texture.width) +
                        static_cast<std::size_t>(frame.Left)) *
                       4];
        for (const GifPixelType index : line) {
            // Indexes past the table's end, like the transparent one, leave
            // the pixel transparent.
            if (index != transparent && index < colours->ColorCount) {
                const GifColorType& c = colours->Colors[index];
                out[0] = c.Red;
                out[1] = c.Green;
                out[2] = c.Blue;
                out[3] = 255;
            }
            out += 4;
        }
    }
    return texture;
}

} // namespace platform::image::detail
