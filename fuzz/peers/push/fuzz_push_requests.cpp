// Bytes from a connection, through the HTTP request parser (fed in two
// pieces, split where the first byte says) and the push API: no crash, every
// answer is a JSON object, a refused stream stays refused, and a device's
// held notifications always come back as valid JSON in sequence order.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "peers/push/push_api.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

struct World {
    peers::ManualClock clock;
    push::DeviceBook book{clock};
    push::PushApi api{book, push::ApiConfig{"app", "key"}};
    push::Registration device = *book.add();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size == 0) return 0;
    // "@ID" and "@TOKEN" stand for the registered device's id and token.
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@ID", world.device.playerId},
                                      {"@TOKEN", world.device.pushToken}})
        for (std::size_t at = bytes.find(mark); at != std::string::npos;
             at = bytes.find(mark, at + value.size()))
            bytes.replace(at, mark.size(), value);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    push::HttpRequestParser parser;
    parser.feed(bytes.substr(0, split));
    int requests = 0;
    auto drain = [&] {
        while (auto request = parser.next()) {
            require(request->path.front() == '/');
            // Every other request without credentials gets the REST key.
            if (requests++ % 2 == 0 && !request->header("authorization"))
                request->headers["authorization"] = "Key key";
            const push::ApiOutcome out = world.api.handle(*request);
            if (!out.park) require(nlohmann::json::parse(out.reply.body, nullptr, false).is_object());
        }
    };
    drain();
    parser.feed(bytes.substr(split));
    drain();
    if (parser.error()) {
        require(parser.error()->status >= 400);
        parser.feed("GET / HTTP/1.1\r\n\r\n");
        require(!parser.next());
    }
    const auto reply =
        nlohmann::json::parse(world.api.pollReply(world.device.playerId, 0).body, nullptr, false);
    require(reply.is_object());
    std::uint64_t last = 0;
    for (const auto& n : reply["notifications"]) {
        require(n["seq"].get<std::uint64_t>() > last);
        last = n["seq"].get<std::uint64_t>();
    }
    return 0;
}
