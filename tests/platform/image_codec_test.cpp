#include "platform/image/image_codec.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace platform::image;

std::vector<std::uint8_t> fixture(const std::string& name) {
    const std::string bytes =
        platform::testing::readBytes(std::string(HOOP_SOURCE_DIR) + "/tests/platform/data/" + name);
    return {bytes.begin(), bytes.end()};
}

// A w x h texture whose every pixel differs: (x, y, x + y, 255 - x * y).
Texture numbered(int w, int h) {
    Texture t{w, h, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            t.rgba.insert(t.rgba.end(),
                          {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(255 - x * y)});
        }
    }
    return t;
}

std::vector<std::uint8_t> pixel(const Texture& t, int x, int y) {
    const auto at = t.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * t.width + x) * 4;
    return {at, at + 4};
}

TEST(ImageCodec, PngRoundTripKeepsEveryPixelAndAlpha) {
    const Texture original = numbered(7, 5);
    const auto png = encodePng(original);
    ASSERT_FALSE(png.empty());
    std::string error;
    const auto decoded = decodeImage(png, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, original);
}

TEST(ImageCodec, DecodesPngJpegAndTheFirstGifFrame) {
    std::string error;
    const auto png = decodeImage(fixture("tiny.png"), &error);
    ASSERT_TRUE(png) << error;
    ASSERT_EQ(png->width, 3);
    ASSERT_EQ(png->height, 2);
    EXPECT_EQ(pixel(*png, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*png, 1, 1), (std::vector<std::uint8_t>{0, 0, 0, 128}));

    // Two frames: the first has four colours, the second is all white.
    const auto gif = decodeImage(fixture("two_frames.gif"), &error);
    ASSERT_TRUE(gif) << error;
    ASSERT_EQ(gif->width, 3);
    ASSERT_EQ(gif->height, 2);
    EXPECT_EQ(pixel(*gif, 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(*gif, 1, 0), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(*gif, 2, 0), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*gif, 0, 1), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*gif, 2, 1), (std::vector<std::uint8_t>{0, 255, 0, 255}));

    // An 8x8 orange (240, 128, 16) JPEG: lossy, so only close.
    const auto jpeg = decodeImage(fixture("tiny.jpg"), &error);
    ASSERT_TRUE(jpeg) << error;
    ASSERT_EQ(jpeg->width, 8);
    ASSERT_EQ(jpeg->height, 8);
    ASSERT_TRUE(jpeg->valid());
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const auto p = pixel(*jpeg, x, y);
            EXPECT_NEAR(p[0], 240, 8);
            EXPECT_NEAR(p[1], 128, 8);
            EXPECT_NEAR(p[2], 16, 8);
            EXPECT_EQ(p[3], 255);
        }
    }
}

TEST(ImageCodec, CmykJpegBecomesRgb) {
    // 8x8 Adobe CMYK, stored inverted as 255, 128, 0, 128: half black over
    // no cyan, half magenta, full yellow.
    std::string error;
    const auto jpeg = decodeImage(fixture("cmyk.jpg"), &error);
    ASSERT_TRUE(jpeg) << error;
    ASSERT_EQ(jpeg->width, 8);
    const auto p = pixel(*jpeg, 3, 4);
    EXPECT_NEAR(p[0], 128, 4);
    EXPECT_NEAR(p[1], 64, 4);
    EXPECT_NEAR(p[2], 0, 4);
    EXPECT_EQ(p[3], 255);
}

TEST(ImageCodec, GifFrameKeepsItsPlaceInterlacingAndTransparency) {
    // A 4x4 screen whose only frame is 3x3 at (1, 1), stored interlaced (rows
    // 0, 2, 1), frame pixel (x, y) in colour (x + y) % 4 of red, green, blue
    // and white, white marked transparent.
    std::string error;
    const auto gif = decodeImage(fixture("offset_interlaced.gif"), &error);
    ASSERT_TRUE(gif) << error;
    ASSERT_EQ(gif->width, 4);
    ASSERT_EQ(gif->height, 4);
    const std::vector<std::uint8_t> clear = {0, 0, 0, 0};
    const std::vector<std::uint8_t> colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, clear};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool inFrame = x >= 1 && y >= 1;
            EXPECT_EQ(pixel(*gif, x, y), inFrame ? colours[(x - 1 + y - 1) % 4] : clear) << x << "," << y;
        }
    }
}

