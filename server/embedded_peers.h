// The stand-in peers run inside the app. When the configuration names no
// server bases, the app starts the stand-in web server on 127.0.0.1 (an
// ephemeral port) and points both bases at it; when it names no push
// service, the same for the push stand-in. So a whole app works on one
// machine.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/app_config.h"

namespace engine {
class Commands;
class Log;
} // namespace engine

class EmbeddedPeers {
public:
    ~EmbeddedPeers();
    EmbeddedPeers(const EmbeddedPeers&) = delete;
    EmbeddedPeers& operator=(const EmbeddedPeers&) = delete;

    // Starts the web server stand-in when both server bases of `config` are
    // empty and fills them with its root (its database is
    // `config.embeddedDb`, ":memory:" when that is empty), and the push
    // stand-in when `config.pushBase` is empty, filling it. Null when
    // neither was started; what was not started keeps its settings.
    static std::unique_ptr<EmbeddedPeers> start(AppConfig& config, engine::Log& log);

    // Script command "peer webserver|push off|on": stops or restarts that
    // stand-in on the same port, its data kept. Other "peer" names go to a
    // command already registered under that name.
    void registerCommands(engine::Commands& commands);
    // Runs before the stand-in stops, so the app can close its idle
    // connections to it first.
    void setBeforeStop(std::function<void()> fn);

    bool webServerRunning() const;
    std::string webServerRoot() const;
    std::string pushBase() const; // empty when the push stand-in is not run here

private:
    EmbeddedPeers();
    bool startWebServer(AppConfig& config);
    bool startPush(AppConfig& config);
    bool switchWebServer(bool on, std::string* error);
    bool switchPush(bool on, std::string* error);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
