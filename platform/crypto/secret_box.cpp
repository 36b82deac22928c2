/*
 * Keeps a random key in a file and uses it to seal short texts with AES-256-GCM and open them
 * again. SecretBox::open obtains the key: readKeyFile sorts the result into outcomes, and these
 * together with the policy decide whether to load, generate or give up. After that, seal and
 * unseal only read the key held in the object. They share one layout, the prefix followed by
 * Base64 of nonce, ciphertext and tag, so a change to one needs the same change in the other. The
 * key moves with the box and is wiped from the one left behind.
 */
#include "platform/crypto/secret_box.h"

#include "platform/crypto/base64.h"
#include "platform/store/atomic_file.h"
#include "platform/store/regular_file.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::crypto {
namespace {

// Checked before anything is decoded, so a text in another format is turned away early.
constexpr std::string_view kPrefix = "v1:";
// Binds every sealed text to this use and format version.
constexpr std::string_view kAssociatedData = "hoop secret box v1";

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// The split between Damaged and Failed matters: open may replace a Damaged key file under the
// creating policy, but Failed stops it under either policy.
enum class ReadOutcome { Ok, Missing, Damaged, Failed };

struct KeyRead {
    ReadOutcome outcome = ReadOutcome::Failed;
    std::string reason;
};

// Reads exactly kKeySize bytes from the key file into `key`, tightening its
// permissions to 0600 on the way.
KeyRead readKeyFile(const std::filesystem::path& path, std::array<std::uint8_t, SecretBox::kKeySize>& key) {
    // O_NOFOLLOW makes the system's open refuse a symbolic link as the last part of the path.
    const store::OpenedFile file = store::openRegularFile(path, O_NOFOLLOW);
    switch (file.status) {
    case store::OpenStatus::Missing: return {ReadOutcome::Missing, "no key file " + path.string()};
    case store::OpenStatus::NotRegular:
        return {ReadOutcome::Damaged, "key file " + path.string() + " is not a regular file"};
    case store::OpenStatus::Failed:
        return {ReadOutcome::Damaged, "cannot " + std::string(file.step) + " key file " + path.string() +
                                          ": " + std::strerror(file.errorNumber)};
    case store::OpenStatus::Opened: break;
    }
    const platform::UniqueFd& fd = file.fd;
    const struct stat& st = file.info;
    // Tests the group and other bits: 0644 & 0077 is 0044, so the mode is tightened, while 0400 is
    // left alone. Working on the descriptor changes the very file that is read. An error here is
    // Failed, not Damaged, so a key that may be intact is not overwritten.
    if ((st.st_mode & 0077) != 0 && ::fchmod(fd.get(), 0600) != 0) {
        return {ReadOutcome::Failed,
                "cannot restrict key file " + path.string() + " to its owner: " + std::strerror(errno)};
    }
    // Checked before reading because the loop below stops at 32 bytes and would not notice a
    // longer file.
    if (st.st_size != static_cast<off_t>(SecretBox::kKeySize)) {
        return {ReadOutcome::Damaged, "key file " + path.string() + " has " + std::to_string(st.st_size) +
                                          " bytes instead of " + std::to_string(SecretBox::kKeySize)};
    }
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd.get(), key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file ended early although its size was right. The part already read is
        // wiped before reporting.
        if (n <= 0) {
            OPENSSL_cleanse(key.data(), key.size());
            return {ReadOutcome::Damaged, "cannot read key file " + path.string()};
        }
        got += static_cast<std::size_t>(n);
    }
    return {ReadOutcome::Ok, {}};
}

} // namespace