TEST(ImageCodec, RejectsBadInputWithAReason) {
    const auto png = fixture("tiny.png");
    const auto gif = fixture("two_frames.gif");
    const std::vector<std::uint8_t> bmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0,    0, 0, 0x28, 0, 0,
                                           0,   1,   0,    0, 0, 1, 0, 0, 0, 1, 0,    0x18, 0, 0, 0,    0, 0};
    const std::pair<std::vector<std::uint8_t>, const char*> cases[] = {
        {{}, "empty"},
        {{'h', 'e', 'l', 'l', 'o'}, "text"},
        {bmp, "BMP is not accepted"},
        {std::vector<std::uint8_t>(png.begin(), png.begin() + 8), "PNG signature only"},
        {std::vector<std::uint8_t>(png.begin(), png.end() - 20), "PNG cut short"},
        {std::vector<std::uint8_t>(gif.begin(), gif.begin() + 13), "GIF header only"},
    };
    for (const auto& [bytes, what] : cases) {
        std::string error;
        EXPECT_FALSE(decodeImage(bytes, &error).has_value()) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    EXPECT_FALSE(decodeImage({}, nullptr).has_value()); // no error text wanted
}

TEST(ImageCodec, JpegWithAnOverfullHuffmanTableIsRejected) {
    // Raise the 16-bit code counts of the first Huffman table until they sum
    // past 256, as a crafted file would; the decoder must refuse it cleanly.
    auto jpeg = fixture("tiny.jpg");
    std::size_t dht = 0;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
            dht = i;
            break;
        }
    }
    ASSERT_NE(dht, 0u);
    const std::size_t counts = dht + 5; // marker, length, class and slot
    for (std::size_t i = 0; i < 16; ++i)
        jpeg[counts + i] = 0xFF;
    std::string error;
    EXPECT_FALSE(decodeImage(jpeg, &error).has_value());
    EXPECT_NE(error.find("Huffman table"), std::string::npos) << error;
}

TEST(ImageCodec, CraftedPicturesGiveACleanError) {
    std::string error;
    // The header alone asks for 3.6 GB of pixels: refused before decoding.
    EXPECT_FALSE(decodeImage(fixture("huge_header.png"), &error).has_value());
    EXPECT_NE(error.find("30000x30000, larger than 4096x4096"), std::string::npos) << error;

    // The review's Huffman overflows start with fill bytes before the start
    // marker; as sent they are not JPEG files, and without the fill bytes
    // the decoder refuses the table itself.
    for (const char* name : {"jpeg_huffman_overflow_a.jpg", "jpeg_huffman_overflow_b.jpg"}) {
        const std::string bytes = platform::testing::readBytes(
            std::string(HOOP_SOURCE_DIR) + "/fuzz/platform/regressions/fuzz_image_decode/" + name);
        ASSERT_GT(bytes.size(), 2u) << name;
        const std::vector<std::uint8_t> sent(bytes.begin(), bytes.end());
        EXPECT_FALSE(decodeImage(sent, &error).has_value()) << name;
        EXPECT_NE(error.find("not a PNG, JPEG or GIF"), std::string::npos) << error;
        const std::vector<std::uint8_t> unfilled(sent.begin() + 1, sent.end());
        EXPECT_FALSE(decodeImage(unfilled, &error).has_value()) << name;
        EXPECT_NE(error.find("Huffman table"), std::string::npos) << error;
    }

    // The GIF's first frame ends at byte 49: every shorter cut is refused
    // with a reason, every longer one still gives the first frame whole.
    const auto gif = fixture("two_frames.gif");
    const auto whole = decodeImage(gif, &error);
    ASSERT_TRUE(whole) << error;
    for (std::size_t n = 1; n < gif.size(); ++n) {
        error.clear();
        const auto cut = decodeImage(std::span(gif).first(n), &error);
        if (n < 50) {
            EXPECT_FALSE(cut.has_value()) << n;
            EXPECT_FALSE(error.empty()) << n;
        } else {
            EXPECT_EQ(cut, whole) << n;
        }
    }
}

