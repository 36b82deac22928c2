// hoop-webserver: the stand-in for the maker's web server, embeddable in
// process. It answers the app's form posts under both base layouts of one
// root ("app_db/vornet/" and "Vornet2020/API/php_aws/"), verifies every
// request hash with the shared key and keeps its state in SQLite. The
// database stays open from the first start() to destruction, so stop() and
// start() again serve the same data.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "peers/webserver/server_settings.h"

namespace webserver {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0; // 0: an ephemeral port
    std::string dbPath = ":memory:";
    std::string key; // the shared request key (the app's default is "vN7hq2Ks9", a setting on both sides)
    // The one-time-password service's server-to-server check: its base
    // ("http://HOST:PORT/") and secret. Without both, the number logon
    // accepts no number.
    std::string otpCheckBase;
    std::string otpCheckSecret;
    // The social platform (hoop-social, "http://HOST:PORT/") that the Twitter
    // logon and picture helper ask whose access token pair a request
    // carries. Empty: no Twitter logon is taken.
    std::string socialBase;
    std::string seedFile; // optional: tips, announcements, virtual rooms, AI accounts (JSON; see README.md)
    int demoPlayers = 0;  // named demo opponents added to a new database
    // The push service the stored player messages are delivered through: its
    // root ("http://HOST:PORT/"), the application id its devices register
    // with and its REST key. Without a base and a key, messages are kept
    // undelivered.
    std::string pushBase;
    std::string pushAppId = "5e1f0b7a-3c2d-4e8f-9a61-2b7c4d9e0f13";
    std::string pushRestKey;
};

class WebServer {
public:
    explicit WebServer(Options options);
    WebServer(Options options, Settings settings);
    ~WebServer(); // stops
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool start(std::string* error = nullptr); // binds and serves on its own threads; returns once listening
    void stop(); // stops listening; the database and its data stay, start() again serves them again
    bool running() const;
    int port() const;         // the bound port
    std::string root() const; // "http://127.0.0.1:PORT/": both base layouts live under it
    // The operator's `publish`, `list` and `remove` on this server's database
    // (notice_commands.h); opens the database first when it is not open yet.
    int noticeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace webserver
