/*
 * Cuts a form body at "&" and "=" first and decodes each piece afterwards, so an escaped "%26" or
 * "%3D" stays part of a name or value. One bad pair refuses the whole body; fields keep their
 * order, and lookup is a linear scan.
 */
#include "peers/otp/url_form.h"

#include <algorithm>

#include "peers/common/percent_decoding.h"
#include "platform/text/hex.h"

namespace otp {
namespace {

// Decoded, then refused when it holds a control character.
std::optional<std::string> decode(std::string_view s) {
    auto out = peers::percentDecode(s, peers::Plus::Space);
    // Checked after decoding, so "%0A" is refused like a raw line feed. The cast keeps UTF-8 bytes
    // from 0x80 up from counting as negative, and so below 0x20, where char is signed.
    if (out && std::any_of(out->begin(), out->end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F;
        }))
        return std::nullopt;
    return out;
}

} // namespace

std::optional<FormFields> parseUrlForm(std::string_view body, std::size_t maxFields) {
    FormFields fields;
    if (body.empty()) return fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        // "a=1&" ends here too: the last "&" leaves an empty pair.
        if (pair.empty() || eq == std::string_view::npos || eq == 0) return std::nullopt;
        auto name = decode(pair.substr(0, eq));
        auto value = decode(pair.substr(eq + 1));
        if (!name || !value || name->empty() || findField(fields, *name)) return std::nullopt;
        if (fields.size() == maxFields) return std::nullopt;
        fields.emplace_back(std::move(*name), std::move(*value));
        if (end == body.size()) break;
        start = end + 1;
    }
    return fields;
}

// The pointer goes into `fields` and is good only until that vector changes.
const std::string* findField(const FormFields& fields, std::string_view name) {
    for (const auto& [n, v] : fields)
        if (n == name) return &v;
    return nullptr;
}

std::string percentEscape(std::string_view text) {
    std::string out;
    // Worst case: every byte becomes three characters.
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            platform::text::appendHexByte(out, u, platform::text::HexCase::Upper);
        }
    }
    return out;
}

} // namespace otp
