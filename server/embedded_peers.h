// The stand-in peers run inside the app. When the configuration names no
// server bases, the app starts the stand-in web server on 127.0.0.1 (an
// ephemeral port) and points both bases at it; when it names no OTP service
// base, the same for the one-time-password stand-in. So a whole app works on
// one machine; the same for the push stand-in when no push service is
// configured. When both the web server and the OTP stand-in run, the web server asks the OTP stand-in's
// server-to-server check (under a secret drawn for the run) before it takes
// a mobile number. The push stand-in starts before the web server, which
// delivers the player messages through it with a REST key drawn for the run
// (through an outside push service: with the `pushRestKey` setting).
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
    // empty and fills them with its root, and the OTP stand-in (with the
    // config's AppID, SecretKey and hash prefix) when `otpBase` is empty and
    // fills it; what cannot start leaves its setting as it was, with a log
    // line. Null when neither runs. The database is `config.embeddedDb`,
    // ":memory:" when that is empty.
    static std::unique_ptr<EmbeddedPeers> start(AppConfig& config, engine::Log& log);

    // Puts `text` into the input field `name` as typing does; returns an
    // error text, empty when it worked.
    using TypeInto = std::function<std::string(const std::string& name, const std::string& text)>;

    // Script commands "peer webserver off|on": stops or restarts the
    // stand-in on the same port, its data kept; "peer otp off|on" the same
    // for the OTP stand-in (its sessions kept); "peer otp send NUMBER": the
    // last session is sent from NUMBER, as the page does, and "otp=CODE" is
    // printed; "peer otp type NAME": that password is typed into the input
    // field NAME; "peer push off|on" stops or restarts the push stand-in
    // (its devices kept). Other "peer" names go to a command already registered
    // under that name.
    void registerCommands(engine::Commands& commands, TypeInto typeInto = {});
    // Runs before the stand-in stops, so the app can close its idle
    // connections to it first.
    void setBeforeStop(std::function<void()> fn);

    bool webServerRunning() const;
    std::string webServerRoot() const;
    bool otpRunning() const;
    std::string pushBase() const; // empty when the push stand-in is not run here
    // The social stand-in (when neither `socialBase` nor server bases are
    // configured: it runs beside the in-process web server): its root,
    // empty when it is not run here. "social signin NAME" / "social cancel"
    // finish the newest waiting sign-in as the page would; "peer social
    // off|on" stops and restarts it (sign-ins and tokens kept).
    std::string socialBase() const;

private:
    EmbeddedPeers();
    bool startWebServer(AppConfig& config);
    bool startPush(AppConfig& config);
    bool switchWebServer(bool on, std::string* error);
    bool switchPush(bool on, std::string* error);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
