// Request heads from outside through the peers' shared head reader, with the
// push service's rules and the web server's: a complete head has a method, a
// target that starts with "/" and a length within the input and its body
// limit; a refusal has one of the statuses the reader answers with; a prefix
// (split where the first byte says) that reads as complete reads the same as
// the whole input.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peers/common/http_request_head.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// hoop-push: an 8 KiB head and 64 fields answered 431, origin-form targets
// only; hoop-webserver: a 16 KiB head answered 400, fields bounded by the head
// alone, absolute-form targets taken too.
const peers::HttpHeadRules kRules[] = {{8 * 1024, 64, 64 * 1024, 431, false},
                                       {16 * 1024, 0, 64 * 1024, 400, true}};

void check(std::string_view input, std::size_t split, const peers::HttpHeadRules& rules) {
    using Outcome = peers::HttpHeadRead::Outcome;
    const peers::HttpHeadRead read = peers::readHttpRequestHead(input, rules);
    if (read.outcome == Outcome::Complete) {
        require(!read.head.method.empty() && !read.head.target.empty() && read.head.target.front() == '/');
        require(read.length <= input.size() && read.head.contentLength <= rules.maxBodyBytes);
        require(read.head.path().size() + (read.head.query().empty() ? 0 : read.head.query().size() + 1) <=
                read.head.target.size());
    } else if (read.outcome == Outcome::Refused) {
        const int s = read.status;
        require(s == 400 || s == 413 || s == rules.tooLargeStatus || s == 501 || s == 505);
        require(!read.message.empty());
    }
    const peers::HttpHeadRead prefix = peers::readHttpRequestHead(input.substr(0, split), rules);
    if (prefix.outcome == Outcome::Complete) {
        require(read.outcome == Outcome::Complete && read.length == prefix.length);
        require(read.head.target == prefix.head.target && read.head.fields == prefix.head.fields);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    for (const auto& rules : kRules)
        check(input, split, rules);
    return 0;
}
