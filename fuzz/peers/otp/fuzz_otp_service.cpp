// Request bodies from outside, through the service's form reader, field
// handling, page and JSON check: any bytes are answered without a crash,
// every JSON reply parses as an object, no password check without the
// password ever reads as verified ("100"), and no page carries markup that
// came from the input. The first byte picks the script.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "peers/otp/otp_service.h"
#include "peers/otp/url_form.h"

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

struct World {
    peers::ManualClock clock;
    otp::SessionBook sessions{clock, "Rk4MvcHn8WyE"};
    otp::Service service{sessions, {"7-5186-0342-8817-465", "Lq7HmV2cTe9NwB4s", "Rk4MvcHn8WyE", "cs"}};
    std::string sessionId;
    World() {
        sessionId = sessions.open()->id;
        sessions.send(sessionId, "60123456789");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    otp::Request request{"POST", {}, "application/x-www-form-urlencoded", body};
    switch (data[0] % 5) {
    case 0: request.path = "/v1.7/auth_smart.php"; break;
    case 1: request.path = "/v1.7/enquiry_smart.php"; break;
    case 2:
        request.path = "/check/verified";
        request.contentType = "application/json";
        break;
    case 3: request.path = "/wa/" + world.sessionId; break;
    default: request.method = "GET"; request.path = "/wa/" + body;
    }
    // The form reader on its own: whatever it accepts has non-empty names.
    if (const auto form = otp::parseUrlForm(body))
        for (const auto& [name, value] : *form)
            require(!name.empty());

    const otp::Reply reply = world.service.handle(request);
    if (reply.contentType == "application/json") {
        const auto json = nlohmann::json::parse(reply.body, nullptr, false);
        require(json.is_object());
        if (data[0] % 5 == 1) require(reply.body.find("100") == std::string::npos);
    } else {
        require(reply.body.find("<script") == std::string::npos &&
                reply.body.find("<img") == std::string::npos);
    }
    return 0;
}
