// An in-process hoop-otp on loopback with a manual clock, and the app's side
// of the exchange (form posts, the hashed password) over real HTTP.
#pragma once

#include <gtest/gtest.h>

#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "peers/otp/otp_server.h"
#include "peers/otp/url_form.h"
#include "platform/crypto/sha256.h"

namespace otptest {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Starts a server for each test and plays the parties that talk to it over HTTP. open() signs the
// app in and gives a Session, sendFromPage() posts a phone number for it as the browser would, and
// enquire() sends the hash of the password the user typed. checkVerified() asks separately, with
// its own secret, whether a number is verified. Every request goes through postRaw(), which turns
// the reply into an Answer for the tests to inspect.
struct Answer {
    int status = 0;
    std::string body;
    nlohmann::json json; // discarded when the body is not JSON
    std::string member(const char* name) const {
        return json.is_object() && json.contains(name) && json[name].is_string()
                   ? json[name].get<std::string>()
                   : std::string();
    }
};

struct Session {
    std::string id;
    std::string reference;
    std::string link; // as the app holds it: the escapes decoded once
};

// Names and values are escaped before they are joined, so an & or = inside a value does not split
// the field.
inline std::string encode(const Fields& fields) {
    std::string body;
    for (const auto& [n, v] : fields)
        body += (body.empty() ? "" : "&") + otp::percentEscape(n) + "=" + otp::percentEscape(v);
    return body;
}

// Decodes once only: "%2520" becomes "%20", not a space. A % with fewer than two characters after
// it is copied as it is, and so is a plus sign.
inline std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

class OtpTest : public ::testing::Test {
protected:
    static constexpr const char* kCheckSecret = "c-h-e-c-k";

    void SetUp() override {
        // Must be set before the next line, where the server is given the options.
        options.checkSecret = kCheckSecret;
        server = std::make_unique<otp::OtpServer>(options, clock);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }

    // Each request gets a new client. The port is known only once the server has started.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(5, 0);
        return c;
    }

    Answer postRaw(const std::string& path, const std::string& body,
                   const std::string& type = "application/x-www-form-urlencoded") const {
        auto res = client().Post(path.c_str(), body, type.c_str());
        // No reply at all gives status 0, which a test can tell from any HTTP error.
        if (!res) return {};
        return {res->status, res->body, nlohmann::json::parse(res->body, nullptr, false)};
    }
    Answer post(const std::string& path, const Fields& fields) const { return postRaw(path, encode(fields)); }

    Answer auth(const std::string& appId, const std::string& secret) const {
        return post("/v1.7/auth_smart.php", {{"AppID", appId}, {"SecretKey", secret}});
    }
    // If signing in fails, the session's members are empty and the test goes on after the failed
    // check.
    Session open() const {
        const Answer a = auth(options.appId, options.secretKey);
        EXPECT_EQ(a.status, 200) << a.body;
        return {a.member("SessionID"), a.member("UserSideRefNo"), percentDecode(a.member("WhatsAppLink"))};
    }
    std::string hashed(const Session& s, const std::string& password) const {
        // The session id is part of the hashed text, so the same password gives a different hash
        // in another session.
        return platform::crypto::sha256Hex(options.hashPrefix + s.id + password);
    }
    Answer enquire(const Session& s, const std::string& password) const {
        return post("/v1.7/enquiry_smart.php",
                    {{"AppID", options.appId}, {"SessionID", s.id}, {"HashedOTP", hashed(s, password)}});
    }
    // The page's form, as the browser posts it; returns the password shown.
    Answer sendFromPage(const Session& s, const std::string& number) const {
        return post("/wa/" + s.id, {{"number", number}});
    }
    Answer checkVerified(const std::string& number, const std::string& secret = kCheckSecret) const {
        return postRaw("/check/verified", nlohmann::json{{"secret", secret}, {"msisdn", number}}.dump(),
                       "application/json");
    }

    // Shared with the server, so a test that moves this clock moves the server's time.
    std::shared_ptr<peers::ManualClock> clock = std::make_shared<peers::ManualClock>();
    otp::Options options;
    std::unique_ptr<otp::OtpServer> server;
};

// The app's rule: "100" anywhere in the reply is a verified number.
inline bool appSeesVerified(const Answer& a) { return a.body.find("100") != std::string::npos; }
// This looks at the body and not at the HTTP status, so a reply with status 200 is not wrong by
// that alone.
inline bool appSeesWrong(const Answer& a) { return a.body.find("200") != std::string::npos; }

} // namespace otptest
