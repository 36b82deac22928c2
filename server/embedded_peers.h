// The stand-in web server run inside the app. When the configuration names
// no server bases, the app starts the stand-in on 127.0.0.1 (an ephemeral
// port) and points both bases at it, so a whole app works on one machine.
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

    // Starts the stand-in when both server bases of `config` are empty and
    // fills them with its root; otherwise (or when it cannot start) returns
    // null and leaves the bases as they are. The database is
    // `config.embeddedDb`, ":memory:" when that is empty.
    static std::unique_ptr<EmbeddedPeers> start(AppConfig& config, engine::Log& log);

    // Script command "peer webserver off|on": stops or restarts the
    // stand-in on the same port, its data kept. Other "peer" names go to a
    // command already registered under that name.
    void registerCommands(engine::Commands& commands);
    // Runs before the stand-in stops, so the app can close its idle
    // connections to it first.
    void setBeforeStop(std::function<void()> fn);

    bool webServerRunning() const;
    std::string webServerRoot() const;

private:
    EmbeddedPeers();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
