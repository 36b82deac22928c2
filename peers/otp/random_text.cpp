/*
 * Draws bytes from OpenSSL and turns them into hex or decimal text. Both functions go through
 * fill(), which throws when no random bytes can be had.
 */
#include "peers/otp/random_text.h"

#include <openssl/rand.h>
#include <stdexcept>
#include <vector>

namespace otp {
namespace {

void fill(unsigned char* out, std::size_t n) {
    // Without entropy there is no safe session to hand out.
    if (RAND_bytes(out, static_cast<int>(n)) != 1)
        throw std::runtime_error("no random bytes from the system");
}

} // namespace

std::string randomHex(std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::vector<unsigned char> raw(bytes);
    fill(raw.data(), raw.size());
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        // High half first: 0x3f gives "3f".
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::string randomDigits(std::size_t count) {
    std::string out;
    out.reserve(count);
    unsigned char b = 0;
    while (out.size() < count) {
        fill(&b, 1);
        // Bytes 250 to 255 would give 0 to 5 one chance more than 6 to 9, so another byte is
        // drawn.
        if (b >= 250) continue; // 250 = 25 * 10: keeps every digit equally likely
        out += static_cast<char>('0' + b % 10);
    }
    return out;
}

} // namespace otp
