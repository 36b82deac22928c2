/*
 * Reads and writes registered fields as text. Each entry is a typed pointer, and std::visit picks
 * the conversion for the type it points to, so get and set work directly on the owner's variable
 * without a copy in between. A failed set returns false and leaves the field as it was.
 */
#include "engine/inspector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

// Adding a name again points it at the new field.
void Inspector::add(std::string name, FieldRef field) { fields_[std::move(name)] = field; }

bool Inspector::has(std::string_view name) const { return fields_.count(std::string(name)) > 0; }

std::string Inspector::formatFloat(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    // Seven digits hide the noise of a float widened to double: 0.1f is about 0.10000000149 and
    // prints as 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    std::string s(buf, r.ptr);
    // Negative zero gets here as "-0"; a tiny value such as -1e-10 keeps its sign and exponent.
    if (s == "-0") s = "0";
    return s;
}

std::optional<std::string> Inspector::get(std::string_view name) const {
    auto it = fields_.find(std::string(name));
    if (it == fields_.end()) return std::nullopt;
    return std::visit(
        [](auto* p) -> std::string {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, bool>)
                return *p ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>)
                return *p;
            else if constexpr (std::is_floating_point_v<T>)
                return formatFloat(static_cast<double>(*p));
            else
                return std::to_string(*p);
        },
        it->second);
}

namespace {
// The whole text must be a number in the range of T: "12x", " 12" and "+12" are refused, and so is
// 3000000000 for a 32-bit field. The result goes to out only after these checks.
template <class T> bool parseInt(std::string_view s, T& out) {
    if (s.empty()) return false;
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}
// Parsed in the field's own type, so a text too large for a float is refused
// rather than stored as infinity.
template <class T> bool parseFloat(std::string_view s, T& out) {
    if (s.empty()) return false;
    T v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}
} // namespace

bool Inspector::set(std::string_view name, std::string_view value) {
    auto it = fields_.find(std::string(name));
    if (it == fields_.end()) return false;
    return std::visit(
        [&](auto* p) -> bool {
            using T = std::remove_pointer_t<decltype(p)>;
            if constexpr (std::is_same_v<T, bool>) {
                if (value == "true" || value == "1")
                    *p = true;
                else if (value == "false" || value == "0")
                    *p = false;
                else
                    return false;
                return true;
            } else if constexpr (std::is_same_v<T, std::string>) {
                *p = std::string(value);
                return true;
            } else if constexpr (std::is_floating_point_v<T>) {
                return parseFloat(value, *p);
            } else {
                return parseInt(value, *p);
            }
        },
        it->second);
}

bool Inspector::isNumeric(std::string_view name) const {
    auto it = fields_.find(std::string(name));
    if (it == fields_.end()) return false;
    // Unknown names have already returned false, so what is neither a flag nor a text is one of
    // the four number types.
    return !std::holds_alternative<bool*>(it->second) && !std::holds_alternative<std::string*>(it->second);
}

std::vector<std::string> Inspector::names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : fields_)
        out.push_back(k);
    // The hash map has no useful order, so the names are sorted for listing.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace engine
