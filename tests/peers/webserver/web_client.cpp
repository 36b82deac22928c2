/*
 * Signs and posts forms to an in-process web server and splits the XML replies into rows of values
 * that tests can index. The player helpers build their fields and go through signedPost, which
 * adds the hash and session, then through post and encodeForm to postRaw, which fills the Answer.
 * Session tokens from registrations and logons are kept in a map shared by later calls and guarded
 * by a mutex. The server must have been started before a fixture helper posts, since the address
 * comes from it.
 */
#include "tests/peers/webserver/web_client.h"

#include <httplib.h>
#include <pugixml.hpp>
#include <random>

#include "platform/crypto/base64.h"
#include "platform/crypto/sha256.h"
#include "platform/text/text_units.h"

namespace webtest {

// The list is built once, on the first call, and lives until the program ends, so the reference
// stays valid. Some markers contain others: a body with POSTLDACCHALL also matches POSTLDAC.
const std::vector<std::string>& allMarkers() {
    static const std::vector<std::string> markers = {
        "GETRECORD_OK",     "GETRECORD_EMPTY", "GETRECORD_ERR",  "CREATERECORD",  "UPDATERECORD",
        "LOGOUT",           "POSTOSPID",       "POSTUPDATETIME", "POSTSCORE",     "POSTBESTAC",
        "POSTTRAINING",     "GETTRAINING_OK",  "POSTACHIEVE",    "GETACHIEVE_OK", "GETRANK_OK",
        "GETPLAYERRANK_OK", "GETRANKLD_OK",

        "GETNOTICE_OK",     "GETANN_OK",       "POSTTIPSANN",    "PUSHMSG2OTHER",

        "POSTCHALLSTART",   "POSTCHALLEND",    "GETCINFO_OK",    "OFFLINEWIN",    "GETOTHER_OK",
        "POSTLDAC",         "POSTLDSB",        "POSTLDACCHALL",  "POSTLDSBCHALL", "POSTLDDONE",
        "TTCHECK"};
    return markers;
}

// The values are joined without separators, so {"ab", "c"} and {"a", "bc"} give the same hash, and
// their order matters.
std::string appHash(const std::vector<std::string>& values, const std::string& key) {
    std::string joined;
    for (const auto& v : values)
        joined += v;
    // The conversion to ASCII covers the key as well and comes before hashing, so the digest is
    // not taken over the raw bytes the form carries.
    return platform::crypto::sha256Hex(platform::text::toAsciiWithQuestion(joined + key));
}

std::string base64(const std::string& s) { return platform::crypto::base64Encode(s); }

// Fields keep their order and repeated names stay, so a test can send odd forms. For example
// {"GID", "12"}, {"n", "a=b"} becomes GID=12&n=a%3Db.
std::string encodeForm(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // After one field the body holds at least its "=", so this test is false only for the
        // first field.
        if (!body.empty()) body += '&';
        body += httplib::detail::encode_query_param(name) + "=" + httplib::detail::encode_query_param(value);
    }
    return body;
}

Answer postRaw(const std::string& root, const std::string& path, const std::string& body,
               const std::string& contentType) {
    // The client is given the root without its final slash, because the path below brings its own.
    std::string host = root;
    if (!host.empty() && host.back() == '/') host.pop_back();
    httplib::Client client(host);
    client.set_keep_alive(false);
    // Password hashing on a loaded test machine can queue a request behind
    // others for longer than the library's 5 s default.
    client.set_read_timeout(30, 0);
    Answer a;
    auto res = client.Post(("/" + path).c_str(), body, contentType.c_str());
    // Without a reply the Answer keeps its defaults: status 0, an empty body and no records.
    if (!res) return a;
    a.status = res->status;
    a.body = res->body;
    pugi::xml_document doc;
    // A plain text reply does not parse; status and body are still set, but xml stays false and
    // records stays empty.
    if (doc.load_string(a.body.c_str())) {
        a.xml = true;
        for (auto rec : doc.document_element().children("GResult")) {
            std::vector<std::string> values;
            for (auto child : rec.children()) {
                // The names must count up from Pxy0 without a gap, so that an index into the
                // record equals the number in the name. An empty element still adds an empty
                // string and keeps later values in place.
                EXPECT_EQ(std::string(child.name()), "Pxy" + std::to_string(values.size()));
                values.emplace_back(child.text().get());
            }
            a.records.push_back(std::move(values));
        }
    }
    return a;
}

