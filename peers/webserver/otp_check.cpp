// The client of the one-time-password service's server-to-server check
// (cpp-httplib and nlohmann/json stay in this file).
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "peers/webserver/number_verifier.h"

namespace webserver {
namespace {

// Holds only the service's origin, path and secret. Each check is one blocking POST whose reply
// goes to readVerifiedReply, and a failure of any kind counts as not verified.
class OtpCheckClient final : public NumberVerifier {
public:
    OtpCheckClient(std::string origin, std::string path, std::string secret)
        : origin_(std::move(origin)), path_(std::move(path)), secret_(std::move(secret)) {}

    bool recentlyVerified(std::string_view msisdn) const override {
        // A client made for each call keeps this const method free of shared connection state.
        httplib::Client client(origin_);
        client.set_connection_timeout(std::chrono::seconds(2));
        client.set_read_timeout(std::chrono::seconds(3));
        client.set_write_timeout(std::chrono::seconds(3));
        const nlohmann::json body = {{"secret", secret_}, {"msisdn", std::string(msisdn)}};
        auto res = client.Post(path_, body.dump(), "application/json");
        if (!res || res->status != 200) return false;
        return readVerifiedReply(res->body, msisdn);
    }

private:
    std::string origin_; // "http://HOST:PORT"
    std::string path_;   // "/…/check/verified"
    std::string secret_;
};

} // namespace

// Accepts only a reply that says true, names the very number asked about and gives an age inside
// the window. A missing field or one of another type refuses the number.
bool readVerifiedReply(std::string_view body, std::string_view msisdn) {
    if (body.size() > 4096) return false;
    // With exceptions off, malformed JSON yields a discarded value, which the object test below
    // turns away.
    const auto j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) return false;
    const auto verified = j.find("verified");
    const auto number = j.find("msisdn");
    const auto ago = j.find("secondsAgo");
    if (verified == j.end() || !verified->is_boolean() || !verified->get<bool>()) return false;
    if (number == j.end() || !number->is_string() || number->get<std::string>() != msisdn) return false;
    if (ago == j.end() || !ago->is_number_integer()) return false;
    const auto seconds = ago->get<std::int64_t>();
    // The window's end is exclusive: an age equal to kVerifiedWindow is already too old.
    return seconds >= 0 && seconds < kVerifiedWindow.count();
}

std::unique_ptr<NumberVerifier> makeOtpCheckClient(std::string serviceBase, std::string secret) {
    if (serviceBase.empty() || secret.empty()) return nullptr;
    // Split "http://HOST:PORT/prefix/" into the origin and the path.
    const auto scheme = serviceBase.find("://");
    if (scheme == std::string::npos) return nullptr;
    const auto slash = serviceBase.find('/', scheme + 3);
    std::string origin = serviceBase.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : serviceBase.substr(slash);
    if (path.back() != '/') path += '/';
    return std::make_unique<OtpCheckClient>(std::move(origin), path + "check/verified", std::move(secret));
}

} // namespace webserver
