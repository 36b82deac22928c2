/*
 * Turns a request body into a list of decoded name and value pairs, or stops at the first breach
 * and reports its kind. parseForm cuts the raw text at "&" and at the first "=", decodes both
 * sides, checks the result and only then adds it to the form, so a caller gets a whole form or
 * none.
 */
#include "peers/webserver/form.h"

#include "peers/common/percent_decoding.h"

#include <cstdint>
#include <utility>

namespace webserver {
namespace {

// Decodes one name or value; false on a bad escape or a raw control byte.
bool decodeComponent(std::string_view in, std::string& out) {
    // Only raw bytes are checked here, before decoding: "%0A" passes and becomes a line feed.
    for (char c : in)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    auto decoded = peers::percentDecode(in, peers::Plus::Space);
    if (!decoded) return false;
    out = std::move(*decoded);
    return true;
}

} // namespace

const std::string* Form::find(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f.value;
    return nullptr;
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
        // Checked before the pair is added: with a limit of 64, the 65th pair is refused.
        if (form.fields().size() >= limits.maxFields) return fail(FormError::TooManyFields);
        // Decoding comes after the split, so "%26" or "%3D" in a value stays data and does not
        // separate fields.
        if (!decodeComponent(pair.substr(0, eq), name) || !decodeComponent(pair.substr(eq + 1), value))
            return fail(FormError::Malformed);
        if (name.size() > limits.maxNameBytes) return fail(FormError::TooLarge);
        if (!platform::text::isValidUtf8(name) || !platform::text::isValidUtf8(value))
            return fail(FormError::InvalidUtf8);
        if (form.find(name)) return fail(FormError::DuplicateName);
        form.add(name, value);
        if (amp == std::string_view::npos) break;
        // For "a=1&" start becomes 4, the end of the body, and the next round refuses the empty
        // pair.
        start = amp + 1;
    }
    return form;
}

} // namespace webserver
