// The body of a successful reply: an XML document whose root holds the
// marker word and one "GResult" element per record, each with the children
// "Pxy0", "Pxy1", ... in order.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <VNResult><Marker>GETRECORD_OK</Marker><GResult><Pxy0>...</Pxy0>...</GResult></VNResult>
//
// The app finds the marker by a substring test and then reads the records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webserver {

class Record {
public:
    Record& text(std::string_view value) {
        values_.emplace_back(value);
        return *this;
    }
    Record& number(std::int64_t value) {
        values_.push_back(std::to_string(value));
        return *this;
    }
    const std::vector<std::string>& values() const { return values_; }

private:
    std::vector<std::string> values_;
};

struct Reply {
    std::string marker;
    std::vector<Record> records;
    Reply& add(Record r) {
        records.push_back(std::move(r));
        return *this;
    }
};

std::string renderReply(const Reply& reply);

// Text content safe for XML 1.0: "&", "<", ">", quotes escaped; characters
// XML cannot carry (control characters other than tab, line feed and carriage
// return, U+FFFE, U+FFFF) and invalid UTF-8 bytes become U+FFFD.
std::string xmlEscape(std::string_view text);

} // namespace webserver
