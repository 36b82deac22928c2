/*
 * Checks sealing of secrets under a key kept in a file. Opening a box loads the key or, if the
 * policy allows, creates or replaces the file, and origin() tells which. Sealing gives "v1:" and
 * base64 of nonce, ciphertext and tag; unsealing gives the secret back or nullopt, never altered
 * text. The tests share a fixture with its own folder, and several open the same key file twice to
 * see what the first opening left on disk.
 */
#include "platform/crypto/secret_box.h"

#include "platform/crypto/base64.h"
#include "temp_dir.h"
#include "tests/support/fifo_watchdog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

using platform::crypto::base64Decode;
using platform::crypto::base64Encode;
using platform::crypto::SecretBox;
using platform::testing::readBytes;
using platform::testing::TempDir;
using platform::testing::writeBytes;
using Policy = SecretBox::KeyPolicy;

// A file that cannot be examined gives 0, which no test expects, so a missing key file fails the
// comparison with 0600.
unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

class SecretBoxTest : public ::testing::Test {
protected:
    // Creates the key file on the first call and loads it on later ones, so a test that needs an
    // existing key just calls this first.
    SecretBox openBox() {
        std::string error;
        auto box = SecretBox::open(keyFile, &error, Policy::CreateIfMissingOrDamaged);
        EXPECT_TRUE(box.has_value()) << error;
        return std::move(*box);
    }

    // Must stay above `keyFile`, whose initializer uses it: members are initialized in the order
    // of declaration.
    TempDir dir;
    std::filesystem::path keyFile = dir / "secret.key";
};

TEST_F(SecretBoxTest, SealedSecretsUnsealToThemselves) {
    const SecretBox box = openBox();
    const std::string secrets[] = {"", "hunter2", "p\xC3\xA4ss w\xC3\xB6rd \xF0\x9F\x8F\x80",
                                   std::string("a\0b", 3), std::string(1000, 'x')};
    for (const auto& secret : secrets) {
        const std::string sealed = box.seal(secret);
        EXPECT_EQ(sealed.rfind("v1:", 0), 0u) << sealed;
        // An empty text is found in every string, and a single letter could turn up in the base64
        // by chance.
        if (secret.size() > 1) {
            EXPECT_EQ(sealed.find(secret), std::string::npos);
        }
        EXPECT_EQ(box.unseal(sealed), secret);
    }
    // Equal seals would reveal that two stored secrets are the same.
    EXPECT_NE(box.seal("hunter2"), box.seal("hunter2")); // a fresh nonce every time
}

TEST_F(SecretBoxTest, KeyFileIsCreatedOwnerOnlyAndReusedNextTime) {
    std::string error;
    EXPECT_FALSE(SecretBox::open(keyFile, &error).has_value()); // must exist without the flag
    EXPECT_FALSE(error.empty());
    // The refused opening must not have created the file on the way, or the next one would find a
    // key nobody asked for.
    EXPECT_FALSE(std::filesystem::exists(keyFile));

    std::string sealed;
    {
        // The block ends this box before the file is opened again, so the second one has just the
        // key on disk to work with.
        const SecretBox box = openBox();
        EXPECT_EQ(box.origin(), SecretBox::KeyOrigin::Created);
        sealed = box.seal("hunter2");
    }
    EXPECT_EQ(std::filesystem::file_size(keyFile), SecretBox::kKeySize);
    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(dir.entryCount(), 1u);

    auto again = SecretBox::open(keyFile, &error);
    ASSERT_TRUE(again.has_value()) << error;
    EXPECT_EQ(again->origin(), SecretBox::KeyOrigin::Loaded);
    EXPECT_EQ(again->unseal(sealed), "hunter2");
}

TEST_F(SecretBoxTest, LooseKeyFilePermissionsAreTightened) {
    openBox();
    // The content stays intact, so opening succeeds and corrects the mode as a side effect, even
    // without permission to create.
    ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);
    std::string error;
    ASSERT_TRUE(SecretBox::open(keyFile, &error).has_value()) << error;
    EXPECT_EQ(modeOf(keyFile), 0600u);
}

TEST_F(SecretBoxTest, DamagedKeyFileFailsOrIsReplacedAsAsked) {
    // Sealed under the first key, before any damage, to show below what a replaced key means for
    // old secrets.
    const std::string oldSealed = openBox().seal("hunter2");
    const std::string oldKey = readBytes(keyFile);
    // Lengths 0, 31 and 33, around the required 32. The last one begins with the real key, so
    // cutting it to size would seem to work but must not happen.
    const std::string damage[] = {"", std::string(31, 'k'), oldKey + "!"};
    for (const auto& content : damage) {
        writeBytes(keyFile, content);
        std::string error;
        EXPECT_FALSE(SecretBox::open(keyFile, &error).has_value());
        EXPECT_NE(error.find("bytes instead of 32"), std::string::npos) << error;
        EXPECT_EQ(readBytes(keyFile), content); // left alone without the flag

        auto box = SecretBox::open(keyFile, &error, Policy::CreateIfMissingOrDamaged);
        ASSERT_TRUE(box.has_value()) << error;
        EXPECT_EQ(box->origin(), SecretBox::KeyOrigin::Replaced);
        EXPECT_EQ(std::filesystem::file_size(keyFile), SecretBox::kKeySize);
        EXPECT_EQ(modeOf(keyFile), 0600u);
        EXPECT_EQ(box->unseal(oldSealed), std::nullopt); // old secrets are gone, not misread
        EXPECT_EQ(box->unseal(box->seal("new")), "new");
    }
}