TEST(ImageCodec, CutShortPicturesAreRefusedOrWhole) {
    // A JPEG cut anywhere is refused; a PNG cut after its pixel data (only
    // the end chunk lost) is still the whole picture.
    for (const char* name : {"tiny.jpg", "tiny.png"}) {
        const auto bytes = fixture(name);
        std::string error;
        const auto whole = decodeImage(bytes, &error);
        ASSERT_TRUE(whole) << name << ": " << error;
        for (std::size_t n = 1; n < bytes.size(); ++n) {
            error.clear();
            const auto cut = decodeImage(std::span(bytes).first(n), &error);
            if (cut) {
                EXPECT_EQ(*cut, *whole) << name << " cut to " << n;
            } else {
                EXPECT_FALSE(error.empty()) << name << " cut to " << n;
            }
            if (std::string(name) == "tiny.jpg") {
                EXPECT_FALSE(cut.has_value()) << n;
            }
        }
    }
}

TEST(ImageCodec, DecodesEveryKindOfSeedPicture) {
    // The fuzz seeds: grey with alpha, palette, 16-bit interlaced PNG; grey
    // with restart markers, progressive and CMYK JPEG; GIFs with two frames
    // and with an interlaced frame inside a larger screen.
    const std::filesystem::path seeds =
        std::filesystem::path(HOOP_SOURCE_DIR) / "fuzz/platform/corpus_image_decode";
    int decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        const std::string bytes = platform::testing::readBytes(entry.path());
        std::string error;
        const auto texture = decodeImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &error);
        EXPECT_TRUE(texture && texture->valid()) << entry.path().filename() << ": " << error;
        ++decoded;
    }
    EXPECT_GE(decoded, 10);
}

TEST(ImageCodec, JpegWithTooManyScansIsRefused) {
    // 127 progressive scans, each coefficient and bit on its own: legal, but
    // each scan makes the decoder redo the picture.
    std::string error;
    EXPECT_FALSE(decodeImage(fixture("many_scans.jpg"), &error).has_value());
    EXPECT_NE(error.find("more than 100 scans"), std::string::npos) << error;
}

TEST(ImageCodec, SizeLimitIsEnforcedOnEachSide) {
    const std::pair<Texture, bool> cases[] = {
        {numbered(kMaxImageSide, 1), true},
        {numbered(1, kMaxImageSide), true},
        {numbered(kMaxImageSide + 1, 1), false},
        {numbered(1, kMaxImageSide + 1), false},
    };
    for (const auto& [texture, accepted] : cases) {
        std::string error;
        const auto decoded = decodeImage(encodePng(texture), &error);
        EXPECT_EQ(decoded.has_value(), accepted) << texture.width << "x" << texture.height;
        if (!accepted) {
            EXPECT_NE(error.find("larger than 4096x4096"), std::string::npos) << error;
        }
    }
}

TEST(ImageCodec, RotatesAQuarterTurnEitherWay) {
    const Texture t = numbered(3, 2); // rows: a b c / d e f
    const Texture cw = rotate90(t, true);
    ASSERT_EQ(cw.width, 2);
    ASSERT_EQ(cw.height, 3);
    // Clockwise the left column becomes the top row, read bottom to top: d a / e b / f c.
    EXPECT_EQ(pixel(cw, 0, 0), pixel(t, 0, 1));
    EXPECT_EQ(pixel(cw, 1, 0), pixel(t, 0, 0));
    EXPECT_EQ(pixel(cw, 0, 2), pixel(t, 2, 1));
    EXPECT_EQ(pixel(cw, 1, 2), pixel(t, 2, 0));

    const Texture ccw = rotate90(t, false); // c f / b e / a d
    ASSERT_EQ(ccw.width, 2);
    EXPECT_EQ(pixel(ccw, 0, 0), pixel(t, 2, 0));
    EXPECT_EQ(pixel(ccw, 1, 0), pixel(t, 2, 1));
    EXPECT_EQ(pixel(ccw, 0, 2), pixel(t, 0, 0));

    EXPECT_EQ(rotate90(cw, false), t);
    EXPECT_EQ(rotate90(rotate90(rotate90(cw, true), true), true), t);
}

TEST(ImageCodec, MalformedTexturesGiveEmptyResults) {
    const Texture bad[] = {Texture{}, Texture{2, 2, std::vector<std::uint8_t>(15)}, Texture{-1, 4, {}},
                           Texture{2, 0, {}}};
    for (const auto& t : bad) {
        EXPECT_FALSE(t.valid());
        EXPECT_TRUE(encodePng(t).empty());
        EXPECT_EQ(rotate90(t, true), Texture{});
    }
}

} // namespace
