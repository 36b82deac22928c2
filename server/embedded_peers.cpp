#include "server/embedded_peers.h"

#include <algorithm>

#include "engine/commands.h"
#include "engine/log.h"

#include <array>
#include <string_view>
#include <sys/random.h>
#include <vector>

#ifdef HOOP_WITH_WEBSERVER
#include "peers/webserver/web_server.h"
#endif
#include "platform/text/hex.h"
#ifdef HOOP_WITH_OTP
#include "peers/otp/otp_server.h"
#endif
#ifdef HOOP_WITH_PUSH
#include "peers/push/push_server.h"
#endif
#ifdef HOOP_WITH_SOCIAL
#include "peers/social/social_server.h"
#endif

// A service pointer is set only while its object has started successfully in this process; a
// failed start resets it. "off" stops the object but keeps it, so null means "not run here" and a
// non-null pointer with running() false means "stopped, can be started again".
struct EmbeddedPeers::Impl {
#ifdef HOOP_WITH_WEBSERVER
    std::unique_ptr<webserver::WebServer> web;
#endif
#ifdef HOOP_WITH_OTP
    std::unique_ptr<otp::OtpServer> otp;
#endif
#ifdef HOOP_WITH_PUSH
    std::unique_ptr<push::PushServer> push;
#endif
#ifdef HOOP_WITH_SOCIAL
    std::unique_ptr<social::SocialServer> social;
#endif
    std::string lastPassword; // of "peer otp send", for "peer otp type"
    // Borrowed from the caller of start(). The commands write to it long after startup, so the log
    // must outlive this object.
    engine::Log* log = nullptr;
    // Called by "peer webserver off" alone, and may be empty.
    std::function<void()> beforeStop;

    // True only when the service was started here; `checkSecret` is then filled for
    // startWebServer.
    bool startOtp(AppConfig& config, std::string& checkSecret);
    // `restKey`: the key the web server sends player messages to `config.pushBase` with.
    void startWebServer(AppConfig& config, const std::string& otpCheckBase, const std::string& checkSecret,
                        const std::string& restKey);
    int otpCommand(engine::CommandContext& ctx, const TypeInto& typeInto);
    int webCommand(engine::CommandContext& ctx);
    bool startPush(AppConfig& config, std::string& restKey);
    int pushCommand(engine::CommandContext& ctx);
    bool startSocial(AppConfig& config);
    int socialCommand(engine::CommandContext& ctx);
    int socialPeerCommand(engine::CommandContext& ctx);
};

namespace {
// 128 bits from the kernel's CSPRNG as hex; empty if it fails. getrandom
// rather than OpenSSL: a start that sends nothing never initialises OpenSSL.
std::string randomSecret() {
    // 16 bytes become 32 hex digits.
    std::array<unsigned char, 16> raw{};
    // getrandom returns the number of bytes written or -1, so one comparison catches both a
    // failure and a short read. Callers take the empty string as a reason not to start.
    if (getrandom(raw.data(), raw.size(), 0) != static_cast<ssize_t>(raw.size())) return {};
    return platform::text::hexEncode(std::span<const unsigned char>(raw.data(), raw.size()));
}
} // namespace

EmbeddedPeers::EmbeddedPeers() : impl_(std::make_unique<Impl>()) {}
// Defined here because Impl is complete only in this file; the header's unique_ptr could not
// delete an incomplete type.
EmbeddedPeers::~EmbeddedPeers() = default;

bool EmbeddedPeers::Impl::startOtp(AppConfig& config, std::string& checkSecret) {
    // A configured base means an outside service. `checkSecret` then stays empty, and start()
    // hands the web server no check address either.
    if (!config.otpBase.empty()) return false;
#ifdef HOOP_WITH_OTP
    otp::Options o;
    o.appId = config.otpAppId;
    o.secretKey = config.otpSecretKey;
    o.hashPrefix = config.otpHashPrefix;
    // One player: the page, the app's two posts and the web server's check.
    o.threads = 3;
    // Only the web server of this run knows it.
    o.checkSecret = checkSecret = randomSecret();
    otp = std::make_unique<otp::OtpServer>(o);
    std::string error;
    // The secret is tested first, so without one the service is never started; the log line then
    // ends without an error text.
    if (o.checkSecret.empty() || !otp->start(&error)) {
        log->line("embedded OTP service did not start: " + error);
        otp.reset();
        // Without this the web server would be given a secret that no running service knows.
        checkSecret.clear();
        return false;
    }
    // Read after the start, and written to the configuration so the app's own posts go to this
    // service.
    config.otpBase = otp->base();
    log->line("embedded OTP service at " + config.otpBase);
    return true;
#else
    (void)checkSecret;
    log->line("no OTP service configured and no embedded one in this build");
    return false;
#endif
}

