// Test side of the web server: an in-process WebServer on loopback with a
// manual clock, and a small HTTP client that signs forms the way the app does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "peers/webserver/clock.h"
#include "peers/webserver/server_time.h"
#include "peers/webserver/web_server.h"

namespace webtest {

using Fields = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kKey = "vN7hq2Ks9";
inline constexpr const char* kProd = "app_db/vornet/";
inline constexpr const char* kDev = "Vornet2020/API/php_aws/";

// A reply as the app reads it.
struct Answer {
    int status = 0;
    std::string body;
    bool xml = false;                              // parsed as an XML document
    std::vector<std::vector<std::string>> records; // "Pxy" values of each "GResult"
    bool has(const std::string& marker) const { return body.find(marker) != std::string::npos; }
    const std::string& at(std::size_t record, std::size_t index) const {
        return records.at(record).at(index);
    }
    std::int64_t num(std::size_t record, std::size_t index) const { return std::stoll(at(record, index)); }
};

// Every marker word the server can send; error texts contain none of them.
const std::vector<std::string>& allMarkers();

std::string appHash(const std::vector<std::string>& values, const std::string& key = kKey);
std::string base64(const std::string& s);

// Posts a raw body to the root + base + script.
Answer postRaw(const std::string& root, const std::string& path, const std::string& body,
               const std::string& contentType = "application/x-www-form-urlencoded");
std::string encodeForm(const Fields& fields);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

class WebServerTest : public ::testing::Test {
protected:
    // 2026-12-23 12:34:56 UTC
    static constexpr std::int64_t kStartUnix = 1798029296;

    void SetUp() override;
    void TearDown() override;
    void startServer(); // with `options` as they are now

    Answer post(const std::string& script, const Fields& fields, const char* base = kProd);
    // Appends "hash" over the values of the named fields, in that order, and
    // the key; then, when the form names a player ("GID") whose session this
    // test opened and sends no "session" field itself, that session's token.
    Answer signedPost(const std::string& script, Fields fields, const std::vector<std::string>& hashOf,
                      const char* base = kProd);

    // Registers a player; returns the new id (fails the test otherwise).
    std::string registerPlayer(const std::string& name, const std::string& password = "secret1",
                               const std::string& country = "Japan");
    Answer login(const std::string& name, const std::string& password, const char* base = kProd);
    Answer heartbeat(const std::string& gid, const std::string& achData = "1_0@");
    Answer logout(const std::string& gid);
    Answer postScore(const std::string& gid, const std::string& type, int last, int high);
    Answer postBest(const std::string& gid, const std::string& record);

    // Session token of each player id, from its last registration or logon;
    // the mutex lets several threads of one test post at once.
    std::map<std::string, std::string> sessions;
    std::mutex sessionsMutex;
    webserver::Settings settings; // the clock below and a cheap password hash
    std::shared_ptr<webserver::ManualClock> clock = std::make_shared<webserver::ManualClock>(kStartUnix);
    webserver::Options options;
    std::unique_ptr<webserver::WebServer> server;
};

// The app's logon presence check on a login record.
bool appAcceptsLogin(const Answer& login);

} // namespace webtest
