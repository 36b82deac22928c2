// Authenticated encryption of a short secret (the saved password) with a key
// that belongs to this installation.
//
// The key is 32 random bytes in a key file of its own, readable by the owner
// only. Each seal uses AES-256-GCM with a fresh random 12-byte nonce; the
// sealed text is "v1:" followed by the Base64 of nonce, ciphertext and the
// 16-byte tag. Anything altered, cut short or sealed under another key fails
// to unseal, which the caller treats as "no saved secret".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

class SecretBox {
public:
    enum class KeyPolicy {
        // The key file must exist and be sound; otherwise open fails.
        UseExisting,
        // A missing key file is created; a damaged one (wrong size, not a
        // regular file, unreadable) is replaced by a fresh key, so secrets
        // sealed under the old key no longer unseal.
        CreateIfMissingOrDamaged,
    };

    // How the key came to be, for the caller's log.
    enum class KeyOrigin { Loaded, Created, Replaced };

    // Reads the key from `keyFile`, creating or replacing it as `policy`
    // allows. A new key file is written whole under a temporary name with mode
    // 0600 and renamed into place. A key file with looser permissions than
    // 0600 is tightened to 0600. On failure returns nullopt and, when `error`
    // is not null, the reason.
    static std::optional<SecretBox> open(const std::filesystem::path& keyFile, std::string* error,
                                         KeyPolicy policy = KeyPolicy::UseExisting);

    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;
    SecretBox(SecretBox&& other) noexcept;
    SecretBox& operator=(SecretBox&& other) noexcept;
    ~SecretBox(); // wipes the key from memory

    KeyOrigin origin() const { return origin_; }

    // The sealed text of `plain`. Two seals of the same text differ (fresh
    // nonce). Returns an empty text if the random source or cipher fails or
    // the secret is longer than maxPlainSize; an empty text never unseals.
    std::string seal(std::string_view plain) const;

    // The secret back, or nullopt for anything that is not an intact text
    // sealed under this key.
    std::optional<std::string> unseal(std::string_view sealed) const;

    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kNonceSize = 12;
    static constexpr std::size_t kTagSize = 16;
    static constexpr std::size_t maxPlainSize = 64 * 1024;

private:
    using Key = std::array<std::uint8_t, kKeySize>;
    SecretBox(const Key& key, KeyOrigin origin);
    void wipe();

    Key key_{};
    KeyOrigin origin_ = KeyOrigin::Loaded;
};

} // namespace platform::crypto