void EmbeddedPeers::Impl::startWebServer(AppConfig& config, const std::string& otpCheckBase,
                                         const std::string& checkSecret, const std::string& restKey) {
    if (!config.serverBaseProd.empty() || !config.serverBaseDev.empty()) return;
#ifdef HOOP_WITH_WEBSERVER
    webserver::Options o;
    o.host = "127.0.0.1";
    // Port 0 lets the system choose a free port, so the address is known only after start() and is
    // read back from root() below.
    o.port = 0;
    o.socialBase = config.socialBase; // the Twitter logon asks it
    o.dbPath = config.embeddedDb.empty() ? ":memory:" : config.embeddedDb;
    o.key = config.requestKey;
    // A negative setting counts as none: -5 gives 0, 3 stays 3.
    o.demoPlayers = std::max(0, config.demoPlayers);
    o.otpCheckBase = otpCheckBase;
    o.otpCheckSecret = checkSecret;
    // Player messages go out through the push service the app uses. (No log
    // sink: the delivery thread may outlive the app's log.)
    o.pushBase = restKey.empty() ? std::string() : config.pushBase;
    o.pushAppId = config.pushAppId;
    o.pushRestKey = restKey;
    web = std::make_unique<webserver::WebServer>(o);
    std::string error;
    if (!web->start(&error)) {
        log->line("embedded web server did not start: " + error);
        web.reset();
        return;
    }
    config.serverBaseProd = config.serverBaseDev = web->root();
    log->line("embedded web server at " + config.serverBaseProd + " (database " + o.dbPath + ")");
#else
    (void)otpCheckBase, (void)checkSecret, (void)restKey;
    log->line("no server bases configured and no embedded web server in this build");
#endif
}

std::unique_ptr<EmbeddedPeers> EmbeddedPeers::start(AppConfig& config, engine::Log& log) {
    // Plain new, because the constructor is private and make_unique could not reach it.
    auto peers = std::unique_ptr<EmbeddedPeers>(new EmbeddedPeers());
    Impl& im = *peers->impl_;
    // Set before the start methods, which all write to it.
    im.log = &log;
    // It also requires both server bases to be empty, and startWebServer fills them, so after a
    // successful web server start it would decline to run.
    im.startSocial(config); // before the web server, which asks it
    std::string checkSecret;
    const bool otpStarted = im.startOtp(config, checkSecret);
    // The push service before the web server, which delivers player messages
    // through it: the stand-in's REST key is drawn for this run; an outside
    // service's is the setting.
    std::string restKey = config.pushRestKey;
    // May replace `restKey`, so it has to come before the call that passes the key on.
    const bool pushStarted = im.startPush(config, restKey);
    im.startWebServer(config, otpStarted ? config.otpBase : std::string(), checkSecret, restKey);
    if (!otpStarted && !pushStarted && !peers->webServerRunning()) return nullptr;
    return peers;
}

bool EmbeddedPeers::Impl::startPush(AppConfig& config, std::string& restKey) {
    // An outside service keeps the caller's key, which is the pushRestKey setting.
    if (!config.pushBase.empty()) return false;
    restKey.clear();
#ifdef HOOP_WITH_PUSH
    push::Options o;
    o.appId = config.pushAppId;
    // Only the web server of this run knows it.
    o.restKey = randomSecret();
    push = std::make_unique<push::PushServer>(o);
    std::string error;
    if (o.restKey.empty() || !push->start(&error)) {
        log->line("embedded push service did not start: " + error);
        push.reset();
        return false;
    }
    // Handed out only after the start succeeded, together with the base it belongs to.
    restKey = o.restKey;
    config.pushBase = push->base();
    log->line("embedded push service at " + config.pushBase);
    return true;
#else
    log->line("no push service configured and no embedded push service in this build");
    return false;
#endif
}