TempFolder::TempFolder() {
    std::random_device rd;
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folders.
    path_ = std::filesystem::temp_directory_path() /
            ("hoop-web-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WebServerTest::SetUp() {
    options.key = kKey;
    startServer();
}

void WebServerTest::TearDown() { server.reset(); }

void WebServerTest::startServer() {
    settings.clock = clock;
    settings.passwordIterations = 1000;
    // On a repeated call the new server is built first, the old one is then destroyed by the
    // assignment, and only after that does the new one start. Both share the same clock object, so
    // time carries on.
    server = std::make_unique<webserver::WebServer>(options, settings);
    std::string error;
    ASSERT_TRUE(server->start(&error)) << error;
}

Answer WebServerTest::post(const std::string& script, const Fields& fields, const char* base) {
    return postRaw(server->root(), std::string(base) + script, encodeForm(fields));
}

Answer WebServerTest::signedPost(const std::string& script, Fields fields,
                                 const std::vector<std::string>& hashOf, const char* base) {
    // Values are collected in the order of hashOf, not of the form. A name without a field adds
    // nothing, and a repeated field adds each of its values.
    std::vector<std::string> values;
    for (const auto& name : hashOf)
        for (const auto& [n, v] : fields)
            if (n == name) values.push_back(v);
    fields.emplace_back("hash", appHash(values));
    std::string gid;
    bool ownToken = false;
    for (const auto& [n, v] : fields) {
        if (n == "GID" || n == "nGID") gid = v;
        // A session field sent by the test, even an empty one, is left alone, which lets a test
        // send a wrong token.
        if (n == "session") ownToken = true;
    }
    {
        // This lock ends with the block: the mutex is taken again after the post and is not
        // recursive, and holding it meanwhile would make threads post one by one.
        std::lock_guard lock(sessionsMutex);
        if (auto it = sessions.find(gid); !ownToken && it != sessions.end())
            fields.emplace_back("session", it->second);
    }
    Answer a = post(script, fields, base);
    // Keep the token a registration or logon hands out, as the app does.
    std::lock_guard lock(sessionsMutex);
    // A registration record has the id at index 1 and the token at 3, while a logon record has
    // them at 0 and 23, hence the different size checks before at().
    if (script == "createrecord_T3.php" && a.records.size() == 1 && a.records[0].size() > 3)
        sessions[a.at(0, 1)] = a.at(0, 3);
    if (script == "getrecord_T3.php" && a.has("GETRECORD_OK") && a.records.size() == 1 &&
        a.records[0].size() > 23)
        sessions[a.at(0, 0)] = a.at(0, 23);
    return a;
}

std::string WebServerTest::registerPlayer(const std::string& name, const std::string& password,
                                          const std::string& country) {
    const Answer a = signedPost("createrecord_T3.php",
                                {{"username", name},
                                 {"password", password},
                                 {"email", name + "@example.com"},
                                 {"country", country},
                                 {"gender", "Female"},
                                 {"birthday", "05/03/100"},
                                 {"imagepicked", "0"}},
                                {"country"});
    EXPECT_TRUE(a.has("CREATERECORD")) << a.body;
    // The failure is recorded without ending the test, so the caller goes on with an empty id.
    if (a.records.size() != 1 || a.at(0, 0) != "Done0") {
        ADD_FAILURE() << "registration of " << name << " failed: " << a.body;
        return {};
    }
    return a.at(0, 1);
}

// The hash is taken over the base64 texts as sent, not over the plain name and password.
Answer WebServerTest::login(const std::string& name, const std::string& password, const char* base) {
    return signedPost("getrecord_T3.php", {{"username", base64(name)}, {"password", base64(password)}},
                      {"username", "password"}, base);
}

Answer WebServerTest::heartbeat(const std::string& gid, const std::string& achData) {
    return signedPost("postupdatetime_T5.php",
                      {{"GID", gid},
                       {"ACH_Data", achData},
                       {"nSpecType0", "0"},
                       {"nSpecType1", ""},
                       {"OL_Server", "0"},
                       {"OL_RoomID", ""},
                       {"OL_Status", ""}},
                      {"GID"});
}

Answer WebServerTest::logout(const std::string& gid) {
    return signedPost("postlogout.php", {{"GID", gid}}, {"GID"});
}

Answer WebServerTest::postScore(const std::string& gid, const std::string& type, int last, int high) {
    return signedPost("postscore_T3.php",
                      {{"username", "x"},
                       {"GID", gid},
                       {"Type", type},
                       {"last", std::to_string(last)},
                       {"high", std::to_string(high)}},
                      {"GID"});
}

Answer WebServerTest::postBest(const std::string& gid, const std::string& record) {
    return signedPost("postbestac_T2.php", {{"username", "x"}, {"GID", gid}, {"BestAC", record}}, {"GID"});
}

bool appAcceptsLogin(const Answer& login) {
    if (!login.has("GETRECORD_OK") || login.records.empty()) return false;
    // Refused when value 9 is at most 14 above value 17 and the presence is not "Out": 100 against
    // 86 is refused, 100 against 85 accepted. A negative difference counts as recent too.
    return !(login.num(0, 9) - login.num(0, 17) <= 14 && login.at(0, 18) != "Out");
}

} // namespace webtest
