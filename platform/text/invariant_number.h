// Numbers as text in the invariant form, whatever the machine's locale:
// "." as the decimal point, no grouping, no leading "+".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// Strict integer parse: an optional "-" followed by one or more decimal digits
// and nothing else (no spaces, no "+", no decimal point), within the type's
// range. What a failed parse means is the caller's rule.
std::optional<std::int32_t> parseIntStrict(std::string_view text);
std::optional<std::int64_t> parseInt64Strict(std::string_view text);

// A finite decimal number: optional "-", digits with an optional "." part and
// an optional exponent ("1.5E+07", "2e-6"). Rejects spaces, a leading "+",
// "nan", "inf", hexadecimal forms and values outside float's range.
std::optional<float> parseFloatInvariant(std::string_view text);

// Up to 7 significant digits, "." as the decimal point, no trailing zeros:
// 7.5 -> "7.5", 3600 -> "3600", 0 -> "0", 0.1f -> "0.1". Magnitudes of 1e7 and
// above or below 1e-5 use the exponent form "1.234567E+07" / "1E-06". Negative
// zero is written "0". Non-finite values give "NaN", "Infinity" or
// "-Infinity", which parseFloatInvariant does not accept.
std::string formatFloat7(float value);

// Decimal digits with a leading "-" for negative values.
std::string formatInt(std::int64_t value);

} // namespace platform::text