int EmbeddedPeers::Impl::pushCommand(engine::CommandContext& ctx) {
    // args[0] is the peer's name and args[1] the switch. Wrong use is reported with 2 before the
    // build switch is looked at, so the usage text is the same in every build.
    if (ctx.args.size() != 2 || (ctx.args[1] != "on" && ctx.args[1] != "off")) {
        ctx.err << "peer push: on or off\n";
        return 2;
    }
#ifdef HOOP_WITH_PUSH
    if (!push) {
        ctx.err << "peer push off: not run in process\n";
        return 2;
    }
    std::string error;
    if (ctx.args[1] == "off") {
        push->stop();
        log->line("embedded push service stopped");
    } else if (!push->running()) {
        // Reached only when the service is stopped; "on" for a running service changes nothing and
        // still prints the success line.
        if (!push->start(&error)) {
            ctx.err << "peer push on: " << error << "\n";
            return 2;
        }
        log->line("embedded push service started again at " + push->base());
    }
    ctx.out << "peer push " << ctx.args[1] << "\n";
    return 0;
#else
    ctx.err << "peer push: not in this build\n";
    return 2;
#endif
}

// Only beside the in-process web server: a web server elsewhere could not
// reach a stand-in inside the app to check its Twitter logons.
bool EmbeddedPeers::Impl::startSocial(AppConfig& config) {
    // Filled server bases rule it out as well as a configured social base.
    if (!config.socialBase.empty() || !config.serverBaseProd.empty() || !config.serverBaseDev.empty())
        return false;
#ifdef HOOP_WITH_SOCIAL
    // The sign-in names come from the built-in account book, not from the configuration.
    social = std::make_unique<social::SocialServer>(social::Options{}, social::AccountBook::builtIn());
    std::string error;
    if (!social->start(&error)) {
        log->line("embedded social service did not start: " + error);
        social.reset();
        return false;
    }
    config.socialBase = social->base();
    log->line("embedded social service at " + config.socialBase);
    return true;
#else
    log->line("no social service configured and no embedded one in this build");
    return false;
#endif
}

// "social signin NAME" / "social cancel": what the user does on the sign-in
// page the app opened, for the newest sign-in still waiting.
int EmbeddedPeers::Impl::socialCommand(engine::CommandContext& ctx) {
    // "social" is a command of its own, so args[0] is already the verb here, while in the "peer"
    // commands it is the peer's name.
    const auto& a = ctx.args;
    const bool ok = (a.size() == 2 && a[0] == "signin") || (a.size() == 1 && a[0] == "cancel");
    if (!ok) {
        ctx.err << "social: signin NAME or cancel\n";
        return 2;
    }
#ifdef HOOP_WITH_SOCIAL
    if (!social) {
        ctx.err << "social: the social service is not run in process (socialBase is configured)\n";
        return 2;
    }
    const auto outcome =
        a[0] == "signin" ? social->service().pickForNewest(a[1]) : social->service().cancelNewest();
    // Both calls act on the newest waiting sign-in and report this when there is none.
    if (outcome == social::PickOutcome::NoSignIn) {
        ctx.err << "social " << a[0] << ": no sign-in is waiting\n";
        return 2;
    }
    // a[1] exists only for "signin", so this branch relies on cancelNewest() not returning
    // UnknownAccount.
    if (outcome == social::PickOutcome::UnknownAccount) {
        ctx.err << "social signin: no test account \"" << a[1] << "\"\n";
        return 2;
    }
    ctx.out << "social " << a[0] << (a.size() == 2 ? " " + a[1] : std::string()) << "\n";
    return 0;
#else
    ctx.err << "social: not in this build\n";
    return 2;
#endif
}

