// The picture store: uploads of "uploadpic.php" and the "userphoto/" folder,
// with the inputs the server must refuse storing nothing.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "peers/webserver/multipart.h"
#include "platform/image/image_codec.h"
#include "tests/peers/webserver/web_client.h"
#include "tests/support/solid_texture.h"

namespace webtest {
namespace {

using platform::image::Texture;

// Red `r`, green and blue full.
Texture solid(int w, int h, std::uint8_t r) { return hoop_test::solid(w, h, r, 255, 255); }

std::string bytesOf(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }
// A one-colour PNG. The red value marks the picture, so tests can tell which upload they got back.
std::string png(int w, int h, std::uint8_t r = 10) {
    return bytesOf(platform::image::encodePng(solid(w, h, r)));
}

// Computes the CRC-32 that PNG chunks carry, over n bytes from `at`, one bit at a time. Nothing
// checks the range, so at + n must lie within the string.
std::uint32_t crc32(const std::string& s, std::size_t at, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = at; i < at + n; ++i) {
        // Where char is signed, a byte of 0x80 or more would extend to 32 bits and spoil the upper
        // part of c without this cast.
        c ^= static_cast<unsigned char>(s[i]);
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A small PNG whose header declares w x h pixels.
std::string bomb(std::uint32_t w, std::uint32_t h) {
    // Starts from a valid 2 x 2 picture, so only the declared size is out of line with the few
    // bytes of pixel data.
    std::string p = png(2, 2);
    // PNG numbers are big-endian: 30000 is 0x7530 and is written as 00 00 75 30.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at
    // 16 and the height at 20.
    put(16, w);
    put(20, h);
    // The checksum covers the 4 type bytes and 13 header bytes from offset 12, and is stored at
    // 29. It must be written last; with the old value a decoder could refuse the file as damaged
    // before looking at its size.
    put(29, crc32(p, 12, 17));
    return p;
}

// Builds a body with one part. The boundary XyZ must match the one in kType, and the file name
// goes in unescaped so that tests can send paths.
std::string multipart(const std::string& fileName, const std::string& content,
                      const std::string& field = "file") {
    return "--XyZ\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + fileName +
           "\"\r\nContent-Type: image/png\r\n\r\n" + content + "\r\n--XyZ--\r\n";
}
constexpr const char* kType = "multipart/form-data; boundary=XyZ";

class PicturesTest : public WebServerTest {
protected:
    Answer upload(const std::string& fileName, const std::string& content, const char* base = kProd) {
        return postRaw(server->root(), std::string(base) + "uploadpic.php", multipart(fileName, content),
                       kType);
    }
    // Gives the status and body of a stored picture, or status 0 and an empty body when no
    // response came.
    std::pair<int, std::string> fetch(const std::string& name) {
        std::string host = server->root();
        // httplib takes scheme, host and port only, so the slash that ends root() is removed.
        host.pop_back();
        httplib::Client client(host);
        auto res = client.Get(("/app_db/vornet/userphoto/" + name).c_str());
        if (!res) return {0, {}};
        return {res->status, res->body};
    }
    // Reads the flag from a real login, so it works only for players registered with the password
    // "secret1".
    int pictureFlag(const std::string& user) { return static_cast<int>(login(user, "secret1").num(0, 8)); }
};

} // namespace

TEST_F(PicturesTest, UploadsAreStoredAsPngAndServedWithTheFlagSet) {
    const std::string gid = registerPlayer("picman");
    EXPECT_EQ(pictureFlag("picman"), 0);
    // A JPEG-looking upload is still served as PNG: what is stored is re-encoded.
    Answer a = upload(gid + ".png", png(256, 256, 200));
    EXPECT_EQ(a.status, 200) << a.body;
    // This upload goes through the other base path, yet both pictures are fetched from the one
    // userphoto folder below.
    a = upload(gid + "ss.png", png(64, 64, 100), kDev);
    EXPECT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(pictureFlag("picman"), 1);

    for (auto [name, side, red] : {std::tuple{gid + ".png", 256, 200}, std::tuple{gid + "ss.png", 64, 100}}) {
        auto [status, body] = fetch(name);
        ASSERT_EQ(status, 200) << name;
        const auto tex = platform::image::decodeImage(
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), nullptr);
        ASSERT_TRUE(tex) << name;
        EXPECT_EQ(tex->width, side);
        EXPECT_EQ(tex->height, side);
        // PNG is lossless, so the red value must come back exactly. It also shows that the two
        // pictures were not swapped.
        EXPECT_EQ(tex->rgba[0], red);
        EXPECT_EQ(body.substr(1, 3), "PNG");
    }
    // A new upload replaces the old one.
    EXPECT_EQ(upload(gid + ".png", png(8, 8, 7)).status, 200);
    // The comparison is byte for byte, so it relies on encodePng giving the same output for the
    // same pixels.
    EXPECT_EQ(fetch(gid + ".png").second, png(8, 8, 7));
}

TEST_F(PicturesTest, MissingPicturesAnswerTheNotFoundPage) {
    const std::string gid = registerPlayer("nopic");
    // The first name is well formed but has no picture. The second decodes to "../../etc/passwd"
    // and must not leave the folder; the last two have the wrong suffix and no name at all.
    for (const std::string& name :
         {gid + ".png", std::string("..%2F..%2Fetc%2Fpasswd"), std::string("x.jpg"), std::string("")}) {
        auto [status, body] = fetch(name);
        EXPECT_EQ(status, 404) << name;
        EXPECT_NE(body.find("404 Not Found"), std::string::npos) << name;
    }
}

TEST_F(PicturesTest, BadUploadsStoreNothing) {
    const std::string gid = registerPlayer("victim");
    // Half of the file keeps the signature and header intact, so the failure comes only once the
    // pixel data is decoded.
    std::string truncated = png(300, 300);
    truncated.resize(truncated.size() / 2);
    // Bytes that are no usable picture give 415, a malformed name or form gives 400, and a
    // well-formed name without a matching player gives 404. The bomb would need 30000 x 30000 x 4
    // bytes, about 3.6 GB, if it were decoded. The cut at 150 bytes falls inside the PNG, past the
    // part's headers, so the closing boundary is missing.
    struct Case {
        const char* what;
        std::string body;
        const char* type;
        int status;
    } cases[] = {
        {"not an image", multipart(gid + ".png", "hello, world"), kType, 415},
        {"truncated PNG", multipart(gid + ".png", truncated), kType, 415},
        {"decompression bomb", multipart(gid + ".png", bomb(30000, 30000)), kType, 415},
        {"path in the name", multipart("../" + gid + ".png", png(4, 4)), kType, 400},
        {"folder name", multipart("a/" + gid + ".png", png(4, 4)), kType, 400},
        {"other suffix", multipart(gid + ".jpg", png(4, 4)), kType, 400},
        {"other name", multipart(gid + "x.png", png(4, 4)), kType, 404},
        {"unknown player", multipart("0123456789abcdef.png", png(4, 4)), kType, 404},
        {"other field", multipart(gid + ".png", png(4, 4), "picture"), kType, 400},
        {"no boundary", multipart(gid + ".png", png(4, 4)), "multipart/form-data", 400},
        {"unterminated", multipart(gid + ".png", png(4, 4)).substr(0, 150), kType, 400},
        {"form post", "file=" + gid + ".png", "application/x-www-form-urlencoded", 400},
    };
    for (const auto& k : cases) {
        const Answer a = postRaw(server->root(), std::string(kProd) + "uploadpic.php", k.body, k.type);
        EXPECT_EQ(a.status, k.status) << k.what << ": " << a.body;
        EXPECT_EQ(a.body.substr(0, 6), "ERROR ") << k.what;
    }
    // The cases share one player and one server, so this single look after the loop would reveal a
    // picture left behind by one that used the player's own file name.
    EXPECT_EQ(fetch(gid + ".png").first, 404);
    EXPECT_EQ(pictureFlag("victim"), 0);
}

TEST_F(PicturesTest, OversizedBodiesAreRefusedFromTheHead) {
    const std::string gid = registerPlayer("bigpic");
    // Just under the cap is read (and refused only as not a picture).
    const std::string under = multipart(gid + ".png", std::string((2u << 20) - 200, 'x'));
    EXPECT_EQ(postRaw(server->root(), std::string(kProd) + "uploadpic.php", under, kType).status, 415);

    // A head announcing more gets its answer before any body is sent.
    const auto statusLine = [&](std::size_t contentLength) {
        // A plain socket is used because an HTTP client would go on to send the body, and the
        // point is that the answer comes without one.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<std::uint16_t>(server->port()));
        ::inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
        // A server that waits for the body makes recv give up after 5 seconds, so the test fails
        // and does not hang.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Stays empty when connecting, sending or receiving fails, which then fails the comparison
        // with the expected status.
        std::string line;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) == 0) {
            const std::string head =
                "POST /app_db/vornet/uploadpic.php HTTP/1.1\r\nHost: x\r\nContent-Type: " +
                std::string(kType) + "\r\nContent-Length: " + std::to_string(contentLength) + "\r\n\r\n";
            char buf[256] = {};
            // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
            // SIGPIPE would end the test program.
            if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
                const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
                // "HTTP/1.1 413" is exactly 12 characters, so a shorter read can't hold the
                // status.
                if (n >= 12) line.assign(buf, 12);
            }
        }
        ::close(fd);
        return line;
    };
    // One byte over the cap must already be refused, which pins the limit exactly.
    EXPECT_EQ(statusLine((2u << 20) + 1), "HTTP/1.1 413");
    EXPECT_EQ(statusLine(50u << 20), "HTTP/1.1 413");
    EXPECT_EQ(fetch(gid + ".png").first, 404);

    // The other scripts keep their small form cap, and take no multipart body.
    EXPECT_EQ(postRaw(server->root(), std::string(kProd) + "postscore_T3.php", multipart("a.png", "x"), kType)
                  .status,
              415);
}

