// Feeds arbitrary requests to the social stand-in's request handling, and
// arbitrary bytes to its accounts-file reader. The input is split at NUL
// bytes into method, path, query, authorization, content type and body.
// Besides not crashing: every reply has a status from 200 to 599, and
// whatever came before, a new sign-in still opens as waiting.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "peers/social/social_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    (void)social::AccountBook::parse(text, &error);

    std::vector<std::string> parts(6);
    size_t at = 0;
    for (char c : text) {
        if (c == '\0' && at < 5)
            ++at;
        else
            parts[at] += c;
    }
    static social::Service service(social::AccountBook::builtIn(), nullptr, {});
    service.setPublicBase("http://127.0.0.1:1/");
    const social::Reply r = service.handle({parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]});
    if (r.status < 200 || r.status > 599) std::abort();
    const social::Reply open = service.handle({"POST", "/api/signin", "", "", "", ""});
    if (open.status == 200) {
        const size_t at = open.body.find("\"state\":\"");
        if (at == std::string::npos) std::abort();
        const std::string state = open.body.substr(at + 9, 32);
        const social::Reply asked = service.handle({"GET", "/api/signin/" + state, "", "", "", ""});
        if (asked.body != "{\"status\":\"waiting\"}") std::abort();
    } else if (open.status != 503) {
        std::abort();
    }
    return 0;
}