int EmbeddedPeers::Impl::socialPeerCommand(engine::CommandContext& ctx) {
    if (ctx.args.size() != 2 || (ctx.args[1] != "on" && ctx.args[1] != "off")) {
        ctx.err << "peer social: on or off\n";
        return 2;
    }
#ifdef HOOP_WITH_SOCIAL
    if (!social) {
        ctx.err << "peer social: not run in process\n";
        return 2;
    }
    std::string error;
    if (ctx.args[1] == "off") {
        social->stop();
        // The && chain starts the service only when it is stopped; if it already runs, control
        // falls through to the success line.
        log->line("embedded social service stopped");
    } else if (!social->running() && !social->start(&error)) {
        ctx.err << "peer social on: " << error << "\n";
        return 2;
    }
    ctx.out << "peer social " << ctx.args[1] << "\n";
    return 0;
#else
    ctx.err << "peer social: not in this build\n";
    return 2;
#endif
}

std::string EmbeddedPeers::socialBase() const {
#ifdef HOOP_WITH_SOCIAL
    // Tests whether the object exists, not whether it runs, so after "peer social off" the object
    // is still asked for its base.
    return impl_->social ? impl_->social->base() : std::string();
#else
    return {};
#endif
}

std::string EmbeddedPeers::pushBase() const {
#ifdef HOOP_WITH_PUSH
    return impl_->push ? impl_->push->base() : std::string();
#else
    return {};
#endif
}

bool EmbeddedPeers::webServerRunning() const {
#ifdef HOOP_WITH_WEBSERVER
    // False both when the server was never started here and after "peer webserver off".
    return impl_->web && impl_->web->running();
#else
    return false;
#endif
}

std::string EmbeddedPeers::webServerRoot() const {
#ifdef HOOP_WITH_WEBSERVER
    return impl_->web ? impl_->web->root() : std::string();
#else
    return {};
#endif
}

bool EmbeddedPeers::otpRunning() const {
#ifdef HOOP_WITH_OTP
    return impl_->otp && impl_->otp->running();
#else
    return false;
#endif
}

// Replaces an earlier hook; an empty function removes it, since webCommand tests it before the
// call.
void EmbeddedPeers::setBeforeStop(std::function<void()> fn) { impl_->beforeStop = std::move(fn); }

int EmbeddedPeers::Impl::webCommand(engine::CommandContext& ctx) {
    // The notice verbs may have any number of further words; noticeCommand judges those. "on" and
    // "off" must stand alone.
    const bool notice = ctx.args.size() >= 2 &&
                        (ctx.args[1] == "publish" || ctx.args[1] == "list" || ctx.args[1] == "remove");
    if (!notice && (ctx.args.size() != 2 || (ctx.args[1] != "on" && ctx.args[1] != "off"))) {
        ctx.err << "peer webserver: on, off, publish tip|announcement TEXT, list or remove ID|all\n";
        return 2;
    }
#ifdef HOOP_WITH_WEBSERVER
    if (!web) {
        ctx.err << "peer webserver: not running in process (server bases are configured)\n";
        return 2;
    }
    // The operator's commands on the published tips and announcements:
    // "peer webserver publish tip TEXT" (TEXT is the rest of the line).
    if (notice) {
        // Drops "webserver", so the verb becomes args[0] and the kind or ID args[1].
        std::vector<std::string> args(ctx.args.begin() + 1, ctx.args.end());
        // A publish without text is passed on as it stands, for noticeCommand to answer.
        if (args[0] == "publish" && args.size() >= 3) {
            const std::string_view rest = ctx.rest;
            // Takes the text from the raw line, so its spacing survives. In "webserver publish tip
            // Big  cup", "publish" is at 10, the search for "tip" starts at 17 and finds it at 18,
            // and the text starts at 18 + 3 + 1 = 22: "Big  cup" with both spaces. Starting after
            // the verb keeps a kind from matching inside the earlier words.
            const size_t kind = rest.find(args[1], rest.find("publish") + 7);
            args.resize(3);
            args[2] = std::string(rest.substr(kind + args[1].size() + 1));
        }
        // There is no running() test before this, so notices are passed on while the server is
        // stopped too.
        return web->noticeCommand(args, ctx.out, ctx.err);
    }
    if (ctx.args[1] == "off") {
        // Must come before stop(), while the app's connections can still be closed from its own
        // side.
        if (beforeStop) beforeStop();
        web->stop();
        log->line("embedded web server stopped");
    } else if (!web->running()) {
        std::string error;
        if (!web->start(&error)) {
            ctx.err << "peer webserver on: " << error << "\n";
            return 2;
        }
        log->line("embedded web server started again at " + web->root());
    }
    ctx.out << "peer webserver " << ctx.args[1] << "\n";
    return 0;
#else
    ctx.err << "peer webserver: not in this build\n";
    return 2;
#endif
}

