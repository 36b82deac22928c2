// Reading the web server's text replies: marker words found anywhere in the
// body, and the "GResult" records of its XML document, each a list of
// "Pxy0", "Pxy1", ... values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Plain, case-sensitive substring test on the whole body.
bool hasMarker(std::string_view body, std::string_view marker);

// One "GResult" record: the text of each "PxyN" child by index N. A child
// that is absent reads as empty text.
class ReplyRecord {
public:
    const std::string& text(size_t index) const;
    // The child as a strict decimal integer (an optional "-" and digits only).
    std::optional<int32_t> integer(size_t index) const;
    std::optional<int64_t> integer64(size_t index) const;
    size_t size() const { return values_.size(); }

    void set(size_t index, std::string value);

private:
    std::vector<std::string> values_;
    std::vector<bool> present_;
};

struct ReplyRecords {
    std::vector<ReplyRecord> records; // in document order, up to the first bad one
    std::string problem;              // why reading stopped early; empty when it did not
};

// Reads the records of a reply. `integerChildren` names the children the
// caller reads as integers: a record where one of them is not a strict
// decimal integer ends the reading, and it and every later record are
// dropped (`problem` says which). A body that is not an XML document has no
// records (and a problem).
ReplyRecords readRecords(std::string_view body, const std::vector<size_t>& integerChildren = {});

} // namespace server