TEST(Multipart, ReadsPartsAndRefusesBrokenFraming) {
    using webserver::parseMultipart;
    // The second part has a lower-case header name, an unquoted field name and a ';' inside the
    // quoted file name. Its content "\r\n--" begins like a boundary line, so a parser that stops
    // at those bytes without comparing the "b" would cut it short.
    const std::string two = "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
                            "--b\r\ncontent-disposition: form-data; name=file; filename=\"x;y.png\"\r\n\r\n"
                            "\r\n--\r\n--b--\r\n";
    const auto parts = parseMultipart("multipart/form-data; boundary=\"b\"", two);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "a");
    // Whether a file name was given is kept apart from its text, so a plain field differs from a
    // file with an empty name.
    EXPECT_FALSE((*parts)[0].hasFileName);
    EXPECT_EQ((*parts)[0].content, "1");
    EXPECT_EQ((*parts)[1].fileName, "x;y.png");
    EXPECT_EQ((*parts)[1].content, "\r\n--");
    // In turn: no text, an end without parts, a part without headers, a disposition other than
    // form-data, an open quote and a missing end boundary.
    for (const char* bad : {"", "--b--\r\n", "--b\r\n\r\n\r\nx\r\n--b--",
                            "--b\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\n1\r\n--b--",
                            "--b\r\nContent-Disposition: form-data; name=\"a\r\n\r\n1\r\n--b--",
                            "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"})
        EXPECT_FALSE(parseMultipart("multipart/form-data; boundary=b", bad)) << bad;
    EXPECT_FALSE(parseMultipart("text/plain; boundary=b", two));
    // Nine parts with correct framing and a proper end, so their number is what gets them refused.
    std::string many;
    for (int i = 0; i < 9; ++i)
        many += "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n";
    EXPECT_FALSE(parseMultipart("multipart/form-data; boundary=b", many + "--b--"));
}

} // namespace webtest
