#include "server/reply_reader.h"

#include <algorithm>

#include <pugixml.hpp>

#include "platform/text/invariant_number.h"

namespace server {

namespace {

// "Pxy" followed by a decimal index without a sign or leading zeros.
std::optional<size_t> pxyIndex(std::string_view name) {
    if (name.size() < 4 || name.substr(0, 3) != "Pxy") return std::nullopt;
    auto digits = name.substr(3);
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    size_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    return n;
}

const std::string kEmpty;

} // namespace

bool hasMarker(std::string_view body, std::string_view marker) {
    return !marker.empty() && body.find(marker) != std::string_view::npos;
}

const std::string& ReplyRecord::text(size_t index) const {
    return index < values_.size() ? values_[index] : kEmpty;
}

std::optional<int32_t> ReplyRecord::integer(size_t index) const {
    return platform::text::parseIntStrict(text(index));
}

std::optional<int64_t> ReplyRecord::integer64(size_t index) const {
    return platform::text::parseInt64Strict(text(index));
}

void ReplyRecord::set(size_t index, std::string value) {
    if (index >= values_.size()) {
        // Records have a handful of children, met in order: room for eight
        // at the first one saves a growth step at each further child.
        constexpr size_t kTypicalChildren = 8;
        if (values_.capacity() <= index) {
            values_.reserve(std::max(index + 1, kTypicalChildren));
            present_.reserve(std::max(index + 1, kTypicalChildren));
        }
        values_.resize(index + 1);
        present_.resize(index + 1, false);
    }
    if (present_[index]) return; // the first child of a name counts
    present_[index] = true;
    values_[index] = std::move(value);
}

ReplyRecords readRecords(std::string_view body, const std::vector<size_t>& integerChildren) {
    ReplyRecords out;
    pugi::xml_document doc;
    // Read as a fragment, so that marker text may stand before or after the
    // root element. Only the predefined entities are expanded.
    auto result = doc.load_buffer(body.data(), body.size(), pugi::parse_default | pugi::parse_fragment);
    if (!result) {
        out.problem = std::string("reply is not an XML document: ") + result.description();
        return out;
    }
    pugi::xml_node root;
    for (auto n : doc.children())
        if (n.type() == pugi::node_element) {
            root = n;
            break;
        }
    if (!root) return out;
    for (auto rec : root.children("GResult")) {
        ReplyRecord r;
        for (auto child : rec.children()) {
            if (child.type() != pugi::node_element) continue;
            if (auto i = pxyIndex(child.name())) r.set(*i, child.text().get());
        }
        for (size_t i : integerChildren)
            if (!r.integer(i)) {
                out.problem = "record " + std::to_string(out.records.size()) + ": Pxy" + std::to_string(i) +
                              " is not an integer (\"" + r.text(i).substr(0, 40) + "\")";
                return out;
            }
        out.records.push_back(std::move(r));
    }
    return out;
}

} // namespace server