std::optional<SecretBox> SecretBox::open(const std::filesystem::path& keyFile, std::string* error,
                                         KeyPolicy policy) {
    Key key{};
    const KeyRead read = readKeyFile(keyFile, key);
    if (read.outcome == ReadOutcome::Ok) return SecretBox(key, KeyOrigin::Loaded);
    // Under UseExisting a missing or damaged file is an error too, and nothing is written.
    if (read.outcome == ReadOutcome::Failed || policy == KeyPolicy::UseExisting) {
        setError(error, read.reason);
        return std::nullopt;
    }

    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        setError(error, "no random bytes for a new key");
        return std::nullopt;
    }
    std::string writeError;
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    // The key is stored before a box is handed out; otherwise texts sealed with it could not be
    // opened after a restart.
    if (!store::writeFileAtomically(keyFile, bytes, 0600, &writeError)) {
        OPENSSL_cleanse(key.data(), key.size());
        setError(error, "cannot write key file: " + writeError);
        return std::nullopt;
    }
    // Only Missing and Damaged reach this point, so anything other than Missing means an existing
    // file was replaced.
    SecretBox box(key, read.outcome == ReadOutcome::Missing ? KeyOrigin::Created : KeyOrigin::Replaced);
    // The box holds its own copy by now, so the local one can go.
    OPENSSL_cleanse(key.data(), key.size());
    return box;
}

SecretBox::SecretBox(const Key& key, KeyOrigin origin) : key_(key), origin_(origin) {}

// Moving an array copies its bytes, so the source is wiped explicitly. A moved-from box must be
// given a new key by assignment before it seals or unseals again.
SecretBox::SecretBox(SecretBox&& other) noexcept : key_(other.key_), origin_(other.origin_) { other.wipe(); }

SecretBox& SecretBox::operator=(SecretBox&& other) noexcept {
    // Without this test, self-assignment would wipe the box's only key.
    if (this != &other) {
        key_ = other.key_;
        origin_ = other.origin_;
        other.wipe();
    }
    return *this;
}

SecretBox::~SecretBox() { wipe(); }

// OPENSSL_cleanse is used because a plain memset on memory about to die may be optimised away.
void SecretBox::wipe() { OPENSSL_cleanse(key_.data(), key_.size()); }

std::string SecretBox::seal(std::string_view plain) const {
    // The limit also keeps the size within the int that the cipher calls take.
    if (plain.size() > maxPlainSize) return {};
    // One buffer holds nonce, ciphertext and tag in that order, and GCM ciphertext is as long as
    // its input. A 5-byte secret takes 12 + 5 + 16 = 33 bytes, which is 44 Base64 characters, or
    // 47 with the prefix.
    std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
    unsigned char* nonce = out.data();
    unsigned char* cipherText = out.data() + kNonceSize;
    unsigned char* tag = cipherText + plain.size();
    // GCM breaks down if a nonce repeats under the same key, so a failed random source must end
    // the seal.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return {};

    const CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int finalLen = 0;
    // The order is fixed: cipher, nonce length, then key and nonce. The update with a null output
    // feeds the associated data, which is authenticated but not stored, and must precede the text.
    // The tag exists only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                          reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                          static_cast<int>(kAssociatedData.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipherText, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipherText + len, &finalLen) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1) {
        return {};
    }
    return std::string(kPrefix) +
           base64Encode(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}

std::optional<std::string> SecretBox::unseal(std::string_view sealed) const {
    if (sealed.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::optional<std::string> raw = base64Decode(sealed.substr(kPrefix.size()));
    // At least 28 bytes are needed, the size of a sealed empty secret, so the subtraction below
    // cannot wrap. The upper bound mirrors the limit in seal.
    if (!raw || raw->size() < kNonceSize + kTagSize || raw->size() > kNonceSize + maxPlainSize + kTagSize) {
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
    const std::size_t cipherSize = raw->size() - kNonceSize - kTagSize;
    const unsigned char* nonce = bytes;
    const unsigned char* cipherText = bytes + kNonceSize;
    // OpenSSL takes the expected tag through a non-const pointer.
    std::array<unsigned char, kTagSize> tag{};
    std::memcpy(tag.data(), cipherText + cipherSize, kTagSize);

    std::string plain(cipherSize, '\0');
    auto* plainOut = reinterpret_cast<unsigned char*>(plain.data());
    const CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int finalLen = 0;
    // Mirrors the sequence in seal with the same associated data. The expected tag has to be set
    // before the final step, which compares it; until that succeeds the decrypted bytes are
    // unverified.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                          reinterpret_cast<const unsigned char*>(kAssociatedData.data()),
                          static_cast<int>(kAssociatedData.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plainOut, &len, cipherText, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), plainOut + len, &finalLen) != 1) {
        // The buffer may already hold decrypted text when the tag check fails, so it is wiped
        // rather than just released.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace platform::crypto
