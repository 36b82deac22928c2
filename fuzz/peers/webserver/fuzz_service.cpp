// Whole requests from outside: "SCRIPT\nBODY". The harness signs each body
// that parses as a form (as a client holding the key would), so every
// handler runs on arbitrary field values against a real in-memory database.
// A damaged script name picks a script by its bytes. A success must be a
// well-formed reply document; a refusal must carry no marker word. Requests
// without a session token are served (legacy clients), so the handlers of a
// player's own data run too.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "peers/webserver/request_hash.h"
#include "peers/webserver/service.h"

namespace {

constexpr const char* kKey = "fuzzKey01";

struct World {
    std::unique_ptr<webserver::Store> store = webserver::Store::open(":memory:", nullptr);
    webserver::ManualClock clock{1798029296};
    webserver::Seed seed;
    webserver::CountryTable countries;
    webserver::Service service{webserver::Backend{*store, clock, seed, countries, 1}, kKey,
                               webserver::FormLimits{}, /*legacyClients=*/true};
    std::vector<std::string> names = service.scripts().names();
    World() {
        countries.add({"Japan", "JP"});
        // The id the seeds use, so the handlers reach the database.
        webserver::Profile p;
        p.username = "fuzzer";
        p.passwordHash = "x";
        store->createAccount("0123456789abcdef", p, 0);
    }
};

void require(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    std::string_view script = input.substr(0, nl);
    // A damaged name still picks a script, so mutations mostly test bodies.
    if (!world.service.scripts().find(script)) {
        std::size_t sum = 0;
        for (unsigned char c : script)
            sum += c;
        script = world.names[sum % world.names.size()];
    }
    std::string body(nl == std::string_view::npos ? std::string_view() : input.substr(nl + 1));

    if (const auto* s = world.service.scripts().find(script)) {
        const auto form = webserver::parseForm(body, webserver::FormLimits{});
        if (form && !form->find("hash")) {
            std::vector<std::string_view> values;
            for (const char* f : s->hashOf)
                if (const auto* v = form->find(f)) values.push_back(*v);
            body += (body.empty() ? "hash=" : "&hash=") + webserver::requestHash(values, kKey);
        }
    }
    world.clock.advance(1);
    const webserver::Outcome out = world.service.handleScript(script, body);
    if (out.success) {
        require(out.status == 200);
        pugi::xml_document doc;
        require(static_cast<bool>(doc.load_string(out.body.c_str())));
        require(!std::string(doc.document_element().child("Marker").text().get()).empty());
    } else {
        require(out.status >= 400);
        for (const char* marker : {"_OK", "CREATERECORD", "UPDATERECORD", "LOGOUT", "POST", "GETRECORD"})
            require(out.body.find(marker) == std::string::npos);
    }
    return 0;
}
