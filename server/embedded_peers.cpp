#include "server/embedded_peers.h"

#include <algorithm>

#include "engine/commands.h"
#include "engine/log.h"

#ifdef HOOP_WITH_WEBSERVER
#include "peers/webserver/web_server.h"
#endif

struct EmbeddedPeers::Impl {
#ifdef HOOP_WITH_WEBSERVER
    std::unique_ptr<webserver::WebServer> web;
#endif
    engine::Log* log = nullptr;
    std::function<void()> beforeStop;
};

EmbeddedPeers::EmbeddedPeers() : impl_(std::make_unique<Impl>()) {}
EmbeddedPeers::~EmbeddedPeers() = default;

std::unique_ptr<EmbeddedPeers> EmbeddedPeers::start(AppConfig& config, engine::Log& log) {
    if (!config.serverBaseProd.empty() || !config.serverBaseDev.empty()) return nullptr;
#ifdef HOOP_WITH_WEBSERVER
    webserver::Options o;
    o.host = "127.0.0.1";
    o.port = 0;
    o.dbPath = config.embeddedDb.empty() ? ":memory:" : config.embeddedDb;
    o.key = config.requestKey;
    o.demoPlayers = std::max(0, config.demoPlayers);
    auto peers = std::unique_ptr<EmbeddedPeers>(new EmbeddedPeers());
    peers->impl_->log = &log;
    peers->impl_->web = std::make_unique<webserver::WebServer>(o);
    std::string error;
    if (!peers->impl_->web->start(&error)) {
        log.line("embedded web server did not start: " + error);
        return nullptr;
    }
    config.serverBaseProd = config.serverBaseDev = peers->impl_->web->root();
    log.line("embedded web server at " + config.serverBaseProd + " (database " + o.dbPath + ")");
    return peers;
#else
    log.line("no server bases configured and no embedded web server in this build");
    return nullptr;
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

void EmbeddedPeers::registerCommands(engine::Commands& commands) {
    engine::Command previous;
    if (auto* p = commands.find("peer")) previous = *p;
    commands.add("peer", [this, previous](engine::CommandContext& ctx) -> int {
        if (ctx.args.empty() || ctx.args[0] != "webserver") {
            if (previous) return previous(ctx);
            ctx.err << "peer: unknown peer (known: webserver)\n";
            return 2;
        }
        if (ctx.args.size() != 2 || (ctx.args[1] != "on" && ctx.args[1] != "off")) {
            ctx.err << "peer webserver: on or off\n";
            return 2;
        }
#ifdef HOOP_WITH_WEBSERVER
        auto& web = *impl_->web;
        if (ctx.args[1] == "off") {
            if (impl_->beforeStop) impl_->beforeStop();
            web.stop();
            impl_->log->line("embedded web server stopped");
        } else if (!web.running()) {
            std::string error;
            if (!web.start(&error)) {
                ctx.err << "peer webserver on: " << error << "\n";
                return 2;
            }
            impl_->log->line("embedded web server started again at " + web.root());
        }
        ctx.out << "peer webserver " << ctx.args[1] << "\n";
        return 0;
#else
        ctx.err << "peer webserver: not in this build\n";
        return 2;
#endif
    });
}
