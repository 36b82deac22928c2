#include "platform/image/jpeg_guard.h"

#include <cstddef>

namespace platform::image::detail {
namespace {

constexpr std::uint8_t kMarkerStart = 0xFF;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kDht = 0xC4;

bool isStandalone(std::uint8_t marker) {
    // Markers without a length field: restarts, TEM and a repeated SOI.
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01 || marker == kSoi;
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool atEnd() const { return pos_ >= bytes_.size(); }
    // Like the decoder, reads zero past the end.
    std::uint8_t get() { return atEnd() ? 0 : bytes_[pos_++]; }
    std::size_t get16() {
        const std::size_t hi = get();
        return hi << 8 | get();
    }
    void skip(std::size_t n) { pos_ = n > bytes_.size() - pos_ ? bytes_.size() : pos_ + n; }
    std::size_t pos() const { return pos_; }
    std::uint8_t peek(std::size_t ahead) const {
        return pos_ + ahead < bytes_.size() ? bytes_[pos_ + ahead] : 0;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Moves past bytes up to the next marker and returns it; 0 at the end (or
// for FF 00, which the decoder also stops at). The decoder skips stray bytes
// between segments the same way.
std::uint8_t nextMarker(Reader& r) {
    while (!r.atEnd()) {
        if (r.get() != kMarkerStart) continue;
        std::uint8_t m = r.get();
        while (m == kMarkerStart && !r.atEnd())
            m = r.get();
        if (m != kMarkerStart) return m;
    }
    return 0;
}

// Skips entropy-coded data after a scan header, stopping before the first
// marker that is neither a stuffed zero nor a restart.
void skipScanData(Reader& r) {
    while (!r.atEnd()) {
        if (r.peek(0) != kMarkerStart) {
            r.skip(1);
            continue;
        }
        std::size_t ahead = 1;
        while (r.peek(ahead) == kMarkerStart)
            ++ahead;
        const std::uint8_t m = r.peek(ahead);
        if (m != 0x00 && !(m >= 0xD0 && m <= 0xD7)) return;
        r.skip(ahead + 1);
    }
}

} // namespace

bool jpegHuffmanTablesFit(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < 2 || bytes[0] != kMarkerStart || bytes[1] != kSoi) return true;
    Reader r(bytes);
    r.skip(2);
    while (!r.atEnd()) {
        const std::uint8_t marker = nextMarker(r);
        if (marker == kEoi || marker == 0) return true;
        if (isStandalone(marker)) continue;
        const std::size_t length = r.get16();
        if (length < 2) return true; // the decoder stops here
        if (marker == kDht) {
            // Tables follow one another while the segment length lasts; the
            // decoder reads each table's counts before checking that length.
            long remaining = static_cast<long>(length) - 2;
            while (remaining > 0) {
                r.get(); // table class and slot
                std::size_t codes = 0;
                for (int i = 0; i < 16; ++i)
                    codes += r.get();
                if (codes > 256) {
                    error = "corrupt JPEG: a Huffman table declares " + std::to_string(codes) + " codes";
                    return false;
                }
                r.skip(codes);
                remaining -= 17 + static_cast<long>(codes);
            }
            if (remaining != 0) return true; // the decoder rejects the segment
            continue;
        }
        r.skip(length - 2);
        if (marker == kSos) skipScanData(r);
    }
    return true;
}

} // namespace platform::image::detail
