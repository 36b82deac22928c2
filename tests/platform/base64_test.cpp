#include "platform/crypto/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::crypto::base64Decode;
using platform::crypto::base64Encode;

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="}, // both non-alphanumeric characters of the alphabet
        {"J\xc3\xbcrgen", "SsO8cmdlbg=="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLengthModulo3) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t cut = 0; cut < 3; ++cut) {
        const std::string bytes = all.substr(cut);
        EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    }
}

TEST(Base64, RejectsAnythingButTheCanonicalPaddedForm) {
    const char* bad[] = {
        "Zg",       // padding missing
        "Zg=",      // padding short
        "Zg===",    // too much padding
        "====",     // padding only
        "Z===",     // one data character cannot make a byte
        "Zm=v",     // padding in the middle
        "Zg==Zg==", // padding before the end
        "Zm9v\n",   // line break
        " Zm9v",    // leading space
        "Zm 9v",    // inner space
        "Zm9-",     // URL-safe alphabet
        "Zm9_",
        "Zh==", // unused bits set: not the encoding of any text
        "Zm9=",     "Zm9v\xc3\xa4",
    };
    for (const char* text : bad)
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    EXPECT_EQ(base64Decode(std::string("Zm9v\0", 5)), std::nullopt);
}

} // namespace