int EmbeddedPeers::Impl::otpCommand(engine::CommandContext& ctx, const TypeInto& typeInto) {
    const auto& a = ctx.args;
    const bool onOff = a.size() == 2 && (a[1] == "on" || a[1] == "off");
    // After this check "send" and "type" are sure to have a[2], and the last branch below can only
    // be "type".
    const bool withArg = a.size() == 3 && (a[1] == "send" || a[1] == "type");
    if (!onOff && !withArg) {
        ctx.err << "peer otp: on, off, send NUMBER or type NAME\n";
        return 2;
    }
#ifdef HOOP_WITH_OTP
    if (!otp) {
        ctx.err << "peer otp: not running in process (otpBase is configured)\n";
        return 2;
    }
    if (a[1] == "off") {
        otp->stop();
        log->line("embedded OTP service stopped");
    } else if (a[1] == "on") {
        std::string error;
        // Starting is skipped when the service already runs, and "on" still succeeds.
        if (!otp->running() && !otp->start(&error)) {
            ctx.err << "peer otp on: " << error << "\n";
            return 2;
        }
    } else if (a[1] == "send") {
        const otp::SendOutcome sent = otp->send(a[2]);
        if (sent.result != otp::SendResult::Sent) {
            ctx.err << "peer otp send: " << otp::describe(sent.result) << "\n";
            return 2;
        }
        // Kept for a later "peer otp type". A failed send returns above, so it leaves the earlier
        // password in place.
        lastPassword = sent.password;
        ctx.out << "otp=" << sent.password << "\n";
        return 0;
    } else {
        if (lastPassword.empty()) {
            ctx.err << "peer otp type: no password yet (peer otp send NUMBER first)\n";
            return 2;
        }
        // `typeInto` is empty by default, which gives an error here; from the function itself an
        // empty string means success.
        const std::string error = typeInto ? typeInto(a[2], lastPassword) : "no scene to type into";
        if (!error.empty()) {
            ctx.err << "peer otp type: " << error << "\n";
            return 2;
        }
        return 0;
    }
    ctx.out << "peer otp " << a[1] << "\n";
    return 0;
#else
    (void)typeInto;
    ctx.err << "peer otp: not in this build\n";
    return 2;
#endif
}

void EmbeddedPeers::registerCommands(engine::Commands& commands, TypeInto typeInto) {
    engine::Command previous;
    // Copied before add() registers the new "peer", so the earlier command can still be called
    // from inside it.
    if (auto* p = commands.find("peer")) previous = *p;
    // The lambdas hold `this`, so these commands must not run after the object is destroyed.
    commands.add("peer", [this, previous, typeInto](engine::CommandContext& ctx) -> int {
        if (!ctx.args.empty() && ctx.args[0] == "webserver") return impl_->webCommand(ctx);
        if (!ctx.args.empty() && ctx.args[0] == "otp") return impl_->otpCommand(ctx, typeInto);
        if (!ctx.args.empty() && ctx.args[0] == "push") return impl_->pushCommand(ctx);
        if (!ctx.args.empty() && ctx.args[0] == "social") return impl_->socialPeerCommand(ctx);
        // Other names, and "peer" without arguments, go to the earlier command; the error below
        // appears only if there was none.
        if (previous) return previous(ctx);
        ctx.err << "peer: unknown peer (known: webserver, otp, push, social)\n";
        return 2;
    });
    commands.add("social", [this](engine::CommandContext& ctx) { return impl_->socialCommand(ctx); });
}