// The link leads to a file of the right size, so the link itself is the only ground for refusing.
// Replacing must swap the link for a real file and leave its target as it was.
TEST_F(SecretBoxTest, SymlinkedKeyFileIsReplacedNotFollowed) {
    const auto elsewhere = dir / "elsewhere";
    writeBytes(elsewhere, std::string(32, 'k'));
    std::filesystem::create_symlink(elsewhere, keyFile);
    std::string error;
    EXPECT_FALSE(SecretBox::open(keyFile, &error).has_value());
    auto box = SecretBox::open(keyFile, &error, Policy::CreateIfMissingOrDamaged);
    ASSERT_TRUE(box.has_value()) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(keyFile));
    EXPECT_EQ(readBytes(elsewhere), std::string(32, 'k'));
}

// A plain open for reading would block here until a writer came, so the watchdog is started before
// the first attempt.
TEST_F(SecretBoxTest, KeyFileThatIsAFifoIsRefusedWithoutWaitingAndReplacedAsAsked) {
    hoop_test::FifoWatchdog watchdog;
    ASSERT_TRUE(watchdog.make(keyFile));
    watchdog.start();
    std::string error;
    EXPECT_FALSE(SecretBox::open(keyFile, &error).has_value());
    EXPECT_FALSE(watchdog.fired()) << "opening the key file waited for a writer";
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;

    auto box = SecretBox::open(keyFile, &error, Policy::CreateIfMissingOrDamaged);
    ASSERT_TRUE(box.has_value()) << error;
    EXPECT_EQ(box->origin(), SecretBox::KeyOrigin::Replaced);
    EXPECT_TRUE(std::filesystem::is_regular_file(keyFile));
}

TEST_F(SecretBoxTest, KeyFileThatCannotBeReplacedGivesAnError) {
    // A non-empty folder at the key's path cannot be replaced by a rename, so even the policy that
    // allows a new key ends in an error.
    std::filesystem::create_directories(keyFile / "inside");
    std::string error;
    EXPECT_FALSE(SecretBox::open(keyFile, &error, Policy::CreateIfMissingOrDamaged).has_value());
    EXPECT_NE(error.find("cannot write key file"), std::string::npos) << error;
    // The missing parent folder is not created either.
    EXPECT_FALSE(
        SecretBox::open(dir / "missing-folder" / "secret.key", &error, Policy::CreateIfMissingOrDamaged)
            .has_value());
}

TEST_F(SecretBoxTest, AnythingButAnIntactSealUnderThisKeyFails) {
    const SecretBox box = openBox();
    const std::string sealed = box.seal("hunter2");
    // Skips the three characters of "v1:" to reach the encoded bytes.
    const std::string raw = *base64Decode(sealed.substr(3));
    // The ciphertext is as long as the secret, 7 bytes for "hunter2", with nonce and tag on top.
    ASSERT_EQ(raw.size(), SecretBox::kNonceSize + 7 + SecretBox::kTagSize);

    for (std::size_t i = 0; i < raw.size(); ++i) { // nonce, ciphertext and tag all count
        std::string altered = raw;
        altered[i] = static_cast<char>(altered[i] ^ 0x80);
        EXPECT_EQ(box.unseal("v1:" + base64Encode(altered)), std::nullopt) << i;
    }
    // Each shortened text is encoded anew, so its base64 is valid and the refusal has to come from
    // the length or the tag.
    for (std::size_t size = 0; size < raw.size(); ++size) {
        EXPECT_EQ(box.unseal("v1:" + base64Encode(raw.substr(0, size))), std::nullopt) << size;
    }
    // Here the text around the bytes is wrong: no prefix, another version, surplus or lost
    // characters, letters outside base64.
    const std::string malformed[] = {"",
                                     "v1:",
                                     "hunter2",
                                     "v2:" + sealed.substr(3),
                                     sealed.substr(3),
                                     sealed + "=",
                                     sealed.substr(0, sealed.size() - 1),
                                     "v1:@@@@"};
    for (const auto& text : malformed)
        EXPECT_EQ(box.unseal(text), std::nullopt) << text;

    // The same intact seal under another key, which sets a wrong key apart from damage: both give
    // nullopt.
    TempDir otherDir;
    std::string error;
    auto other = SecretBox::open(otherDir / "secret.key", &error, Policy::CreateIfMissingOrDamaged);
    ASSERT_TRUE(other.has_value()) << error;
    EXPECT_EQ(other->unseal(sealed), std::nullopt);
}

// The limit itself is allowed and one byte more is not. A refusal is an empty string, which
// unseal() rejects, so the second check also proves that sealing at the limit worked.
TEST_F(SecretBoxTest, OversizedSecretIsNotSealed) {
    const SecretBox box = openBox();
    EXPECT_EQ(box.seal(std::string(SecretBox::maxPlainSize + 1, 'x')), "");
    EXPECT_EQ(box.unseal(box.seal(std::string(SecretBox::maxPlainSize, 'x'))),
              std::string(SecretBox::maxPlainSize, 'x'));
}

} // namespace
