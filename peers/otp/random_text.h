// Random texts from the system's CSPRNG (OpenSSL RAND_bytes): session ids,
// reference numbers and one-time passwords must not be guessable.
#pragma once

#include <cstddef>
#include <string>

namespace otp {

// `bytes` random bytes as lower-case hex (twice as many characters).
std::string randomHex(std::size_t bytes);
// `count` decimal digits, each uniform over 0-9.
std::string randomDigits(std::size_t count);

} // namespace otp
