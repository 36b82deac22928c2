/*
 * Brings Bluetooth UUIDs to one comparable form, either as a new string or, for comparison,
 * through a view that computes each character on demand and so allocates nothing. Both routes must
 * apply the same expansion and case folding, or sameUuid would disagree with comparing
 * canonicalUuid results.
 */
#include "platform/ble/uuid.h"

namespace ble {

std::string canonicalUuid(std::string_view uuid) {
    std::string out;
    // Length alone selects the short form: "FEE9" becomes "0000fee9-0000-1000-8000-00805f9b34fb".
    // Other lengths are only lower-cased, and nothing checks for hex digits.
    if (uuid.size() == 4) {
        out = "0000";
        out += uuid;
        out += "-0000-1000-8000-00805f9b34fb";
    } else {
        out = uuid;
    }
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {

constexpr std::string_view kBaseSuffix = "-0000-1000-8000-00805f9b34fb";

// The canonical form of a UUID, read character by character without building it.
struct CanonicalView {
    std::string_view uuid;
    bool shortForm() const { return uuid.size() == 4; }
    size_t size() const { return shortForm() ? 8 + kBaseSuffix.size() : uuid.size(); }
    // Needs i < size(). For a short form, indexes 0-3 are zeros, 4-7 come from the input and 8-35
    // from the suffix.
    char at(size_t i) const {
        char c = 0;
        if (!shortForm())
            c = uuid[i];
        else if (i < 4)
            c = '0';
        else if (i < 8)
            c = uuid[i - 4];
        else
            c = kBaseSuffix[i - 8];
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
};

} // namespace

bool sameUuid(std::string_view a, std::string_view b) {
    const CanonicalView x{a}, y{b};
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (x.at(i) != y.at(i)) return false;
    return true;
}

} // namespace ble
