// The push service's answer to a REST send as the web server reads it: only
// a well-formed 200 with a recipient marks a message delivered.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "peers/webserver/push_sender.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (int status : {200, 400, 413, 500}) {
        const auto v = webserver::readSendReply(status, body, "p1");
        if (v == webserver::SendVerdict::Delivered &&
            (status != 200 || body.find("recipients") == std::string_view::npos))
            __builtin_trap();
    }
    return 0;
}
