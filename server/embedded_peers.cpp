#include "server/embedded_peers.h"

#include "engine/commands.h"
#include "engine/log.h"

#ifdef HOOP_WITH_WEBSERVER
#include "peers/webserver/web_server.h"
#endif
#ifdef HOOP_WITH_PUSH
#include "peers/push/push_server.h"
#endif

struct EmbeddedPeers::Impl {
#ifdef HOOP_WITH_WEBSERVER
    std::unique_ptr<webserver::WebServer> web;
#endif
#ifdef HOOP_WITH_PUSH
    std::unique_ptr<push::PushServer> push;
#endif
    engine::Log* log = nullptr;
    std::function<void()> beforeStop;
};

EmbeddedPeers::EmbeddedPeers() : impl_(std::make_unique<Impl>()) {}
EmbeddedPeers::~EmbeddedPeers() = default;

std::unique_ptr<EmbeddedPeers> EmbeddedPeers::start(AppConfig& config, engine::Log& log) {
    auto peers = std::unique_ptr<EmbeddedPeers>(new EmbeddedPeers());
    peers->impl_->log = &log;
    bool any = peers->startWebServer(config);
    any = peers->startPush(config) || any;
    return any ? std::move(peers) : nullptr;
}

bool EmbeddedPeers::startWebServer(AppConfig& config) {
    if (!config.serverBaseProd.empty() || !config.serverBaseDev.empty()) return false;
    engine::Log& log = *impl_->log;
#ifdef HOOP_WITH_WEBSERVER
    webserver::Options o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.dbPath = config.embeddedDb.empty() ? ":memory:" : config.embeddedDb;
    o.key = config.requestKey;
    impl_->web = std::make_unique<webserver::WebServer>(o);
    std::string error;
    if (!impl_->web->start(&error)) {
        log.line("embedded web server did not start: " + error);
        impl_->web.reset();
        return false;
    }
    config.serverBaseProd = config.serverBaseDev = impl_->web->root();
    log.line("embedded web server at " + config.serverBaseProd + " (database " + o.dbPath + ")");
    return true;
#else
    log.line("no server bases configured and no embedded web server in this build");
    return false;
#endif
}

bool EmbeddedPeers::startPush(AppConfig& config) {
    if (!config.pushBase.empty()) return false;
    engine::Log& log = *impl_->log;
#ifdef HOOP_WITH_PUSH
    push::Options o;
    o.appId = config.pushAppId;
    o.restKey = config.pushRestKey;
    impl_->push = std::make_unique<push::PushServer>(o);
    std::string error;
    if (!impl_->push->start(&error)) {
        log.line("embedded push service did not start: " + error);
        impl_->push.reset();
        return false;
    }
    config.pushBase = impl_->push->base();
    log.line("embedded push service at " + config.pushBase);
    return true;
#else
    log.line("no push service configured and no embedded push service in this build");
    return false;
#endif
}

bool EmbeddedPeers::webServerRunning() const {
#ifdef HOOP_WITH_WEBSERVER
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

void EmbeddedPeers::setBeforeStop(std::function<void()> fn) { impl_->beforeStop = std::move(fn); }

std::string EmbeddedPeers::pushBase() const {
#ifdef HOOP_WITH_PUSH
    return impl_->push ? impl_->push->base() : std::string();
#else
    return {};
#endif
}

void EmbeddedPeers::registerCommands(engine::Commands& commands) {
    engine::Command previous;
    if (auto* p = commands.find("peer")) previous = *p;
    commands.add("peer", [this, previous](engine::CommandContext& ctx) -> int {
        const std::string name = ctx.args.empty() ? std::string() : ctx.args[0];
        if (name != "webserver" && name != "push") {
            if (previous) return previous(ctx);
            ctx.err << "peer: unknown peer (known: webserver, push)\n";
            return 2;
        }
        if (ctx.args.size() != 2 || (ctx.args[1] != "on" && ctx.args[1] != "off")) {
            ctx.err << "peer " << name << ": on or off\n";
            return 2;
        }
        const bool on = ctx.args[1] == "on";
        std::string error;
        bool ok = name == "webserver" ? switchWebServer(on, &error) : switchPush(on, &error);
        if (!ok) {
            ctx.err << "peer " << name << " " << ctx.args[1] << ": " << error << "\n";
            return 2;
        }
        ctx.out << "peer " << name << " " << ctx.args[1] << "\n";
        return 0;
    });
}

bool EmbeddedPeers::switchWebServer(bool on, std::string* error) {
#ifdef HOOP_WITH_WEBSERVER
    if (!impl_->web) {
        *error = "not run in process";
        return false;
    }
    auto& web = *impl_->web;
    if (!on) {
        if (impl_->beforeStop) impl_->beforeStop();
        web.stop();
        impl_->log->line("embedded web server stopped");
    } else if (!web.running()) {
        if (!web.start(error)) return false;
        impl_->log->line("embedded web server started again at " + web.root());
    }
    return true;
#else
    (void)on;
    *error = "not in this build";
    return false;
#endif
}

bool EmbeddedPeers::switchPush(bool on, std::string* error) {
#ifdef HOOP_WITH_PUSH
    if (!impl_->push) {
        *error = "not run in process";
        return false;
    }
    auto& p = *impl_->push;
    if (!on) {
        p.stop();
        impl_->log->line("embedded push service stopped");
    } else if (!p.running()) {
        if (!p.start(error)) return false;
        impl_->log->line("embedded push service started again at " + p.base());
    }
    return true;
#else
    (void)on;
    *error = "not in this build";
    return false;
#endif
}
