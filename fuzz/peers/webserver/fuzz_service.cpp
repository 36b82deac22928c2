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
#include "peers/webserver/social_check.h"

namespace {

constexpr const char* kKey = "fuzzKey01";

// The social platform's word on a token pair: one pair is alice's (the
// seeds use it), every other one is refused.
struct OnePairPlatform final : webserver::SocialAccounts {
    std::optional<webserver::SocialUser> verify(std::string_view token,
                                                std::string_view secret) const override {
        if (token != "tok" || secret != "sec") return std::nullopt;
        return webserver::SocialUser{"1001", "alice_hoops", "a@example.com", "Japan",
                                     "http://127.0.0.1:9/p.png"};
    }
};

webserver::Backend backendOf(webserver::Store& store, const webserver::Clock& clock,
                             const webserver::Seed& seed, const webserver::CountryTable& countries,
                             const webserver::SocialAccounts& social) {
    webserver::Backend b{store, clock, seed, countries, 1};
    b.social = &social;
    return b;
}

struct World {
    std::unique_ptr<webserver::Store> store = webserver::Store::open(":memory:", nullptr);
    webserver::ManualClock clock{1798029296};
    webserver::Seed seed;
    webserver::CountryTable countries;
    OnePairPlatform platform;
    webserver::Service service{backendOf(*store, clock, seed, countries, platform), kKey,
                               webserver::FormLimits{},
                               /*legacyClients=*/true};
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
    } else if (script == webserver::kTwitterPictureScript && out.status == 200) {
        // The picture helper's answer is the address alone, as plain text.
        require(out.body.rfind("http", 0) == 0);
    } else {
        require(out.status >= 400);
        for (const char* marker : {"_OK", "CREATERECORD", "UPDATERECORD", "LOGOUT", "POST", "GETRECORD"})
            require(out.body.find(marker) == std::string::npos);
    }
    return 0;
}
