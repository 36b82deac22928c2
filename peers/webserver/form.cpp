#include "peers/webserver/form.h"

#include <cstdint>

namespace webserver {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one name or value; false on a bad escape or a raw control byte.
bool decodeComponent(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            if (i + 2 >= in.size()) return false;
            const int hi = hexValue(in[i + 1]);
            const int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        } else {
            out += c;
        }
    }
    return true;
}

} // namespace

const std::string* Form::find(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f.value;
    return nullptr;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        i += len;
    }
    return true;
}

std::optional<Form> parseForm(std::string_view body, const FormLimits& limits, FormError* error) {
    auto fail = [&](FormError e) -> std::optional<Form> {
        if (error) *error = e;
        return std::nullopt;
    };
    if (error) *error = FormError::None;
    if (body.size() > limits.maxBytes) return fail(FormError::TooLarge);
    Form form;
    if (body.empty()) return form;

    std::size_t start = 0;
    std::string name;
    std::string value;
    while (true) {
        const std::size_t amp = body.find('&', start);
        const std::string_view pair =
            body.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        const std::size_t eq = pair.find('=');
        if (pair.empty() || eq == std::string_view::npos || eq == 0) return fail(FormError::Malformed);
        if (form.fields().size() >= limits.maxFields) return fail(FormError::TooManyFields);
        if (!decodeComponent(pair.substr(0, eq), name) || !decodeComponent(pair.substr(eq + 1), value))
            return fail(FormError::Malformed);
        if (name.size() > limits.maxNameBytes) return fail(FormError::TooLarge);
        if (!isValidUtf8(name) || !isValidUtf8(value)) return fail(FormError::InvalidUtf8);
        if (form.find(name)) return fail(FormError::DuplicateName);
        form.add(name, value);
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return form;
}

} // namespace webserver
