// JPEG through libjpeg-turbo's libjpeg interface. libjpeg reports a fatal
// error by calling error_exit, which must not return: it jumps back to the
// setjmp in readJpeg(). readJpeg() therefore keeps no local object with a
// destructor and touches nothing after setjmp that it reads after the jump;
// the decoder state lives in a JpegSession owned by the caller, which
// destroys it on every path.
#include "platform/image/decoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace platform::image::detail {

namespace {

// Progressive files need a handful of scans; thousands of tiny ones only
// make the decoder redo the whole picture each time.
constexpr int kMaxScans = 100;
// Enough for the coefficients of a four-channel progressive picture at
// kMaxImageSide, far below what a crafted header could ask for.
constexpr long kMaxDecoderMemory = 256L << 20;

struct JpegSession {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool cutShort = false;  // the data ended before the picture did
    bool oversized = false; // the header's size is outside the limit
    int maxSide = kMaxImageSide;

    JpegSession() = default;
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;
    // Safe on a state that was never created: libjpeg checks for it.
    ~JpegSession() { jpeg_destroy_decompress(&cinfo); }

    static JpegSession& of(j_common_ptr cinfo) { return *static_cast<JpegSession*>(cinfo->client_data); }
};

[[noreturn]] void onFatal(j_common_ptr cinfo) {
    JpegSession& session = JpegSession::of(cinfo);
    (*cinfo->err->format_message)(cinfo, session.message);
    std::longjmp(session.jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return; // trace output
    JpegSession& session = JpegSession::of(cinfo);
    ++cinfo->err->num_warnings;
    // A missing end is filled with grey by the decoder; the picture is not
    // what was sent, so it is refused. Other corrupt-data warnings leave a
    // whole, if imperfect, picture.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && !session.cutShort) {
        session.cutShort = true;
        (*cinfo->err->format_message)(cinfo, session.message);
    }
}

void onProgress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) {
        JpegSession& session = JpegSession::of(cinfo);
        std::snprintf(session.message, sizeof session.message, "more than %d scans", kMaxScans);
        std::longjmp(session.jump, 1);
    }
}

// CMYK as Adobe writes it (inverted, which is what libjpeg hands back for
// CMYK and YCCK files) to RGB, in place.
void cmykToRgba(Texture& texture) {
    for (std::size_t i = 0; i + 3 < texture.rgba.size(); i += 4) {
        const unsigned k = texture.rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            texture.rgba[i + c] = static_cast<std::uint8_t>((texture.rgba[i + c] * k + 127) / 255);
        texture.rgba[i + 3] = 255;
    }
}

// Fills `texture`; false with session.message on any failure. See the file
// comment for why this function holds nothing that a jump could skip.
bool readJpeg(JpegSession& session, std::span<const std::uint8_t> bytes, Texture& texture, bool& cmyk) {
    j_decompress_ptr cinfo = &session.cinfo;
    cinfo->err = jpeg_std_error(&session.errors);
    session.errors.error_exit = onFatal;
    session.errors.emit_message = onMessage;
    if (setjmp(session.jump)) return false;

    jpeg_create_decompress(cinfo);
    cinfo->client_data = &session;
    // The coefficients grow with the area the limit allows.
    const long scale = std::max(1L, static_cast<long>(session.maxSide) / kMaxImageSide);
    cinfo->mem->max_memory_to_use = kMaxDecoderMemory * scale * scale;
    session.progress.progress_monitor = onProgress;
    cinfo->progress = &session.progress;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);

    if (cinfo->image_width == 0 || cinfo->image_height == 0 ||
        cinfo->image_width > static_cast<unsigned>(session.maxSide) ||
        cinfo->image_height > static_cast<unsigned>(session.maxSide)) {
        session.oversized = true;
        return false;
    }

    cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 4 || cinfo->output_width != cinfo->image_width ||
        cinfo->output_height != cinfo->image_height) {
        std::snprintf(session.message, sizeof session.message, "unexpected decoder output");
        return false;
    }
    texture.width = static_cast<int>(cinfo->output_width);
    texture.height = static_cast<int>(cinfo->output_height);
    texture.rgba.resize(static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) *
                        4);
    const std::size_t stride = static_cast<std::size_t>(texture.width) * 4;
    while (cinfo->output_scanline < cinfo->output_height && !session.cutShort) {
        JSAMPROW row = texture.rgba.data() + cinfo->output_scanline * stride;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            std::snprintf(session.message, sizeof session.message, "decoder gave no row");
            return false;
        }
    }
    // Whatever follows the last row (normally just the end marker) is not
    // needed, so it is not read.
    jpeg_abort_decompress(cinfo);
    return !session.cutShort;
}

} // namespace

std::optional<Texture> decodeJpeg(std::span<const std::uint8_t> bytes, int maxSide, std::string& error) {
    JpegSession session;
    session.maxSide = maxSide;
    Texture texture;
    bool cmyk = false;
    if (!readJpeg(session, bytes, texture, cmyk)) {
        error = session.oversized
                    ? sideLimitError(session.cinfo.image_width, session.cinfo.image_height, maxSide)
                    : std::string(session.message);
        return std::nullopt;
    }
    if (cmyk) cmykToRgba(texture);
    return texture;
}

} // namespace platform::image::detail
