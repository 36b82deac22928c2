/*
 * Turns a password into a self-describing text and checks a password against such a text. Both
 * directions run the same derivation, so a stored hash can be checked only with the salt and
 * iteration count written beside it. The iteration limits are applied on both sides, which keeps
 * every text made here readable by the check.
 */
#include "peers/webserver/password_hash.h"

#include <array>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/crypto/base64.h"
#include "platform/text/invariant_number.h"

namespace webserver {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr int kMaxIterations = 10'000'000;

// Fills exactly kHashBytes at `out`, so the caller must provide that much room.
bool derive(std::string_view password, std::string_view salt, int iterations, unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(kHashBytes), out) == 1;
}

} // namespace

std::optional<std::string> hashPassword(std::string_view password, int iterations) {
    // A count outside 1 to 10,000,000 gives null before any random bytes are drawn.
    if (iterations < 1 || iterations > kMaxIterations) return std::nullopt;
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    const std::string saltText(reinterpret_cast<const char*>(salt.data()), salt.size());
    std::array<unsigned char, kHashBytes> hash{};
    if (!derive(password, saltText, iterations, hash.data())) return std::nullopt;
    // Base64 has no "$", so the three separators stay unambiguous when the text is split again.
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           platform::crypto::base64Encode(saltText) + "$" +
           platform::crypto::base64Encode(
               std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    std::array<std::string_view, 4> parts;
    std::size_t start = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::size_t end = stored.find('$', start);
        // The fourth part, and no earlier one, must run to the end of the text. "a$b$c" fails at k
        // = 2 and "a$b$c$d$e" at k = 3, so exactly three "$" pass.
        if ((end == std::string_view::npos) != (k == parts.size() - 1)) return false;
        parts[k] = stored.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end + 1;
    }
    if (parts[0] != kScheme) return false;
    const auto iterations = platform::text::parseIntStrict(parts[1]);
    const auto salt = platform::crypto::base64Decode(parts[2]);
    const auto expected = platform::crypto::base64Decode(parts[3]);
    // The size test must come before the comparison below, which reads kHashBytes from both
    // buffers.
    if (!iterations || *iterations < 1 || *iterations > kMaxIterations || !salt || salt->empty() ||
        !expected || expected->size() != kHashBytes)
        return false;
    std::array<unsigned char, kHashBytes> hash{};
    if (!derive(password, *salt, *iterations, hash.data())) return false;
    // Takes the same time wherever the first differing byte lies.
    return CRYPTO_memcmp(hash.data(), expected->data(), kHashBytes) == 0;
}

} // namespace webserver
