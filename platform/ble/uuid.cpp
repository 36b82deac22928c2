#include "platform/ble/uuid.h"

namespace ble {

std::string canonicalUuid(std::string_view uuid) {
    std::string out;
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

bool sameUuid(std::string_view a, std::string_view b) { return canonicalUuid(a) == canonicalUuid(b); }

} // namespace ble
