/*
 * Turns numbers into text and back with std::from_chars and std::to_chars, which ignore the
 * locale. The parsers accept a text only when it is consumed to its end, and give nullopt
 * otherwise. The float parser runs a shape check first; the float formatter rebuilds plain or
 * exponent notation from the digits of a scientific form.
 */
#include "platform/text/invariant_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace platform::text {
namespace {

template <class Int> std::optional<Int> parseIntegral(std::string_view text) {
    // from_chars already refuses "+", spaces and an empty digit run; it only
    // has to be held to the whole text.
    Int value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    // Out of range comes back as an error code, trailing characters as an early stop: for int32,
    // "2147483648" fails the first test and "12a" the second.
    if (ec != std::errc{} || ptr != last) return std::nullopt;
    return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the shape digits[.digits][(e|E)[+|-]digits] after an optional "-",
// with at least one digit in the mantissa. Keeps out what from_chars would
// otherwise also read ("inf", "nan").
bool hasDecimalShape(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    std::size_t mantissaDigits = 0;
    while (i < t.size() && isDigit(t[i]))
        ++i, ++mantissaDigits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++mantissaDigits;
    }
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and "-"
    // do not.
    if (mantissaDigits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == t.size();
}

} // namespace

std::optional<std::int32_t> parseIntStrict(std::string_view text) {
    return parseIntegral<std::int32_t>(text);
}

std::optional<std::int64_t> parseInt64Strict(std::string_view text) {
    return parseIntegral<std::int64_t>(text);
}

std::optional<float> parseFloatInvariant(std::string_view text) {
    if (!hasDecimalShape(text)) return std::nullopt;
    float value = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value, std::chars_format::general);
    // For "1e99", too large for float, from_chars sets ec and leaves value untouched; testing ec
    // keeps that initial 0 from being returned as a result.
    if (ec != std::errc{} || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string formatFloat7(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return "0";

    // Scientific form with 6 digits after the point is exactly 7 significant
    // digits, correctly rounded; the exponent already reflects any carry from
    // rounding (9999999.6 -> 1.000000e+07).
    std::array<char, 32> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 6);
    const std::string_view sci(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));

    const bool negative = sci.front() == '-';
    const std::size_t ePos = sci.find('e');
    const std::string_view mantissa = sci.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    std::string_view expText = sci.substr(ePos + 1);
    // from_chars refuses a leading "+" and would leave exponent at 0, so "+03" is cut to "03".
    if (expText.front() == '+') expText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    std::string digits; // significant digits without the point, trailing zeros removed
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The exponent after rounding decides the form: 0.00001 has -5 and stays plain, 10000000 has 7
    // and becomes "1E+07".
    if (exponent >= 7 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += formatInt(magnitude);
    } else if (exponent < 0) {
        out += "0.";
        // 0.05 has exponent -2 and the digit "5", so one zero goes between the point and the
        // digits.
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // Exponent 3 means four integer digits: 3600 has digits "36" and is padded with two zeros,
        // while 1234.5 has "12345" and is split into "1234" and "5".
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += '.';
            out.append(digits, intDigits);
        }
    }
    return out;
}

std::string formatInt(std::int64_t value) {
    // An int64 takes at most 20 characters, sign included, so 24 bytes always hold it and the
    // result needs no error check.
    std::array<char, 24> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), res.ptr);
}

} // namespace platform::text
