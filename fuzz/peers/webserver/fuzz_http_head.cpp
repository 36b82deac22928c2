// Request heads from outside, as the listener reads them: the end of the head
// is found, the head parsed; a parsed head has a path that starts with "/",
// a method of token characters and a length the caller can compare.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peers/webserver/http_head.h"

namespace {
void require(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = webserver::headLength(input);
    require(end <= input.size());
    int status = 0;
    const auto head = webserver::parseRequestHead(end ? input.substr(0, end) : input, &status);
    if (head) {
        require(!head->method.empty() && !head->path.empty() && head->path.front() == '/');
    } else {
        require(status == 400 || status == 501 || status == 505);
    }
    return 0;
}
