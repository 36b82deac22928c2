#include "platform/crypto/sha256.h"

#include "platform/text/hex.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace platform::crypto {
namespace {

struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// This thread's digest context, made on first use: a hash in a frame then
// costs no allocation.
EVP_MD_CTX* threadContext() {
    thread_local const std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    return ctx.get();
}

// The algorithm, fetched once for the process rather than at every digest.
const EVP_MD* sha256Algorithm() {
    static const EVP_MD* md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

} // namespace

bool sha256HexInto(std::string_view bytes, std::span<char, kSha256HexDigits> out) {
    EVP_MD_CTX* ctx = threadContext();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx, sha256Algorithm(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx, bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx, digest.data(), &length) != 1 || length * 2 != kSha256HexDigits) {
        return false;
    }
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = text::hexDigit(digest[i] >> 4);
        out[2 * i + 1] = text::hexDigit(digest[i]);
    }
    return true;
}

std::string sha256Hex(std::string_view bytes) {
    std::string out(kSha256HexDigits, '\0');
    if (!sha256HexInto(bytes, std::span<char, kSha256HexDigits>(out.data(), kSha256HexDigits))) return {};
    return out;
}

} // namespace platform::crypto
