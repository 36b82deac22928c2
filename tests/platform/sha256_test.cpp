/*
 * Checks both ways of getting a SHA-256 digest, the returned string and the caller's buffer,
 * against the same known digests, then the digest's length, its alphabet and its handling of an
 * embedded NUL.
 */
#include "platform/crypto/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::crypto::sha256Hex;

TEST(Sha256, MatchesPublishedDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // The message shows at most 40 characters, so a failure on the million-letter input stays
        // readable.
        EXPECT_EQ(sha256Hex(c.input), c.digest) << c.input.substr(0, 40);
        // The buffer form, on the thread's reused context, gives the same digits.
        char out[platform::crypto::kSha256HexDigits];
        ASSERT_TRUE(platform::crypto::sha256HexInto(c.input, out));
        // The string is built from the array's size, so the check needs no terminating NUL.
        EXPECT_EQ(std::string(out, sizeof out), c.digest) << c.input.substr(0, 40);
    }
}

TEST(Sha256, IsLowerCaseHexAndBinarySafe) {
    // The explicit length 3 keeps the NUL; built from the bare literal, the string would stop
    // after "a".
    const std::string withNul("a\0b", 3);
    const std::string digest = sha256Hex(withNul);
    ASSERT_EQ(digest.size(), 64u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(digest, sha256Hex("a")); // the NUL and what follows it are hashed
}

} // namespace
